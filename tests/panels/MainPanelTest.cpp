/*
 * Keeps the front panel's layout as a table of controls and compares the live panel with it in
 * both directions: each row must be found at its point with its type, and bound widgets outside
 * the layer section must have a row. walk() shows the tabbed pages in turn and gathers named
 * components, and expectTable() matches them for one layer. The same table is also checked against
 * the legends in the art manifest, without a panel. Section bounds and stacking order are tested
 * apart from the table.
 */
#include "FrontPanelFixture.h"
#include "components/Button.h"
#include "components/DropButton.h"
#include "components/Labeled.h"
#include "components/Led.h"
#include "components/SegmentDisplay.h"
#include "components/SliderWithIcon.h"
#include "components/Wheel.h"
#include "processor/InstanceSettings.h"

#include <map>
#include <set>
#include <vector>

namespace osmira::testing
{
namespace
{
using components::Dropdown;
using components::IncButton;
using components::Slider;
using components::ToggleButton;

// The kind decides which class hasType() accepts and which image imageOf() looks up. Kinds whose
// note gives no type ignore the row's type.
enum class Kind
{
    knob,        // Slider, type = its knob type
    toggle,      // ToggleButton, type = its image type
    stepper,     // IncButton, type = its LED strip type
    dropdown,    // Dropdown, type = its strip type
    display,     // SegmentDisplay
    octaveLeds,  // OctaveLeds
    dropButton,  // DropButton
    captioned,   // inside a Labeled widget, placed by the widget
    arrowStepped, // inside a Stepped widget, placed by the widget
    wheel         // Wheel, type = 0 pitch, 1 modulation
};

struct ControlRow
{
    // The parameter's base name. expectTable() turns it into the layer's own name, such as
    // "L2ControlsVintage", while global names stay as they are.
    const char* id;
    // The top left corner in front-panel coordinates, whatever section or page holds the control.
    // For a captioned control it leaves out the widget's extra width, as placedPosition() does.
    int x, y;
    Kind kind;
    int type = -1;
};

// Every parameter-bound control of the front panel, from left to right and top to bottom of each section.
const std::vector<ControlRow> controlTable{
    // master
    {"ControlsVintage", 1282, 246, Kind::knob, 1},
    {"GlobalRel", 2258, 476, Kind::toggle, 1},
    {"GlobalHold", 2348, 476, Kind::toggle, 1},
    {"MasterVolume", 2430, 440, Kind::knob, 3},
    // wheels on the keyboard side's Control page
    {"PitchBend", 2, 781, Kind::wheel, 0},
    {"ModWheel", 87, 781, Kind::wheel, 1},
    // poly-mod
    {"PolyModVolume", 34, 52, Kind::knob, 0},
    {"PolyModOsc2Amount", 163, 52, Kind::knob, 0},
    {"PolyModFreq1", 301, 90, Kind::toggle, 0},
    {"PolyModPulseWidth1", 365, 90, Kind::toggle, 0},
    {"PolyModFilter", 430, 90, Kind::toggle, 0},
    // LFO
    {"LfoSync", 203, 218, Kind::toggle, 7},
    {"LfoInitialAmount", 35, 246, Kind::knob, 0},
    {"LfoFrequency", 164, 246, Kind::knob, 0},
    {"LfoSawtooth", 302, 283, Kind::stepper, 1},
    {"LfoTriangle", 367, 283, Kind::toggle, 0},
    {"LfoSquare", 431, 283, Kind::toggle, 0},
    {"LfoSh", 306, 282, Kind::toggle, 1},
    {"LfoShRate", 370, 246, Kind::knob, 0},
    // wheel-mod
    {"WheelModSourceMix", 37, 440, Kind::knob, 0},
    {"WheelModFreq1", 173, 476, Kind::toggle, 0},
    {"WheelModFreq2", 237, 476, Kind::toggle, 0},
    {"WheelModPulseWidth1", 303, 476, Kind::toggle, 0},
    {"WheelModPulseWidth2", 368, 476, Kind::toggle, 0},
    {"WheelModFilter", 432, 476, Kind::toggle, 0},
    // oscillator 1
    {"Osc1Freq", 538, 52, Kind::knob, 0},
    {"Osc1Sawtooth", 676, 90, Kind::toggle, 0},
    {"Osc1Square", 741, 90, Kind::toggle, 0},
    {"Osc1PulseWidth", 797, 52, Kind::knob, 0},
    {"Osc1Sync", 935, 90, Kind::toggle, 0},
    // oscillator 2
    {"Osc2Freq", 539, 246, Kind::knob, 0},
    {"Osc2Fine", 668, 246, Kind::knob, 0},
    {"Osc2Sawtooth", 806, 283, Kind::toggle, 0},
    {"Osc2Triangle", 870, 283, Kind::toggle, 0},
    {"Osc2Square", 935, 283, Kind::toggle, 0},
    {"Osc2PulseWidth", 991, 246, Kind::knob, 1},
    {"Osc2LowFreq", 1129, 283, Kind::toggle, 0},
    {"Osc2KeyboardTracking", 1193, 283, Kind::toggle, 0},
    // mixer
    {"MixerOsc1Level", 1023, 52, Kind::knob, 1},
    {"MixerOsc2Level", 1152, 52, Kind::knob, 1},
    {"MixerNoiseLevel", 1282, 52, Kind::knob, 1},
    // filter
    {"FilterRev", 1452, 90, Kind::stepper, 0},
    {"FilterCutoff", 1508, 52, Kind::knob, 2},
    {"FilterResonance", 1637, 52, Kind::knob, 2},
    {"FilterEnvAmount", 1767, 52, Kind::knob, 2},
    {"FilterKeyboard", 1897, 52, Kind::knob, 3},
    {"FilterAttack", 1473, 246, Kind::knob, 2},
    {"FilterDecay", 1602, 246, Kind::knob, 2},
    {"FilterSustain", 1731, 246, Kind::knob, 2},
    {"FilterRelease", 1860, 246, Kind::knob, 2},
    {"FilterQComp", 1650, 193, Kind::dropButton},
    // performance modulation (each page's first amount)
    {"VDAmFilterCutoff", 2046, 52, Kind::knob, 2},
    {"VelocityDestination", 2181, 90, Kind::dropdown, 0},
    {"RDAFilterCutoff", 2046, 52, Kind::knob, 2},
    {"ReleaseVelocityDestination", 2181, 90, Kind::dropdown, 1},
    {"ADAFilterCutoff", 2304, 52, Kind::knob, 2},
    {"AftertouchTimbreDestination", 2440, 90, Kind::dropdown, 2},
    {"PDAFilterCutoff", 2304, 52, Kind::knob, 2},
    {"PressureDestination", 2440, 90, Kind::dropdown, 3},
    {"PressureRise", 2446, 114, Kind::knob, 7},
    {"PressureFall", 2501, 114, Kind::knob, 7},
    // amplifier
    {"AmplifierAttack", 2044, 246, Kind::knob, 2},
    {"AmplifierDecay", 2174, 246, Kind::knob, 2},
    {"AmplifierSustain", 2303, 246, Kind::knob, 2},
    {"AmplifierRelease", 2432, 246, Kind::knob, 2},
    // voicing
    {"ControlsGlide", 540, 440, Kind::knob, 0},
    {"ControlsPortaGliss", 677, 476, Kind::stepper, 3},
    {"ControlsPoly", 823, 483, Kind::display},
    {"ControlsPolyMode", 936, 476, Kind::toggle, 1},
    {"ControlsPolyMode", 1010, 476, Kind::toggle, 1},
    {"ControlsPolyMode", 1084, 476, Kind::toggle, 1},
    {"ControlsUnison", 1193, 476, Kind::toggle, 1},
    {"ControlsDetune", 1249, 440, Kind::knob, 3},
    // keyboard side
    {"PitchBendLower", 184, 769, Kind::display},
    {"PitchBendUpper", 274, 769, Kind::display},
    {"OctaveTranspose", 180, 873, Kind::octaveLeds},
    {"PanMode", 189, 982, Kind::stepper, 0},
    {"PanSpread", 239, 951, Kind::knob, 0},
    // arpeggiator page
    {"ArpEnable", 86, 815, Kind::toggle, 2},
    {"ArpRate", 44, 864, Kind::captioned},
    {"ArpOctave", 44, 898, Kind::captioned},
    {"ArpGateLength", 44, 932, Kind::captioned},
    {"ArpSwing", 44, 966, Kind::captioned},
    {"ArpMode", 44, 1000, Kind::captioned},
    {"ArpPattern", 44, 1034, Kind::captioned},
    {"ArpChance", 44, 1068, Kind::captioned},
    // chord page
    {"ChordsMode", 44, 864, Kind::captioned},
    {"ChordsEnable", 86, 815, Kind::toggle, 2},
    {"ChordsStrum", 44, 896, Kind::captioned},
    {"ChordsPosition", 44, 928, Kind::arrowStepped},
};

// The position is stored during the walk because a page leaves the panel when another tab is
// chosen, and its place could not be worked out afterwards. The component is not owned and is
// valid only as long as the panel.
struct Found
{
    juce::Component* component;
    juce::Point<int> position;
};

bool hasType (juce::Component& c, const ControlRow& row)
{
    switch (row.kind)
    {
        case Kind::knob:
        {
            auto* knob = dynamic_cast<Slider*> (&c);
            // Steppers and dropdowns can pass the Slider cast too, so they are ruled out here;
            // otherwise a wrong widget with a matching number could count as a knob.
            return knob != nullptr && dynamic_cast<IncButton*> (&c) == nullptr && dynamic_cast<Dropdown*> (&c) == nullptr &&
                   (int)knob->getType() == row.type;
        }
        case Kind::toggle:
        {
            auto* toggle = dynamic_cast<ToggleButton*> (&c);
            return toggle != nullptr && toggle->getStyleType() == row.type;
        }
        case Kind::stepper:
        {
            auto* stepper = dynamic_cast<IncButton*> (&c);
            return stepper != nullptr && stepper->getButtonType() == row.type;
        }
        case Kind::dropdown:
        {
            auto* dropdown = dynamic_cast<Dropdown*> (&c);
            // A segment display can pass the Dropdown cast as well and has a kind of its own.
            return dropdown != nullptr && dynamic_cast<components::SegmentDisplay*> (&c) == nullptr &&
                   (int)dropdown->getDropdownType() == row.type;
        }
        case Kind::display:
            return dynamic_cast<components::SegmentDisplay*> (&c) != nullptr;
        case Kind::octaveLeds:
            return dynamic_cast<components::OctaveLeds*> (&c) != nullptr;
        case Kind::dropButton:
            return dynamic_cast<components::DropButton*> (&c) != nullptr;
        case Kind::captioned:
            // The named control is the inner one, so the wrapper is looked for in its parent.
            // Either a dropdown or a slider may be inside.
            return dynamic_cast<components::Labeled<Dropdown>*> (c.getParentComponent()) != nullptr ||
                   dynamic_cast<components::Labeled<Slider>*> (c.getParentComponent()) != nullptr;
        case Kind::arrowStepped:
            return dynamic_cast<components::Stepped<Slider>*> (c.getParentComponent()) != nullptr;
        case Kind::wheel:
        {
            auto* wheel = dynamic_cast<components::Wheel*> (&c);
            return wheel != nullptr && wheel->getWheelType() == row.type;
        }
    }
    // Each case above returns, so this is reached only by a value outside the enum.
    return false;
}

class MainPanelLayout : public FrontPanelFixture
{
public:
    /** The point a control was placed at: a captioned or stepped control's widget is the placed one. */
    juce::Point<int> placedPosition (juce::Component& c)
    {
        // The widget is wider than its slot by the extra width, half of it on each side. With an
        // extra width of 20, a widget at x 34 gives 34 + 10 = 44, the x in the table.
        if (auto* labeled = dynamic_cast<components::Labeled<Dropdown>*> (c.getParentComponent()))
            return panelPosition (*labeled) + juce::Point<int> (labeled->getExtraWidth() / 2, 0);
        if (auto* labeled = dynamic_cast<components::Labeled<Slider>*> (c.getParentComponent()))
            return panelPosition (*labeled) + juce::Point<int> (labeled->getExtraWidth() / 2, 0);
        // A stepped widget has no such margin to add and is taken at its own corner.
        if (auto* stepped = dynamic_cast<components::Stepped<Slider>*> (c.getParentComponent()))
            return panelPosition (*stepped);
        return panelPosition (c);
    }

    void collect (juce::Component& parent, std::multimap<juce::String, Found>& found)
    {
        // Goes down through unnamed components too, since a named control may sit inside an
        // unnamed wrapper. A multimap is needed because several controls can share a name, as the
        // three poly mode switches do.
        for (auto* child : parent.getChildren())
        {
            if (child->getName().isNotEmpty())
                found.insert ({child->getName(), {child, placedPosition (*child)}});
            collect (*child, found);
        }
    }

    /** Every named component of the panel, with each page of every tabbed section shown once (a
        tabbed component holds only the page it shows). */
    std::multimap<juce::String, Found> walk()
    {
        std::multimap<juce::String, Found> found;
        // Three passes cover the sections with the most pages. Controls outside the tabs are
        // entered once per pass, which does no harm, as a row needs just one matching entry.
        for (int page = 0; page < 3; ++page)
        {
            setSetting (InstanceSettings::keyboardSideTab, page);
            // This section is given only pages 0 and 1, so the last pass stays on page 1.
            setSetting (InstanceSettings::velocityTab, juce::jmin (page, 1));
            setSetting (InstanceSettings::aftertouchTab, page);
            collect (*panel, found);
        }
        return found;
    }

    // The first loop looks for each row among the found components; the second looks for each
    // bound widget among the row names. LEDs and plain buttons are left out of the second loop,
    // since they can be bound to a parameter without being in the table.
    void expectTable (int layer)
    {
        const auto found = walk();
        std::set<juce::String> tableNames;
        for (const auto& row : controlTable)
        {
            const auto name = parameters().getLayerParameterId (row.id, layer);
            tableNames.insert (name);
            bool matched = false;
            // Looks through every component of that name until position and type both fit. The
            // three ControlsPolyMode rows at x 936, 1010 and 1084 each need a widget at their own
            // point, so one switch cannot satisfy them all.
            for (auto [it, end] = found.equal_range (name); it != end && !matched; ++it)
                matched = it->second.position == juce::Point<int> (row.x, row.y) && hasType (*it->second.component, row);
            EXPECT_TRUE (matched) << name << " at (" << row.x << ", " << row.y << ") of kind " << (int)row.kind << " type "
                                  << row.type;
        }

        // No control the table does not know: every parameter-bound widget is listed (the layer section
        // lays out its own controls and is checked on its own).
        for (const auto& [name, where] : found)
            if (! panel->layers.isParentOf (where.component) &&
                dynamic_cast<helpers::LayeredParameter*> (where.component) != nullptr &&
                dynamic_cast<components::Led*> (where.component) == nullptr &&
                dynamic_cast<components::Button*> (where.component) == nullptr)
                EXPECT_TRUE (tableNames.count (name) == 1) << name << " is not in the table";
    }
};

TEST_F (MainPanelLayout, EveryControlSitsAtItsPointWithItsNameAndType)
{
    openMainPanel();
    expectTable (1);
    // If layered names equalled base names, the table check could not tell a control bound to a
    // layer from one that was not.
    EXPECT_NE (parameters().getLayerParameterId ("Osc1Freq", 1), "Osc1Freq") << "the walk must see layered names";
}

TEST_F (MainPanelLayout, LayerBRenamesLayeredControlsMovesNothingAndKeepsGlobalOnes)
{
    openMainPanel();
    selectLayer (2);
    // The coordinates are the same as for layer A, so a control that moved on the switch fails
    // here as well as one that kept its old name.
    expectTable (2);

    // A layered control takes the L2 prefix, while the global ones below keep their names.
    EXPECT_EQ (panel->vintage.getName(), "L2ControlsVintage");
    EXPECT_EQ (panel->hold.getName(), "GlobalHold");
    EXPECT_EQ (panel->release.getName(), "GlobalRel");
    EXPECT_EQ (panel->masterVolume.getName(), "MasterVolume");
}

/** Width of a control's image as the art manifest draws it. */
int artWidth (const juce::var& manifest, const juce::String& imageName)
{
    // A manifest without an entries list, or without this image, gives -1, which the caller's
    // width check turns into a failure naming the image.
    if (const auto* entries = manifest["entries"].getArray())
        for (const auto& entry : *entries)
            if (entry["name"].toString() == imageName)
                return (int)entry["frameWidth"];
    return -1;
}

// An empty name means that the row has no image to measure, and the legend test then skips it.
juce::String imageOf (const ControlRow& row)
{
    switch (row.kind)
    {
        case Kind::knob:
            return Slider::getStripName ((Slider::Type)row.type);
        case Kind::toggle:
            // Only types 0 and 1 are measured. That leaves out the section switches of type 2 and
            // the LFO sync switch of type 7.
            return row.type <= 1 ? ToggleButton::Style (row.type).imageName : juce::String();
        case Kind::stepper:
            return IncButton::getImageName (row.type);
        case Kind::display:
            // The two bend range displays give an empty name, so the polyphony display is the only
            // one measured.
            return juce::String (row.id) == "ControlsPoly" ? "displays/polyphony.png" : "";
        default:
            return {};
    }
}

// Needs no fixture, because it compares the table with the manifest only; whether the panel
// follows the table is left to the layout tests.
TEST (MainPanelArt, EveryKnobSwitchAndDisplayHasItsLegendCentredBelowIt)
{
    juce::var manifest;
    // The path is a macro set by the build. A file that cannot be read or parsed stops the test
    // here, before the lookups below.
    ASSERT_TRUE (juce::JSON::parse (juce::File (OSMIRA_ART_MANIFEST).loadFileAsString(), manifest).wasOk());
    const auto* legends = manifest["layouts"]["frontPanel"]["legends"].getArray();
    ASSERT_NE (legends, nullptr);

    int checked = 0;
    for (const auto& row : controlTable)
    {
        const auto image = imageOf (row);
        // The keyboard side's bend, octave and page controls carry captions of their own.
        if (image.isEmpty() || juce::String (row.id).startsWith ("Arp") || juce::String (row.id).startsWith ("LfoSh"))
            continue;
        const auto width = artWidth (manifest, image);
        ASSERT_GT (width, 0) << image;
        // The width is that of one frame, so a control at x 34 with a frame 100 wide has its
        // centre at 84.
        const auto centre = row.x + width / 2;
        bool found = false;
        for (const auto& legend : *legends)
        {
            const auto x = (int)legend["at"][0], y = (int)legend["at"][1];
            // A legend counts when it lies within 4 pixels of the centre and less than 200 below
            // the control's top. For a centre of 84 and a row at y 52, that is x 80 to 88 and y 53
            // to 251.
            found = found || (std::abs (x - centre) <= 4 && y > row.y && y < row.y + 200);
        }
        EXPECT_TRUE (found) << row.id << ": no legend centred on x " << centre;
        ++checked;
    }
    // Guards against a pass in which nearly all rows were skipped.
    EXPECT_GT (checked, 60);
}

TEST_F (MainPanelLayout, PositionsDoNotDependOnThePanelsBounds)
{
    openMainPanel();
    // The panel is shifted down and made far narrower than its content, whose table reaches x
    // 2501. The points are in panel space, so neither change may move a control.
    panel->setBounds (0, 300, 1300, 555);
    expectTable (1);
}

TEST_F (MainPanelLayout, SectionsAndSettingSwitchesSitAtTheirPoints)
{
    auto& p = openMainPanel();
    // Pins these settings first, so the positions below are read in a known state.
    setSetting (InstanceSettings::enableMpe, true);
    setSetting (InstanceSettings::velocityTab, 0);
    setSetting (InstanceSettings::aftertouchTab, 1);

    // Each rectangle is x, y, width and height. The sections are direct children of the panel, so
    // their own bounds are already in panel space.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> sections{
        {&p.keyboardSide, {28, 702, 332, 416}}, {&p.polyMod, {28, 34, 474, 182}},   {&p.lfo, {28, 218, 474, 182}},
        {&p.wheelMod, {28, 414, 474, 182}},     {&p.osc1, {530, 34, 474, 182}},     {&p.osc2, {530, 218, 734, 182}},
        {&p.mixer, {1018, 34, 404, 182}},       {&p.filter, {1432, 34, 598, 378}},  {&p.modulation, {2044, 34, 534, 182}},
        {&p.amplifier, {2044, 218, 534, 182}},  {&p.voicing, {530, 414, 890, 182}}, {&p.layers, {1432, 414, 822, 682}},
    };
    for (const auto& [section, bounds] : sections)
        EXPECT_EQ (section->getBounds(), bounds) << section->getName();

    // Many of these sit inside a section or page, so they are compared through panelPosition() and
    // not by their own bounds.
    const std::vector<std::pair<juce::Component*, juce::Point<int>>> switches{
        {&p.lfo.sampleAndHoldView, {357, 221}},
        {&p.lfo.sampleAndHoldBackground, {295, 259}},
        {&p.modulation.velocitySelector, {2160, 58}},
        {&p.modulation.releaseVelocitySelector, {2233, 58}},
        {&p.modulation.timbreSelector, {2414, 58}},
        {&p.modulation.pressureSelector, {2487, 58}},
        {&p.keyboardSide.controlSelector, {40, 718}},
        {&p.keyboardSide.arpSelector, {140, 718}},
        {&p.keyboardSide.chordSelector, {228, 718}},
        {&p.keyboardSide.bendRangeLock, {253, 781}},
        {&p.keyboardSide.wheelPage.pitchWheel, {2, 781}},
        {&p.keyboardSide.wheelPage.modWheel, {87, 781}},
        {&p.keyboard, {352, 698}},
    };
    for (const auto& [component, point] : switches)
        EXPECT_EQ (panelPosition (*component), point) << component->getName();

    // Compared with the displays they cover and not with fixed numbers, so moving a display
    // without its overlay fails here.
    EXPECT_EQ (p.keyboardSide.lowerLockOverlay.getBounds(), p.keyboardSide.lowerBendRange.getBounds());
    EXPECT_EQ (p.keyboardSide.upperLockOverlay.getBounds(), p.keyboardSide.upperBendRange.getBounds());
}

TEST_F (MainPanelLayout, ChildrenStackInTheirOrderWithTheLayerSectionOverTheKeyboard)
{
    auto& p = openMainPanel();
    // Listed from back to front, as JUCE draws children in index order.
    const std::vector<juce::Component*> order{
        &p.vintage, &p.keyboard, &p.splitThumb, &p.keyboardSide, &p.polyMod, &p.lfo,    &p.wheelMod, &p.osc1, &p.osc2,
        &p.mixer,   &p.filter,   &p.modulation, &p.amplifier,    &p.voicing, &p.layers, &p.release,  &p.hold, &p.masterVolume};
    std::vector<int> indices;
    // A component that is not a direct child gives -1, which fails either the sort check or the
    // check of the first index.
    for (auto* child : order)
        indices.push_back (p.getIndexOfChildComponent (child));
    // Only the relative order matters; other children may lie in between.
    EXPECT_TRUE (std::is_sorted (indices.begin(), indices.end()));
    EXPECT_EQ (indices.front(), 0) << "the Vintage knob is at the back";
    // The layers section reaches from y 414 to 414 + 682 = 1096 and the keyboard starts at y 698,
    // so they overlap. With the keyboard in front, it would cover the lower part of the open layer
    // browser.
    EXPECT_GT (p.getIndexOfChildComponent (&p.layers), p.getIndexOfChildComponent (&p.keyboard));
}
} // namespace
} // namespace osmira::testing
