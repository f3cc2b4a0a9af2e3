/*
 * Checks which parameters each lock setting freezes, and what becomes of their values when a new
 * value, a patch or a whole host state arrives. Locks are switched by writing properties to the
 * instance settings, without creating a panel, and are read back through the parameters. For a
 * slot lock the covered set also depends on the effect type the slot holds.
 */
#include "PanelTestFixture.h"
#include "processor/ParameterLocks.h"

namespace osmira::testing
{
namespace
{
using LocksTest = PanelFixture;

// Pairs one lock property with parameters it must cover and neighbours it must leave free, such as
// the delay's layer enables under lockFx3.
struct LockCase
{
    const char* property;
    std::vector<const char*> lockedIds;
    std::vector<const char*> freeIds;
};

// The slots hold their defaults: slot 1 Chorus, slot 2 None.
const std::vector<LockCase> lockCases {
    { "pitchBendLock", { "PitchBendLower", "PitchBendUpper" }, { "ChorusDpth", "FxSlot1" } },
    { "lockFx1", { "FxSlot1", "FxSlot1EnableA", "FxSlot1EnableB", "ChorusDpth", "ChorusMode", "ChorusRate", "ChorusMix" }, { "FxSlot2", "PhaserDepth" } },
    { "lockFx2", { "FxSlot2", "FxSlot2EnableA", "FxSlot2EnableB" }, { "FxSlot1", "ChorusDpth" } },
    { "lockFx3", { "DelayTimeL", "DelayTimeR", "DelayModFreq", "DelayModDpth", "DelayHp", "DelayFb", "DelayLevel", "DelaySync", "DelayLink", "DelayXfeed" },
      { "FxDelayEnableA", "FxDelayEnableB" } },
    { "lockFx4", { "ReverbPredelay", "ReverbSize", "ReverbModFreq", "ReverbModDpth", "ReverbDecay", "ReverbFilter", "ReverbLevel" },
      { "FxReverbEnableA", "FxReverbEnableB" } },
};

TEST_F (LocksTest, EachStoredLockCoversItsParametersInBothLayersWithoutAnEditor)
{
    for (const auto& lockCase : lockCases)
    {
        settings().setProperty (lockCase.property, true);
        for (const auto* id : lockCase.lockedIds)
            for (const auto layer : { 1, 2 })
                EXPECT_TRUE (locked (id, layer)) << lockCase.property << " " << id << " layer " << layer;
        for (const auto* id : lockCase.freeIds)
            EXPECT_FALSE (locked (id)) << lockCase.property << " " << id;

        // The lock is released before the next case because one case's locked parameter can be
        // another's free one: FxSlot1 is locked by lockFx1 but must be free under lockFx2.
        settings().setProperty (lockCase.property, false);
        for (const auto* id : lockCase.lockedIds)
            for (const auto layer : { 1, 2 })
                EXPECT_FALSE (locked (id, layer)) << lockCase.property << " " << id << " stays locked";
    }
}

TEST_F (LocksTest, ASlotLockCoversTheEffectTheSlotHoldsAndFreezesTheSlotsType)
{
    // The first number is the type the slot is given, the second the type it must refuse while
    // locked. With { 2, 1 } the parameters of type 2 are locked and those of type 1 stay free.
    for (const auto& [type, other] : { std::pair { 2, 1 }, std::pair { 5, 2 }, std::pair { 6, 5 } })
    {
        // The previous round leaves the lock on, and a locked FxSlot1 would keep its old type
        // instead of taking the next one.
        settings().setProperty ("lockFx1", false);
        setPlain ("FxSlot1", (float) type);
        settings().setProperty ("lockFx1", true);

        for (const auto& id : ParameterLocks::getEffectParameterIds (type))
            EXPECT_TRUE (locked (id)) << id;
        for (const auto& id : ParameterLocks::getEffectParameterIds (other))
            EXPECT_FALSE (locked (id)) << id;
        EXPECT_TRUE (locked ("FxSlot1EnableB"));

        // A locked type keeps its value, so the lock stays on the same page.
        setPlain ("FxSlot1", (float) other);
        EXPECT_FLOAT_EQ (plain ("FxSlot1"), (float) type);
        EXPECT_TRUE (locked (ParameterLocks::getEffectParameterIds (type)[0]));
    }
}

TEST_F (LocksTest, PatchLoadsLeaveLockedValuesAloneInBothLayers)
{
    setPlain ("ChorusDpth", 0.2f);
    setPlain ("PitchBendLower", 2.0f, 1);
    setPlain ("PitchBendLower", 3.0f, 2);
    auto patch = patches().getState();

    // The new values differ from those in the patch, and from layer to layer, so a value taken
    // from the patch or from the wrong layer would show. They are written before the locks go on,
    // since a locked parameter keeps its value.
    setPlain ("ChorusDpth", 0.7f);
    setPlain ("PitchBendLower", 20.0f, 1);
    setPlain ("PitchBendLower", 21.0f, 2);
    settings().setProperty ("lockFx1", true);
    settings().setProperty ("pitchBendLock", true);
    patches().loadParameterData (patch);

    EXPECT_NEAR (plain ("ChorusDpth"), 0.7f, 1.0e-4f);
    EXPECT_FLOAT_EQ (plain ("PitchBendLower", 1), 20.0f);
    EXPECT_FLOAT_EQ (plain ("PitchBendLower", 2), 21.0f);
}

TEST_F (LocksTest, AHostRestoreLoadsExactlyAndThenAppliesTheRestoredLocks)
{
    PluginProcessor source;
    auto& sourceParameter = *source.getParameters().getParameter ("ChorusDpth");
    // setPlain() acts on the fixture's own processor, so the second one gets the same two writes
    // by hand: the parameter, then its tree value, without waiting for the framework's timer.
    sourceParameter.setValueNotifyingHost (0.3f);
    source.getParameters().getValueTreeState().getParameterAsValue ("ChorusDpth").setValue (0.3f);
    source.getInstanceSettings().setProperty ("lockFx1", true);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    setPlain ("ChorusDpth", 0.9f);
    // The target is locked at 0.9 before the restore. Unlike a patch load, the restore must write
    // through that lock and bring back 0.3, with the lock in force again afterwards.
    settings().setProperty ("lockFx1", true);
    processor->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_NEAR (plain ("ChorusDpth"), 0.3f, 1.0e-4f);
    EXPECT_TRUE (locked ("ChorusDpth"));
    EXPECT_TRUE (locked ("FxSlot1"));
}
} // namespace
} // namespace osmira::testing
