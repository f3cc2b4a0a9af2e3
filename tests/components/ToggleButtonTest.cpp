/*
 * Tests the on/off controls and the widgets built around them: toggles, selectors, LEDs, the lock
 * overlay, the controller-driven button and the composite selectors. State lives in a plugin
 * parameter or in a property of a local ValueTree, and the tests change it from either side: a
 * click must reach the stored value, and a changed value must reach the widget. Clicks are posted
 * messages, so the loop is pumped before results are read. Tests that check image sizes write
 * their archive before building the widget.
 */
#include "ComponentTestFixture.h"
#include "CPTArchiveBuilder.h"
#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "components/Button.h"
#include "components/DropButton.h"
#include "components/FxSelector.h"
#include "components/Led.h"
#include "components/LockOverlay.h"
#include "components/ToggleButton.h"
#include "components/ToggleButtonWithLed.h"
#include "utils/DataFolders.h"

namespace osmira::testing
{
namespace
{
using components::ToggleButton;

class ToggleTest : public ComponentFixture
{
public:
    // triggerClick returns before the click has happened, so the pump is what makes the result
    // readable on the next line of a test.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        test::pumpMessagesFor (10);
    }

    /** An archive holding LED-toggle strips for both layers, drawn here. */
    static void writeToggleArchive()
    {
        writeArchive ({ { "buttons/one-led-black.png", makeStrip (4, 10, 8) }, { "buttons/one-led-black-b.png", makeStrip (4, 10, 8) } });
    }
};

TEST_F (ToggleTest, BoolSwitchAlternatesTheParameterAndMirrorsIt)
{
    ToggleButton toggle ("Osc1Sawtooth", ToggleButton::Sync, parameters());
    setPlainValue ("Osc1Sawtooth", 1, 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
    // Starting from 0, three clicks give on, off, on. The toggle state is compared after each one,
    // so a write that did not come back to the button would fail here.
    for (const auto expected : { 1.0f, 0.0f, 1.0f })
    {
        click (toggle);
        EXPECT_FLOAT_EQ (plainValue ("Osc1Sawtooth", 1), expected);
        EXPECT_EQ (toggle.getToggleState(), expected > 0.5f);
    }
    // The name carries the layer as a prefix, and the controller learn test below uses it as the
    // key of the learn target.
    EXPECT_EQ (toggle.getName(), "L1Osc1Sawtooth");
}

TEST_F (ToggleTest, SelectorIsOnWhileTheValueTruncatesToItsOnValue)
{
    // The last argument is the value this button stands for. With it the button works as one
    // choice out of several: it writes 2 and is on while the parameter is 2.
    ToggleButton selector ("LfoSawtooth", ToggleButton::Sync, parameters(), 2);
    auto* parameter = parameters().getParameter ("LfoSawtooth", 1);
    for (const auto& [value, on] : { std::pair { 2.0f, true }, std::pair { 1.0f, false }, std::pair { 0.0f, false } })
    {
        setPlainValue ("LfoSawtooth", 1, value);
        EXPECT_EQ (selector.getToggleState(), on) << value;
    }
    // The loop left the value at 0, so this click moves it from 0 to 2. The second click comes
    // while the button is on and must not switch it back.
    click (selector);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), 2.0f);
    click (selector);
    EXPECT_FLOAT_EQ (plainValue ("LfoSawtooth", 1), 2.0f) << "a selector always writes its value";
    juce::ignoreUnused (parameter);
}

TEST_F (ToggleTest, SelectorReadsFractionalValuesByTruncation)
{
    // An integer parameter only ever reports whole values, so the truncation is checked on a float one.
    ToggleButton selector ("DelayTimeR", ToggleButton::Sync, parameters(), 2);
    // 2.7 truncates to 2 and is on, while 1.9 truncates to 1 and is off, which rules out rounding.
    // 3.0 is off, which rules out a plain "at least 2" comparison.
    for (const auto& [value, on] : { std::pair { 2.7f, true }, std::pair { 1.9f, false }, std::pair { 2.0f, true }, std::pair { 3.0f, false } })
    {
        setPlainValue ("DelayTimeR", 0, value);
        EXPECT_EQ (selector.getToggleState(), on) << value;
    }
}

TEST_F (ToggleTest, PropertyTabsAreExclusiveWithoutNotifyingTheClickedOne)
{
    juce::ValueTree settings ("settings");
    // Both tabs watch the same property and differ only in the number they write, so selecting one
    // turns the other off through the shared tree.
    ToggleButton control (juce::Identifier ("tab"), ToggleButton::Control, settings, 0);
    ToggleButton arp (juce::Identifier ("tab"), ToggleButton::Arp, settings, 1);
    click (arp);
    EXPECT_EQ ((int) settings["tab"], 1);
    EXPECT_TRUE (arp.getToggleState());
    EXPECT_FALSE (control.getToggleState());
    click (arp);
    EXPECT_EQ ((int) settings["tab"], 1) << "a click on the active tab keeps it";
    EXPECT_TRUE (arp.getToggleState());
    click (control);
    EXPECT_EQ ((int) settings["tab"], 0);
    EXPECT_TRUE (control.getToggleState());
    EXPECT_FALSE (arp.getToggleState());
}

TEST_F (ToggleTest, PropertySwitchAlternates)
{
    juce::ValueTree settings ("settings");
    // Without an on value the property alternates between 1 and 0. It does not exist at first, and
    // a missing property reads as 0, so the first click writes 1.
    ToggleButton lock (juce::Identifier ("lockFx1"), ToggleButton::Lock, settings);
    for (const auto expected : { 1, 0, 1 })
    {
        click (lock);
        EXPECT_EQ ((int) settings["lockFx1"], expected);
    }
}

TEST_F (ToggleTest, OffsetEditingSetsBothLayersUnlessLocked)
{
    ToggleButton toggle ("Osc1Sawtooth", ToggleButton::Sync, parameters());
    setPlainValue ("Osc1Sawtooth", 1, 0.0f);
    setPlainValue ("Osc1Sawtooth", 2, 0.0f);
    // Offset editing is switched on here by the held Alt key, where other tests use the toggle.
    // One click then takes both layers from 0 to 1.
    parameters().getOffsetEditManager().setAltHeld (true);
    click (toggle);
    EXPECT_FLOAT_EQ (plainValue ("Osc1Sawtooth", 2), 1.0f);

    // The lock covers layer 2 only: the second click returns layer 1 to 0 and layer 2 keeps its 1.
    dynamic_cast<halvane::ProcessorParameterBase*> (parameters().getParameter ("Osc1Sawtooth", 2))->setLocked (true);
    click (toggle);
    EXPECT_FLOAT_EQ (plainValue ("Osc1Sawtooth", 1), 0.0f);
    EXPECT_FLOAT_EQ (plainValue ("Osc1Sawtooth", 2), 1.0f);
}

TEST_F (ToggleTest, LedTogglesTakeTheirLayerBLookExceptGlobalHold)
{
    writeToggleArchive();
    ToggleButton layered ("Osc1Sawtooth", ToggleButton::OneLedBlack, parameters());
    // Uses the same strip as the button above but must keep the layer A picture in both layers.
    // The sync button below stands for the types that have no layer B picture.
    ToggleButton hold ("GlobalHold", ToggleButton::OneLedBlack, parameters());
    ToggleButton plain ("Osc1Square", ToggleButton::Sync, parameters());
    EXPECT_EQ (layered.getWidth(), 10) << "one frame of the four-frame LED strip";
    EXPECT_EQ (layered.getHeight(), 8);

    selectLayer (2);
    EXPECT_EQ (layered.getCurrentImageName(), "buttons/one-led-black-b.png");
    EXPECT_EQ (hold.getCurrentImageName(), "buttons/one-led-black.png");
    EXPECT_EQ (plain.getCurrentImageName(), "buttons/sync.png");
    // The name alone would not prove that the layer B file was found, so the loaded strip is
    // checked too.
    EXPECT_TRUE (layered.getStrip().hasImage());
    selectLayer (1);
    EXPECT_EQ (layered.getCurrentImageName(), "buttons/one-led-black.png");
}

TEST_F (ToggleTest, LockOverlayShowsExactlyWhileItsPropertyIsOne)
{
    juce::ValueTree settings ("settings");
    std::vector<bool> told;
    // The callback records what it is told, so the order and number of notifications can be
    // checked at the end along with the visibility.
    components::LockOverlay overlay (juce::Identifier ("lockFx1"), settings, [&told] (bool locked) { told.push_back (locked); }, 4.0f);
    // The value 2 hides the overlay: it compares with exactly 1 and does not take every non-zero
    // value as locked.
    for (const auto& [value, shown] : { std::pair { juce::var (1), true }, std::pair { juce::var (2), false },
                                        std::pair { juce::var (1), true }, std::pair { juce::var (0), false } })
    {
        settings.setProperty ("lockFx1", value, nullptr);
        EXPECT_EQ (overlay.isVisible(), shown) << value.toString();
    }
    settings.setProperty ("lockFx1", 1, nullptr);
    settings.removeProperty ("lockFx1", nullptr);
    EXPECT_FALSE (overlay.isVisible()) << "a missing property reads 0";
    // One entry for each of the six changes: 1, 2, 1, 0, 1 and the removal. A call during
    // construction would add a seventh entry and fail.
    EXPECT_EQ (told, (std::vector<bool> { true, false, true, false, true, false }));
}

TEST_F (ToggleTest, LedIsLitWhileAnyFollowedParameterIsAboveHalf)
{
    components::Led led;
    led.setParameterIds (parameters(), { "Osc1Sawtooth", "Osc1Square" });
    setPlainValue ("Osc1Sawtooth", 1, 0.0f);
    setPlainValue ("Osc1Square", 1, 0.0f);
    EXPECT_FALSE (led.isLit());
    // One followed parameter above half is enough, as the other is still 0 here.
    setPlainValue ("Osc1Square", 1, 1.0f);
    EXPECT_TRUE (led.isLit());
    setPlainValue ("Osc1Square", 1, 0.0f);
    EXPECT_FALSE (led.isLit());
}

TEST_F (ToggleTest, LayerLedsShowEachLayerWhateverLayerIsEdited)
{
    juce::ValueTree settings ("settings");
    components::ToggleButtonWithLayerLeds arp (0, ToggleButton::Arp, settings, 1);
    // LED A follows layer 1 and LED B layer 2, so the values 0 and 1 must show as dark and lit.
    arp.bindLayerLeds (parameters(), "ArpEnable");
    setPlainValue ("ArpEnable", 1, 0.0f);
    setPlainValue ("ArpEnable", 2, 1.0f);
    EXPECT_FALSE (arp.ledA.isLit());
    EXPECT_TRUE (arp.ledB.isLit());
    // Unlike controls that follow the selected layer, the two LEDs must not swap or change here.
    selectLayer (2);
    EXPECT_FALSE (arp.ledA.isLit());
    EXPECT_TRUE (arp.ledB.isLit());
}

TEST_F (ToggleTest, ButtonOfAnInternalTriggerStepsOncePerRisingControllerEdge)
{
    // The header's "next patch" button, mapped to controller 20 as learn mode maps it.
    components::Button next ("NextPreset", components::Button::ArrowRight);
    next.bindToParameters (parameters());
    int clicks = 0;
    next.onClick = [&clicks] { ++clicks; };
    auto& manager = processor->getMidiCCManager();
    manager.setLearnEnabled (true);
    // The button's name is the key of the mapping, so the same name is used to learn and to look
    // it up. Learn mode must be on before the controller number is given, and the mapping has to
    // survive switching it off.
    manager.setLearnParameter (next.getName());
    manager.learnController (20);
    manager.setLearnEnabled (false);
    ASSERT_EQ (manager.getMappedController (next.getName()), 20);

    // A momentary pedal (127 then 0, twice) and a knob swept up, down and up again past the middle:
    // one step per rise past the middle, none for the values in between or on the way down.
    for (const auto value : { 127, 0, 127, 0, 10, 40, 70, 100, 127, 90, 30, 100 })
    {
        // Callbacks run after every value, so a fall is handled before the next rise. The four
        // rises are the two jumps from 0 to 127, the step from 40 to 70 and the one from 30 to
        // 100. The very first 127 counts as a rise too.
        manager.handleControllerMessage (1, 20, value);
        manager.runPendingCallbacks();
    }
    // The clicks arrive as posted messages.
    for (int i = 0; i < 200 && clicks < 4; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The loop above stops at the fourth click or after about two seconds. This extra wait gives a
    // surplus fifth click time to arrive, so the test also catches too many steps.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (clicks, 4);
}

TEST_F (ToggleTest, LearnTargetFollowsTheToggleToLayerB)
{
    ToggleButton toggle ("Osc1Sawtooth", ToggleButton::Sync, parameters());
    auto& manager = processor->getMidiCCManager();
    // The target is set under the layer 1 name. When the layer changes, the toggle renames itself
    // and must move the learn target along, or learning would map the layer no longer being
    // edited.
    manager.setLearnParameter ("L1Osc1Sawtooth");
    selectLayer (2);
    EXPECT_EQ (toggle.getName(), "L2Osc1Sawtooth");
    EXPECT_TRUE (manager.isLearnParameter ("L2Osc1Sawtooth"));
}

TEST_F (ToggleTest, LedCompositePutsTheLedInTheTopRightCorner)
{
    writeArchive ({ { "buttons/sample-and-hold.png", makeStrip (2, 40, 20) }, { "misc/led.png", makeStrip (2, 6, 6) } });
    juce::ValueTree settings ("settings");
    components::ToggleButtonWithLed composite (juce::Identifier ("lfoSh"), ToggleButton::SampleAndHold, settings);
    EXPECT_EQ (composite.getWidth(), 40);
    EXPECT_EQ (composite.getHeight(), 20);
    composite.resized();
    // Right aligned: 40 - 6 = 34. The top edge sits 3 pixels down.
    EXPECT_EQ (composite.led.getBounds(), juce::Rectangle<int> (34, 3, 6, 6));
    bool clicks = true, childClicks = true;
    // The LED covers part of the button, so it must let clicks pass to the button below it. The
    // second flag is only needed to make the call.
    composite.led.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST_F (ToggleTest, ButtonWithoutImageIsEmpty)
{
    components::Button button ("x", 12);
    // With no picture to take a size from, the button must shrink to nothing.
    EXPECT_EQ (button.getWidth(), 0);
    EXPECT_EQ (button.getHeight(), 0);
}
} // namespace
} // namespace osmira::testing

namespace osmira::testing
{
namespace
{
TEST_F (ToggleTest, FxSelectorGivesTheDropdownTheWholeWidthWithoutItsButton)
{
    writeArchive ({ { "buttons/menu.png", makeStrip (2, 20, 24) } });
    components::FxSelector selector ("FxSlot1", parameters());
    EXPECT_EQ (selector.getWidth(), 66 + 20);
    EXPECT_EQ (selector.getHeight(), 24);
    selector.resized();
    // The dropdown starts where the 20 pixel wide menu button ends and lies 2 pixels down.
    EXPECT_EQ (selector.dropdown.getBounds(), juce::Rectangle<int> (20, 2, 66, 24));
    selector.button.setVisible (false);
    // The layout is worked out in resized, so it is called again after hiding the button. The
    // dropdown then takes over the freed 20 pixels: 66 + 20 = 86.
    selector.resized();
    EXPECT_EQ (selector.dropdown.getBounds(), juce::Rectangle<int> (0, 2, 86, 24));
    EXPECT_EQ (selector.button.getName(), "FxSlot1FxSelector");
}
} // namespace
} // namespace osmira::testing

namespace osmira::testing
{
namespace
{
TEST_F (ToggleTest, DropButtonShowsOnWhileItsMenuIsOpen)
{
    writeArchive ({ { "buttons/qcomp.png", makeStrip (2, 30, 16) } });
    components::DropButton button ("FilterQComp", components::DropButton::QComp, parameters());
    EXPECT_EQ (button.getWidth(), 30);
    EXPECT_EQ (button.getHeight(), 16);
    EXPECT_FALSE (button.dropdown.isVisible());

    // The menu hook is called directly, so the test needs no real popup. The open flag and the
    // toggle state must change together both ways.
    button.dropdown.onMenuShown (true);
    EXPECT_TRUE (button.isMenuOpen());
    EXPECT_TRUE (button.getToggleState());
    button.dropdown.onMenuShown (false);
    EXPECT_FALSE (button.isMenuOpen());
    EXPECT_FALSE (button.getToggleState());
}
} // namespace
} // namespace osmira::testing
