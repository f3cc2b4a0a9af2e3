// The product look-and-feel checked on rendered pixels: the text fields of the dropdowns (font,
// colour and short names per kind), the MIDI-learn box of the product's controls and dimmed popup
// menu items.

#include "ComponentTestFixture.h"
#include "HV_Shared_Lib/midi/MidiCCManager.h"
#include "components/Button.h"
#include "components/Dropdown.h"
#include "components/EditableLabel.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Global.h"

namespace osmira::testing
{
namespace
{
using components::Dropdown;

// Opaque, so translucent paint blends to a predictable colour; render() and over() must share it
// for their results to be comparable.
const juce::Colour ground { 0xff202020 };

/** A component drawn on a plain ground under the product look-and-feel. */
juce::Image render (juce::Component& component, float scale = 1.0f)
{
    // The image grows with the scale: an 84 x 20 field at scale 2 becomes 168 x 40 pixels, which
    // gives thin text more fully covered pixels to count.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Paints the children too, such as a dropdown's text box, without needing a window. The true
    // makes JUCE ignore the component's own alpha level.
    component.paintEntireComponent (g, true);
    return image;
}

// Each channel may differ by the tolerance, inclusive: 10 against 16 passes at 6. Alpha is not
// compared.
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Counts pixels of the rendered image, so the same drawing at scale 2 yields roughly four times as
// many as at scale 1; thresholds depend on the scale.
int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 6)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += isNear (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

/** The ground seen through a fill of `colour` at `alpha`. */
juce::Colour over (juce::Colour colour, juce::uint8 alpha)
{
    // For grey 0x55 (85) at alpha 191 over 0x20 (32), a channel comes to about 85 x 0.75 + 32 x
    // 0.25, or 72.
    return ground.overlaidWith (colour.withAlpha (alpha));
}

class GlobalLookAndFeelTest : public ComponentFixture
{
public:
    GlobalLookAndFeelTest() { lookandfeel::registerEmbeddedFonts(); }

    // JUCE's slider has its text box made by the look-and-feel and remade when that changes, so
    // call this after setLookAndFeel and don't keep the pointer across a change. Null when no
    // child is an EditableLabel.
    static components::EditableLabel* textBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<components::EditableLabel*> (child))
                return label;
        return nullptr;
    }

    // A fixture member, so it outlives the controls that the test bodies create on the stack.
    lookandfeel::Global lookAndFeel;
};

struct TextField
{
    const char* parameterId;
    Dropdown::Type type;
    // In the parameter's own units, not normalised: 4 for a ratio shown as "4.0:1".
    float plainValue;
    const char* shownText;
    // The height set on the label's font, unaffected by the scale used for rendering.
    float fontHeight;
    bool bold;
    juce::Colour colour;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in TextField's namespace;
// without it a failing case is printed as raw bytes.
void PrintTo (const TextField& field, std::ostream* os)
{
    *os << field.parameterId << " shown as " << field.shownText;
}

// Adds the parameter interface to the fixture, so the TEST_P cases share its setup with the plain
// TEST_F tests.
class DropdownTextFields : public GlobalLookAndFeelTest, public ::testing::WithParamInterface<TextField>
{
};

// Checks the label's properties first and then the pixels, since a label can hold the right colour
// and still be drawn in another or not at all.
TEST_P (DropdownTextFields, ShowTheShortNameInTheFontAndColourOfTheirKind)
{
    const auto& field = GetParam();
    setPlainValue (field.parameterId, 1, field.plainValue);
    Dropdown dropdown (field.parameterId, field.type, parameters());
    dropdown.setLookAndFeel (&lookAndFeel);
    // Raises a missing or small size to at least 84 x 20 and keeps a larger one, so there is an
    // area to render.
    dropdown.setSize (juce::jmax (dropdown.getWidth(), 84), juce::jmax (dropdown.getHeight(), 20));

    auto* label = textBoxOf (dropdown);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), field.shownText);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), field.fontHeight);
    EXPECT_EQ (label->getFont().isBold(), field.bold);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), field.colour);

    // On the rendered field the text shows in its colour.
    EXPECT_GT (countNear (render (dropdown, 2.0f), field.colour, 10), 20) << field.parameterId;
    // Detached only after the last render, which needs the look-and-feel.
    dropdown.setLookAndFeel (nullptr);
}

// The index keeps the test names unique: the two FxSlot1 rows become FxSlot13 and FxSlot14.
INSTANTIATE_TEST_SUITE_P (
    EveryKind, DropdownTextFields,
    ::testing::Values (
        // the compressor ratio: red caption font
        TextField { "CompressorRatio", Dropdown::TextSquare, 4.0f, "4.0:1", 23.0f, true, colours::layerA },
        // chord and arpeggiator fields: short names in grey body text
        TextField { "ChordsMode", Dropdown::TextNarrow, 3.0f, "Sus4", 23.0f, false, colours::textGrey },
        TextField { "ArpPattern", Dropdown::TextNarrow, 1.0f, "1", 23.0f, false, colours::textGrey },
        // the effect-slot selector: upper-case short names in the bold title font
        TextField { "FxSlot1", Dropdown::TextSquareFx, 1.0f, "CHORUS", 24.0f, true, colours::foreground },
        TextField { "FxSlot1", Dropdown::TextSquareFx, 0.0f, "NONE", 24.0f, true, colours::foreground }),
    [] (const auto& info) { return juce::String (info.param.parameterId).removeCharacters (" ").toStdString() + std::to_string (info.index); });

TEST_F (GlobalLookAndFeelTest, ATextFieldOfAnotherKindKeepsTheFullTextInGreyBodyText)
{
    // The same parameter and value as the ArpPattern row above, which shows "1" as TextNarrow;
    // only the dropdown type differs.
    setPlainValue ("ArpPattern", 1, 1.0f);
    Dropdown wide ("ArpPattern", Dropdown::TextWide, parameters());
    wide.setLookAndFeel (&lookAndFeel);
    auto* label = textBoxOf (wide);
    ASSERT_NE (label, nullptr);
    EXPECT_FALSE (label->useShortNames);
    // Rules out the short name without fixing the wording of the full text.
    EXPECT_NE (label->getText(), "1");
    EXPECT_EQ (label->findColour (juce::Label::textColourId), colours::textGrey);
    wide.setLookAndFeel (nullptr);
}

/** A control in learn mode, registered with the processor's controller manager. */
template <typename Control> struct LearnBox
{
    static void check (Control& control, halvane::MidiCCManager& manager, bool target)
    {
        // 88 x 88 gives 7744 pixels, so the box must cover more than 3872 of them below.
        control.setSize (88, 88);
        control.setMidiCCManager (&manager);
        manager.setLearnEnabled (true);
        if (target)
            manager.setLearnParameter (control.getName());
        // Lets messages queued by the learn-mode changes be handled before the control is
        // rendered.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        const auto image = render (control);
        // "#555555" at alpha 191 fills the box; the number is red on the target, white elsewhere.
        EXPECT_TRUE (isNear (image.getPixelAt (3, 3), over (juce::Colour (0xff555555), 191), 3))
            << image.getPixelAt (3, 3).toDisplayString (true);
        EXPECT_GT (countNear (image, over (juce::Colour (0xff555555), 191), 3), image.getWidth() * image.getHeight() / 2);
        EXPECT_EQ (countNear (image, juce::Colour (0xff0000ff), 40), 0) << "no toolkit blue";
        // Works both ways: the target needs more than five red pixels, any other control may have
        // at most five.
        EXPECT_EQ (countNear (image, colours::layerA, 40) > 5, target);
        // The manager belongs to the processor and is reused for the next control, so learn mode
        // is switched off and the control detached before it goes out of scope.
        manager.setLearnEnabled (false);
        control.setMidiCCManager (nullptr);
    }
};

TEST_F (GlobalLookAndFeelTest, TheLearnBoxOfEveryProductControlIsDarkGreyWithARedNumberOnTheTarget)
{
    auto& manager = processor->getMidiCCManager();
    // The round without a target comes first: check() names a learn target only when asked to and
    // does not clear the name itself.
    for (const auto target : { false, true })
    {
        // The checks sit in a shared helper, so the trace tells which round a failure came from.
        SCOPED_TRACE (target ? "target" : "not the target");
        components::Slider knob ("FilterCutoff", components::Slider::VectorKnob, parameters());
        knob.setLookAndFeel (&lookAndFeel);
        LearnBox<components::Slider>::check (knob, manager, target);
        knob.setLookAndFeel (nullptr);

        components::ToggleButton toggle ("Osc1Sync", components::ToggleButton::Sync, parameters());
        LearnBox<components::ToggleButton>::check (toggle, manager, target);

        components::Button button ("copy", components::Button::Copy);
        LearnBox<components::Button>::check (button, manager, target);
    }
}

TEST_F (GlobalLookAndFeelTest, AnInactivePopupItemIsDrawnAtHalfItsAlpha)
{
    const auto brightestText = [this] (bool active)
    {
        // Left transparent instead of filled with the ground, because on an opaque ground every
        // pixel would have alpha 255.
        juce::Image image (juce::Image::ARGB, 300, 46, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 46 }, false, active, false, false, false, "Suspended 4th", {}, nullptr, nullptr);
        int alpha = 0;
        // The highest alpha comes from pixels that a glyph covers fully, so softened edges do not
        // lower the result. The item is drawn without highlight or tick, leaving the text to
        // decide it.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };
    EXPECT_EQ (brightestText (true), 255);
    // Half of 255 is 127.5; the tolerance accepts 126 to 130. The check above shows that active
    // text reaches full alpha, which makes this a true half.
    EXPECT_NEAR (brightestText (false), 128, 2);
}
} // namespace
} // namespace osmira::testing
