#pragma once

#include "components/LearnOverlay.h"
#include "attachments/ToggleButtonAttachment.h"
#include "components/FilmStrip.h"
#include "helpers/GlobalPosition.h"
#include "helpers/LayeredParameter.h"

#include <memory>
#include <optional>

namespace osmira::components
{
/** A two-state image button bound to a parameter of the active layer (a switch, or a selector of one
    value) or to an integer property of a settings tree (tabs, locks, solo). Its state always mirrors the
    parameter or property; a click never flips it by itself. LED toggles show their layer-B look while
    layer B is edited (never for "GlobalHold"). Message thread. */
class ToggleButton : public juce::ToggleButton,
                     private juce::ValueTree::Listener,
                     public MidiMappableGuiBase,
                     public helpers::LayeredParameter,
                     public helpers::GlobalPosition<ToggleButton>
{
public:
    enum Type
    {
        OneLedBlack = 0,
        OneLedWhite,
        ArpChordEnable,
        Velocity,
        ReleaseVelocity,
        Timbre,
        Pressure,
        Sync,
        SampleAndHold,
        LayerA,
        LayerB,
        Solo,
        Control,
        Arp,
        Chord,
        Layer,
        SmallLayerA,
        SmallLayerB,
        Lock,
        LockSquare,
        SyncSquare,
        Loop,
        Crossfeed,
        Link,
        Retrigger
    };

    struct Style
    {
        explicit Style (int type);
        int type;
        bool isLed;
        bool hasLayerImage;
        juce::String imageName;
        juce::String layerBImageName;
    };

    ToggleButton (const juce::String& parameterID, int type, Parameters& parameters);
    ToggleButton (const juce::String& parameterID, int type, Parameters& parameters, int onValue, std::optional<int> offValue = std::nullopt);
    ToggleButton (const juce::Identifier& property, int type, juce::ValueTree& tree);
    ToggleButton (const juce::Identifier& property, int type, juce::ValueTree& tree, int onValue, std::optional<int> offValue = std::nullopt);
    ~ToggleButton() override;

    void setDisplayOverride (std::optional<bool> shouldShowOn);
    void refreshImage();
    void setParameterID (juce::String id) override;
    void updateAttachment() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    const juce::String& getCurrentImageName() const noexcept { return currentImageName; }
    int getStyleType() const noexcept { return style.type; }
    FilmStrip& getStrip() noexcept { return strip; }

protected:
    using juce::ToggleButton::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty) override;
    void setup();
    void updateToggleFrame (bool fromToggleState);

    juce::ValueTree* tree = nullptr;
    std::unique_ptr<attachments::ToggleButtonAttachment> attachment;
    Style style;
    juce::String currentImageName;
    bool isGlobalHold = false;
    bool showingLayerB = false;
    FilmStrip strip;
    juce::Identifier property;
    int onValue = 1;
    int offValue = 0;
    bool selectsValue = false;
    std::optional<bool> displayOverride;
};
} // namespace osmira::components
