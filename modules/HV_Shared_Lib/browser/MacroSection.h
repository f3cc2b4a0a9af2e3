#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/gui/TooltipClient.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include <deque>
#include <memory>

namespace halvane::ptb
{
/** Four macro knobs whose captions show the macro labels ("macro_label1" .. "macro_label4") of the
    library entry that becomes selected, "MACRO i" where a label is empty. The knobs are bound to
    nothing here; the owner decides whether the section is shown. Message thread. */
class MacroSection : public GUI_Base, public juce::Component, public MDL_Manager::Listener
{
public:
    struct MacroKnob
    {
        class Slider : public juce::Slider, public halvane::gui::TooltipClient
        {
        public:
            Slider() : halvane::gui::TooltipClient (this) {}

            juce::Label caption;
        };
    };

    explicit MacroSection (MDL_Manager* manager);
    ~MacroSection() override;

    void libraryEntryChanged (juce::ValueTree& entry) override;
    void updateLookAndFeel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::String getDefaultCaption (int number) { return "MACRO " + juce::String (number); }

    std::deque<std::unique_ptr<MacroKnob::Slider>> knobs;
    MDL_Manager* libraryManager;
};
} // namespace halvane::ptb
