/*
 * Tests a single effect slot: which page it shows, which parameters the page's controls are bound
 * to, where they sit, and how the slot behaves next to the other one. Changes run both ways, from
 * the type parameter to the shown page and from the dropdown to the parameter. A user's pick may
 * not repeat the other slot's effect, while a patch load may. Tests start with Chorus in slot 1
 * and nothing in slot 2, set before a slot is built.
 */
#include "PanelTestFixture.h"
#include "panels/FxSlotPanel.h"
#include "processor/ParameterLocks.h"

namespace osmira::testing
{
namespace
{
using components::Dropdown;
using components::Labeled;
using components::Slider;
using components::ToggleButton;
using panels::FxPage;
using panels::FxSlotPanel;

class FxSlotTest : public PanelFixture
{
public:
    FxSlotTest()
    {
        setPlain ("FxSlot1", 1.0f);
        setPlain ("FxSlot2", 0.0f);
    }

    std::unique_ptr<FxSlotPanel> makeSlot (int number)
    {
        const auto n = juce::String (number);
        auto panel = std::make_unique<FxSlotPanel> (parameters(), settings(), juce::Identifier ("lockFx" + n), "FxSlot" + n + "EnableA",
                                                    "FxSlot" + n + "EnableB", "FxSlot" + n);
        // Moving a component triggers no resized(), so the layout is run by hand.
        panel->setTopLeftPosition (0, 0);
        panel->resized();
        return panel;
    }

    // Item ids are the type plus one, since JUCE reserves id 0 for no choice: Chorus, type 1, is
    // item 2. The menu is built anew on each call and so reflects the present state. A type with
    // no item fails the test outright, so EXPECT_FALSE cannot mistake it for a greyed-out one.
    static bool isMenuItemEnabled (Dropdown& dropdown, int type)
    {
        int current = 0;
        const auto menu = dropdown.buildPopupMenu (current);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == type + 1)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no item for type " << type;
        return false;
    }
};

// Transcribed from the design of the pages: caption ("" for a switch), parameter, anchor.
struct ExpectedControl
{
    const char* caption;
    const char* id;
    // For a captioned control, x is the left edge before half of the extra width is taken off. An
    // x of -1 marks a switch placed from its neighbours instead.
    int x, y;
};

// The outer index is the effect type. Inner order must match getControls(), and PhaserSync must
// directly follow RES and MIX, because its expected place is worked out from the two entries
// before it.
const std::vector<std::vector<ExpectedControl>> expectedPages {
    {},
    { { "DEPTH", "ChorusDpth", 39, 64 }, { "MODE", "ChorusMode", 159, 64 }, { "RATE", "ChorusRate", 39, 160 }, { "MIX", "ChorusMix", 159, 160 } },
    { { "DEPTH", "PhaserDepth", 19, 64 }, { "RATE", "PhaserRate", 99, 64 }, { "POLES", "PhaserPoles", 179, 64 }, { "CENTRE", "PhaserCentre", 19, 160 },
      { "RES", "PhaserRes", 99, 160 }, { "MIX", "PhaserMix", 179, 160 }, { "", "PhaserSync", -1, 146 } },
    { { "DRIVE", "DistDrive", 39, 64 }, { "TYPE", "DistType", 159, 64 }, { "TONE", "DistTone", 39, 160 }, { "MIX", "DistMix", 159, 160 } },
    { { "CUT", "FilterFxCutoff", 39, 64 }, { "MODE", "FilterFxMode", 159, 64 }, { "RESO", "FilterFxResonance", 39, 160 }, { "KB", "FilterFxKeyTrack", 159, 160 } },
    { { "DEPTH", "TremoloDepth", 39, 64 }, { "WAVE", "TremoloWaveform", 159, 64 }, { "RATE", "TremoloRate", 39, 160 }, { "PHASE", "TremoloPhase", 159, 160 },
      { "", "TremoloSync", 112, 134 } },
    { { "ATT", "CompressorAttack", 19, 64 }, { "REL", "CompressorRelease", 99, 64 }, { "RATIO", "CompressorRatio", 179, 64 },
      { "THRES", "CompressorThreshold", 19, 160 }, { "GAIN", "CompressorGain", 99, 160 }, { "MIX", "CompressorMix", 179, 160 } },
};

TEST_F (FxSlotTest, EachPageShowsItsCaptionsParametersAndAnchors)
{
    auto slot = makeSlot (1);
    for (int type = 0; type < FxSlotPanel::numEffectTypes; ++type)
    {
        auto& page = slot->getPage (type);
        slot->showEffect (type);
        const auto& expected = expectedPages[(size_t) type];
        // Stops the test on a mismatch, because the loop below indexes getControls() by the
        // expected count.
        ASSERT_EQ (page.getControls().size(), expected.size()) << type;
        EXPECT_EQ (page.getBounds(), slot->getLocalBounds());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& want = expected[i];
            auto* control = page.getControls()[i].get();
            const auto where = juce::String (type) + " " + want.id;
            if (auto* knob = dynamic_cast<Labeled<Slider>*> (control))
            {
                EXPECT_EQ (knob->getCaption().getText(), want.caption) << where;
                EXPECT_EQ (knob->getControl().getParameterID(), want.id) << where;
                EXPECT_EQ (knob->getControl().getType(), Slider::VectorKnob) << where;
                // The labelled component is wider than its knob, and half of the extra goes to the
                // left: with an anchor of 39 and an extra width of 11, 11 / 2 gives 5 and the left
                // edge is 34.
                EXPECT_EQ (knob->getPosition(), juce::Point<int> (want.x - knob->getExtraWidth() / 2, want.y)) << where;
            }
            else if (auto* dropdown = dynamic_cast<Labeled<Dropdown>*> (control))
            {
                EXPECT_EQ (dropdown->getCaption().getText(), want.caption) << where;
                EXPECT_EQ (dropdown->getControl().getParameterID(), want.id) << where;
                EXPECT_EQ (dropdown->getPosition(), juce::Point<int> (want.x - dropdown->getExtraWidth() / 2, want.y)) << where;
            }
            else if (auto* toggle = dynamic_cast<ToggleButton*> (control))
            {
                EXPECT_STREQ (want.caption, "") << where;
                EXPECT_EQ (toggle->getParameterID(), want.id) << where;
                EXPECT_EQ (toggle->getCurrentImageName(), "buttons/sync-square.png") << where;
                if (want.x >= 0)
                {
                    EXPECT_EQ (toggle->getPosition(), juce::Point<int> (want.x, want.y)) << where;
                }
                else
                {
                    // Centred on the midpoint of the RES and MIX centres, top edge at 146.
                    const auto centre = [] (juce::Component* c) { return c->getX() + c->getWidth() / 2; };
                    // PhaserSync is entry 6, so these are RES (4) and MIX (5). Anchored at 99 and
                    // 179 with equal widths, they put the midpoint at 139 plus half a control's
                    // width.
                    const auto midpoint = (centre (page.getControls()[i - 2].get()) + centre (page.getControls()[i - 1].get())) / 2;
                    EXPECT_EQ (toggle->getX() + toggle->getWidth() / 2, midpoint) << where;
                    EXPECT_EQ (toggle->getY(), 146) << where;
                }
            }
            else
            {
                ADD_FAILURE() << "unknown control " << where;
            }
        }
        // A slot lock covers exactly the shown page's parameters.
        EXPECT_EQ (page.getParameterIds(), ParameterLocks::getEffectParameterIds (type)) << type;
    }
}

TEST_F (FxSlotTest, TheSlotTypeChoosesThePageAndUnknownTypesKeepIt)
{
    auto slot = makeSlot (1);
    // The slot starts at 1, so each write is a real change. Ending on 1 gives the unknown types
    // below a page other than None to keep.
    for (const auto type : { 0, 2, 3, 4, 5, 6, 1 })
    {
        setPlain ("FxSlot1", (float) type);
        EXPECT_EQ (slot->getShownPage().getEffectType(), type);
        EXPECT_TRUE (slot->getShownPage().isVisible());
    }
    slot->showEffect (7);
    EXPECT_EQ (slot->getShownPage().getEffectType(), 1);
    slot->showEffect (-1);
    EXPECT_EQ (slot->getShownPage().getEffectType(), 1);
}

TEST_F (FxSlotTest, ASlotSetToTheOtherSlotsEffectGoesBackToNoneAndTheEffectInUseIsGreyedOut)
{
    auto slot1 = makeSlot (1);
    auto slot2 = makeSlot (2);
    EXPECT_FALSE (isMenuItemEnabled (slot2->selector.dropdown, 1)) << "Chorus is in slot 1";
    EXPECT_TRUE (isMenuItemEnabled (slot1->selector.dropdown, 1));

    // The user picks Chorus in slot 2.
    slot2->selector.dropdown.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("FxSlot2"), 0.0f);
    for (int type = 0; type < FxSlotPanel::numEffectTypes; ++type)
        EXPECT_TRUE (isMenuItemEnabled (slot1->selector.dropdown, type)) << "slot 2 is None: " << type;

    slot2->selector.dropdown.setValue (3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("FxSlot2"), 3.0f);
    EXPECT_FALSE (isMenuItemEnabled (slot1->selector.dropdown, 3));
    EXPECT_TRUE (isMenuItemEnabled (slot1->selector.dropdown, 2));
}

TEST_F (FxSlotTest, PatchesLoadTheirSlotsExactlyAsSavedWithTheSlotsShown)
{
    // (slot 1, slot 2) as saved, loaded over Chorus / Phaser.
    for (const auto& [saved1, saved2] : { std::pair { 2, 1 }, std::pair { 3, 3 }, std::pair { 0, 1 } })
    {
        // The pairs meet the duplicate rule in different ways: 3/3 is a duplicate itself, and 2/1
        // swaps the current 1/2, so applying one slot at a time passes through 2/2 or 1/1.
        setPlain ("FxSlot1", (float) saved1);
        setPlain ("FxSlot2", 0.0f);
        setPlain ("FxSlot2", (float) saved2);
        // Captured while no slot panel of this pass exists, so none can react to a saved
        // duplicate.
        auto patch = patches().getState();
        // Slot 1 is emptied first so that setting slot 2 to 2 makes no duplicate, as it would
        // after saving 2/1.
        setPlain ("FxSlot1", 0.0f);
        setPlain ("FxSlot2", 2.0f);
        setPlain ("FxSlot1", 1.0f);

        auto slot1 = makeSlot (1);
        auto slot2 = makeSlot (2);
        patches().loadParameterData (patch);
        EXPECT_FLOAT_EQ (plain ("FxSlot1"), (float) saved1) << saved1 << "/" << saved2;
        EXPECT_FLOAT_EQ (plain ("FxSlot2"), (float) saved2) << saved1 << "/" << saved2;
        EXPECT_EQ (slot1->getShownPage().getEffectType(), saved1);
        EXPECT_EQ (slot2->getShownPage().getEffectType(), saved2);
    }
}

TEST_F (FxSlotTest, APanelBuiltWithAStoredLockShowsItAndTheLockFollowsTheType)
{
    // Stored before the slot is built, so the slot has to read the lock itself, without a change
    // to announce it.
    settings().setProperty ("lockFx1", true);
    auto slot = makeSlot (1);
    EXPECT_TRUE (slot->lockToggle.getToggleState());
    EXPECT_TRUE (slot->lockOverlay.isVisible());
    for (const auto* id : { "FxSlot1", "FxSlot1EnableA", "FxSlot1EnableB", "ChorusDpth", "ChorusMix" })
        EXPECT_TRUE (locked (id)) << id;

    // A host's attempt to change the locked type changes neither the type nor the page.
    setPlain ("FxSlot1", 5.0f);
    EXPECT_FLOAT_EQ (plain ("FxSlot1"), 1.0f);
    EXPECT_EQ (slot->getShownPage().getEffectType(), 1);
    // Had the type moved to 5, the lock would have followed it to these parameters.
    for (const auto& id : ParameterLocks::getEffectParameterIds (5))
        EXPECT_FALSE (locked (id)) << id;

    // Clicking the lock toggle switches the stored lock.
    test::pumpMessagesFor (1);
    // triggerClick() only posts the click to the message queue, so messages are pumped until the
    // stored lock reads false.
    slot->lockToggle.triggerClick();
    test::pumpMessagesUntil ([&] { return ! (bool) settings().getProperty ("lockFx1"); });
    EXPECT_FALSE (slot->lockOverlay.isVisible());
    EXPECT_FALSE (locked ("FxSlot1"));
}
} // namespace
} // namespace osmira::testing
