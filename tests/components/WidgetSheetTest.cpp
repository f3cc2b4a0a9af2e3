// A picture of one widget of each kind in both layers' looks, to look at by eye:
//   OSMIRA_WIDGET_SHEET=/tmp/sheet OSMIRA_WIDGET_ARCHIVE=build/release/share/Halvane/Osmira/data.cpt5 \
//       build/release/tests/components/osmira_components_tests --gtest_filter='WidgetSheet*'
// writes widgets-layer-a-1.0.png, widgets-layer-b-0.5.png and so on. Skipped without the variables.

#include "ComponentTestFixture.h"
#include "components/Button.h"
#include "components/Dropdown.h"
#include "components/IncButton.h"
#include "components/Labeled.h"
#include "components/LockOverlay.h"
#include "components/SegmentDisplay.h"
#include "components/ToggleButton.h"
#include "components/ToggleButtonWithLed.h"
#include "lookandfeel/Global.h"

#include <cstdlib>

namespace osmira::testing
{
namespace
{
class WidgetSheet : public ComponentFixture
{
};

struct Sheet : juce::Component
{
    explicit Sheet (Parameters& p)
        : knobs { { { "Osc1Freq", components::Slider::KnobBlackLeft, p }, { "FilterCutoff", components::Slider::KnobBlackCentre, p },
                    { "FilterResonance", components::Slider::KnobBlackRight, p }, { "Osc1PulseWidth", components::Slider::KnobSilver, p },
                    { "LayerVolume", components::Slider::KnobWhite, p }, { "Osc2Fine", components::Slider::KnobWhiteNoMarkers, p },
                    { "Osc2Freq", components::Slider::VectorKnob, p }, { "ReverbFilter", components::Slider::VectorKnobBipolar, p } } },
          field ("ArpRate", components::Slider::ValueField, p),
          mode ("LayerMode", components::Dropdown::ModeStrip, p),
          filterMode ("FilterFxMode", components::Dropdown::FilterModeStrip, p),
          text ("ArpRate", components::Dropdown::TextNarrow, p),
          led ("Osc1Sawtooth", components::ToggleButton::OneLedBlack, p),
          sync ("Osc1Sync", components::ToggleButton::Sync, p),
          stepper ("LfoSawtooth", 1, p),
          poly ("ControlsPoly", 0, p),
          octaves ("OctaveTranspose", p),
          copy ("copy", components::Button::Copy),
          captioned ("DEPTH", 0, "ChorusDpth", components::Slider::VectorKnob, p),
          overlay (juce::Identifier ("lock"), lockTree, {}, 4.0f)
    {
        setLookAndFeel (&lookAndFeel);
        int x = 10;
        const auto place = [this, &x] (juce::Component& c) {
            addAndMakeVisible (c);
            c.setTopLeftPosition (x, 20);
            x += std::max (c.getWidth(), 20) + 12;
        };
        for (auto& knob : knobs)
            place (knob);
        for (juce::Component* c : std::initializer_list<juce::Component*> { &field, &mode, &filterMode, &text, &led, &sync, &stepper, &poly, &octaves, &copy, &captioned })
            place (*c);
        for (auto& knob : knobs)
            knob.updateModulationOverlayBounds();
        addAndMakeVisible (overlay);
        overlay.setBounds (knobs[3].getBounds().expanded (4));
        setSize (x, 160);
    }

    ~Sheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    lookandfeel::Global lookAndFeel;
    juce::ValueTree lockTree { "lock" };
    std::array<components::Slider, 8> knobs;
    components::Slider field;
    components::Dropdown mode, filterMode, text;
    components::ToggleButton led, sync;
    components::IncButton stepper;
    components::SegmentDisplay poly;
    components::OctaveLeds octaves;
    components::Button copy;
    components::Labeled<components::Slider> captioned;
    components::LockOverlay overlay;
};

TEST_F (WidgetSheet, DrawsEveryWidgetInBothLayers)
{
    const auto* out = std::getenv ("OSMIRA_WIDGET_SHEET");
    const auto* archive = std::getenv ("OSMIRA_WIDGET_ARCHIVE");
    if (out == nullptr || archive == nullptr)
        GTEST_SKIP() << "set OSMIRA_WIDGET_SHEET and OSMIRA_WIDGET_ARCHIVE to draw the sheet";

    const auto target = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (juce::File (juce::String (archive)).copyFileTo (target));
    GuiResources::resetSharedSources();
    const juce::File folder { juce::String (out) };
    folder.createDirectory();

    setPlainValue (Parameters::getXlfoParameterId ("Osc1Freq", 2), 0, 0.2f);
    setPlainValue (Parameters::getXlfoParameterId ("Osc1Freq", 2), 2, 0.2f);
    setPlainValue ("Osc1Sawtooth", 1, 1.0f);
    setPlainValue ("Osc1Sawtooth", 2, 1.0f);
    Sheet sheet (parameters());
    sheet.lockTree.setProperty ("lock", 1, nullptr);
    parameters().getInstanceSettings().setProperty ("selectedXmodParamId", "Osc1Freq", nullptr);
    for (const auto layer : { 1, 2 })
    {
        selectLayer (layer);
        for (const auto scale : { 0.5f, 1.0f })
        {
            const auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, scale);
            const auto file = folder.getChildFile ("widgets-layer-" + juce::String (layer == 1 ? "a" : "b") + "-" + juce::String (scale, 1) + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        }
    }
}
} // namespace
} // namespace osmira::testing
