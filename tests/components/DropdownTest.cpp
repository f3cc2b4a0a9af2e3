/*
 * Checks a control that steps a parameter through its choices on a click and can also list them in
 * a popup menu. The parameter holds the state: a test sets it through the fixture, clicks or asks
 * for the next choice, and reads it back. Alt, learn mode and a disabled control must each leave
 * the value alone.
 */
#include "ComponentTestFixture.h"
#include "components/Dropdown.h"

namespace osmira::testing
{
namespace
{
using components::Dropdown;

class DropdownTest : public ComponentFixture
{
public:
    // Calls the mouse handlers directly, with the same position for press and release so that
    // nothing looks like a drag. The pump delivers what the click may have posted before the value
    // is read.
    void click (Dropdown& dropdown, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const auto event = test::makeMouseEvent (dropdown, { 3.0f, 3.0f }, modifiers);
        dropdown.mouseDown (event);
        dropdown.mouseUp (event);
        test::pumpMessagesFor (10);
    }
};

TEST_F (DropdownTest, ClickStepsToTheNextChoiceAndWrapsAfterTheLast)
{
    Dropdown mode ("LayerMode", Dropdown::ModeStrip, parameters());
    for (const auto& [from, to] : { std::pair { 0.0f, 1.0f }, std::pair { 3.0f, 4.0f }, std::pair { 4.0f, 0.0f } })
    {
        setPlainValue ("LayerMode", 0, from);
        click (mode);
        EXPECT_FLOAT_EQ (plainValue ("LayerMode", 0), to) << "from " << from;
    }
}

TEST_F (DropdownTest, AltClickChangesNothing)
{
    Dropdown mode ("LayerMode", Dropdown::ModeStrip, parameters());
    setPlainValue ("LayerMode", 0, 2.0f);
    // The argument replaces the default modifiers, so the left button has to be named again beside
    // alt.
    click (mode, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (plainValue ("LayerMode", 0), 2.0f);
}

TEST_F (DropdownTest, ClickInLearnModeMakesItTheTargetWithoutStepping)
{
    Dropdown mode ("LayerMode", Dropdown::ModeStrip, parameters());
    auto& manager = processor->getMidiCCManager();
    manager.setLearnEnabled (true);
    // Starts at 1 so that an unwanted step would show up as 2.
    setPlainValue ("LayerMode", 0, 1.0f);
    click (mode);
    EXPECT_FLOAT_EQ (plainValue ("LayerMode", 0), 1.0f);
    EXPECT_TRUE (manager.isLearnParameter ("LayerMode"));
    manager.setLearnEnabled (false);
}

TEST_F (DropdownTest, MenuListsTheParametersOwnTextsWithTheCurrentTickedAndDisabledGreyed)
{
    Dropdown mode ("LayerMode", Dropdown::TextWide, parameters());
    setPlainValue ("LayerMode", 0, 2.0f);
    // Holds choice indices, not menu ids: 4 greys the fifth entry, whose id is 5.
    mode.disabledItems = { 4 };
    int current = 0;
    auto menu = mode.buildPopupMenu (current);
    // Menu ids are the choice index plus one, since JUCE keeps 0 for a menu closed without a
    // choice. Value 2 is therefore id 3.
    EXPECT_EQ (current, 3);

    auto* parameter = parameters().getParameter ("LayerMode");
    juce::PopupMenu::MenuItemIterator items (menu);
    int index = 0;
    while (items.next())
    {
        const auto& item = items.getItem();
        EXPECT_EQ (item.itemID, index + 1);
        EXPECT_EQ (item.text, parameter->getText (parameter->convertTo0to1 ((float) index), 0)) << index;
        EXPECT_EQ (item.isTicked, index == 2);
        EXPECT_EQ (item.isEnabled, index != 4);
        ++index;
    }
    // Without this count an empty or short menu would pass, because the loop checks only the items
    // it meets.
    EXPECT_EQ (index, 5);
}

TEST_F (DropdownTest, ItemCountSpreadsTheChoicesOverTheRange)
{
    Dropdown dropdown ("Osc1PulseWidth", Dropdown::TextNarrow, parameters());
    EXPECT_EQ (dropdown.getWidth(), 50);
    // Five items over the range 0 to 1 lie 1 / (5 - 1) = 0.25 apart, so 0.5 is followed by 0.75,
    // and 1.0 wraps to 0. The dropdown is given no layer, and the results rely on it reading layer
    // 1.
    dropdown.useItemCount = true;
    dropdown.itemCount = 5;
    setPlainValue ("Osc1PulseWidth", 1, 0.5f);
    EXPECT_DOUBLE_EQ (dropdown.getNextChoiceValue(), 0.75);
    setPlainValue ("Osc1PulseWidth", 1, 1.0f);
    EXPECT_DOUBLE_EQ (dropdown.getNextChoiceValue(), 0.0);
}

TEST_F (DropdownTest, DisabledDropdownIgnoresClicks)
{
    Dropdown mode ("LayerMode", Dropdown::ModeStrip, parameters());
    setPlainValue ("LayerMode", 0, 0.0f);
    // The handlers are called directly, so the dropdown itself has to notice that it is disabled.
    mode.setEnabled (false);
    click (mode);
    EXPECT_FLOAT_EQ (plainValue ("LayerMode", 0), 0.0f);
}
} // namespace
} // namespace osmira::testing
