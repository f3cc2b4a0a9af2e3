// Drags between real windows: run on a private virtual display (run-with-display.sh).

#include "BrowserFixture.h"
#include "VirtualDisplay.h"

#include "HV_Shared_Lib/browser/PatchLibrary_Patch_ListRowComponent.h"
#include "HV_Shared_Lib/browser/ProgramChangeComponent_ListRowComponent.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"

using namespace osmira::testing;
using halvane::ptb::PTB_Props;

namespace
{
/** The editor's part in a drag: the container the rows find above them. */
struct DragWindow : public juce::Component, public juce::DragAndDropContainer
{
};

/** A window with the patch column and the slot list, driven by mouse events sent to its peer as the
    windowing system would send them. */
class ProgramChangeDragTest : public BrowserFixture
{
public:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";

        patchList = makePatchList();
        patchList->programChangeShown = true;
        slotList = std::make_unique<halvane::ptb::ProgramChange_List> (&alerts, *patchManager);
        window.addAndMakeVisible (*patchList);
        window.addAndMakeVisible (*slotList);
        patchList->setBounds (0, 0, 400, 600);
        slotList->setBounds (400, 0, 300, 600);
        fillPatchList (*patchList);
        slotList->updateContent();

        window.setBounds (50, 50, 700, 600);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing() && window.getPeer() != nullptr; }));
        pump (100);
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        slotList.reset();
        patchList.reset();
        window.removeFromDesktop();
    }

    juce::Point<float> centreOf (juce::Component* component)
    {
        return window.getLocalPoint (component, component->getLocalBounds().getCentre()).toFloat();
    }

    juce::Component* patchRow (const juce::String& name)
    {
        return patchList->getComponentForRowNumber (patchList->getListTree().indexOf (patchList->findRowByPath (pathOf (name))));
    }

    void send (juce::Point<float> position, juce::ModifierKeys modifiers)
    {
        // Keys held come from the framework's record of the keyboard, buttons from the event.
        juce::ModifierKeys::currentModifiers = modifiers.withoutMouseButtons();
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
        pump (10);
    }

    /** Presses on `from`, moves in steps to slot `slot` and releases. */
    void dragToSlot (juce::Component* from, int slot)
    {
        ASSERT_NE (from, nullptr);
        auto* target = slotList->getComponentForRowNumber (slot);
        ASSERT_NE (target, nullptr);
        const auto start = centreOf (from);
        const auto end = centreOf (target);
        const juce::ModifierKeys pressed (juce::ModifierKeys::leftButtonModifier);

        send (start, {});
        send (start, pressed);

        for (int step = 1; step <= 20; ++step)
            send (start + (end - start) * ((float)step / 20.0f), pressed);

        send (end, {});
        ASSERT_TRUE (pumpUntil ([this] { return !window.isDragAndDropActive(); }));
    }

    juce::String nameIn (int slot) { return slotList->getSlots().getChild (slot)[PTB_Props::assignedPatch].toString(); }

    DragWindow window;
    std::unique_ptr<halvane::ptb::PatchLibrary_PatchList> patchList;
    std::unique_ptr<halvane::ptb::ProgramChange_List> slotList;
};

class VirtualDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { prepareVirtualDisplay(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new VirtualDisplayEnvironment());
} // namespace

TEST_F (ProgramChangeDragTest, APatchDraggedOntoASlotFillsIt)
{
    dragToSlot (patchRow ("Lead"), 2);

    EXPECT_EQ (nameIn (2), "Lead");
    EXPECT_EQ (slotList->getSlots().getChild (2)[PTB_Props::path].toString(), pathOf ("Lead"));
    EXPECT_EQ (alerts.getNumAlerts(), 0);
}

TEST_F (ProgramChangeDragTest, MarkedPatchesFillConsecutiveSlotsAndASlotMoves)
{
    // Ctrl-clicks mark two rows; dragging one of them carries both.
    for (const auto* name : {"bass 2", "Keys"})
    {
        const auto at = centreOf (patchRow (name));
        send (at, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
        send (at, juce::ModifierKeys::ctrlModifier);
    }

    ASSERT_EQ (patchList->getNumMultiDragRows(), 2);
    dragToSlot (patchRow ("Keys"), 5);

    EXPECT_EQ (nameIn (5), "bass 2");
    EXPECT_EQ (nameIn (6), "Keys");
    EXPECT_EQ (patchList->getNumMultiDragRows(), 0);

    // The filled slot is dragged onto an empty one.
    dragToSlot (slotList->getComponentForRowNumber (6), 1);
    EXPECT_EQ (nameIn (1), "Keys");
    EXPECT_EQ (nameIn (6), "Empty");
}
