#pragma once

#include "HV_Shared_Lib/browser/AltButton.h"
#include "HV_Shared_Lib/browser/DraggableButton.h"
#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/utils/ValueTreeListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halvane::ptb
{
class AuditionProcessor;

/** The strip under the browser's pages: "Prev", "Next", "Init Patch", "Random", the audition control,
    "Prog Change", "Close" and, in the save layout, "Save" / "Quick Save" and "Clear Boxes". The owner
    wires the clicks and picks one of three layouts. The audition toggle, the per-instance view state's
    "auditionModeActive" and the audition player stay equal. There is no "Prog Change" button in a
    VST3 plug-in; the wrapper the code runs in decides, at run time. Message thread. */
class BottomBar : public GUI_Base, public juce::Component
{
public:
    /** "Audition" caption, audition toggle and the audition note button. */
    class AuditionComponent : public GUI_Base, public juce::Component
    {
    public:
        explicit AuditionComponent (AuditionProcessor* processor);

        void updateLookAndFeel() override { repaint(); }
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** A note popup choice k (note k - 1); 0 or less (dismissed) changes nothing. */
        void handlePopupResult (int itemId);

        AuditionProcessor* auditionProcessor;
        juce::ToggleButton auditionToggle;
        DraggableButton noteButton;
    };

    explicit BottomBar (AuditionProcessor* processor,
                        juce::AudioProcessor::WrapperType wrapperType = juce::PluginHostType::getPluginLoadedAs());

    /** Follows this `GUIProperties` tree; a stored audition mode takes effect at once. */
    void setPerInstanceState (std::shared_ptr<juce::ValueTree>& state);

    virtual void showLibraryButtons();
    virtual void showSaveMenuButtons();
    virtual void showMessageLabel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool hasProgChangeButton() const { return progChangeButtonShown; }

    AuditionComponent auditionComponent;
    halvane::ValueTreeListener propertyListener;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    juce::TextButton prevButton{"Prev"};
    juce::TextButton nextButton{"Next"};
    juce::TextButton initPatchButton{"Init Patch"};
    juce::TextButton closeButton{"Close"};
    juce::TextButton randomButton{"Random"};
    juce::TextButton progChangeButton{"Prog Change"};
    AltButton saveButton;
    juce::TextButton clearBoxesButton{"Clear Boxes"};
    juce::Label messageLabel;

private:
    bool progChangeButtonShown;
};
} // namespace halvane::ptb
