/*
 * Works out which parameters the stored locks cover and sets or clears their lock flags to match.
 * A change of a lock property, a change of a slot's type, suspend() and resume() all end in
 * update(), which builds the wanted set afresh and compares it with the set applied last time. The
 * settings tree is only read, so the stored locks survive a suspension.
 */
#include "processor/ParameterLocks.h"

#include "parameters/Parameters.h"
#include "processor/InstanceSettings.h"

#include <algorithm>

namespace osmira
{
namespace
{
struct SlotLock
{
    const juce::Identifier& property;
    const char* slotType;
    const char* enableA;
    const char* enableB;
};

// Only the locks whose cover depends on a slot's type stand here; getCoveredParameters() handles
// the others by name.
const SlotLock slotLocks[] = {
    { InstanceSettings::lockFx1, "FxSlot1", "FxSlot1EnableA", "FxSlot1EnableB" },
    { InstanceSettings::lockFx2, "FxSlot2", "FxSlot2EnableA", "FxSlot2EnableB" },
};

const juce::Identifier* const allLocks[] = { &InstanceSettings::pitchBendLock, &InstanceSettings::lockFx1, &InstanceSettings::lockFx2,
                                             &InstanceSettings::lockFx3, &InstanceSettings::lockFx4 };
} // namespace

const juce::StringArray& ParameterLocks::getEffectParameterIds (int effectType)
{
    static const juce::StringArray none;
    // The effect type is the index, so the order of the rows matters. Row 0 is empty because type
    // 0 has no settings.
    static const juce::StringArray byType[] = {
        {},
        { "ChorusDpth", "ChorusMode", "ChorusRate", "ChorusMix" },
        { "PhaserDepth", "PhaserRate", "PhaserPoles", "PhaserCentre", "PhaserRes", "PhaserMix", "PhaserSync" },
        { "DistDrive", "DistType", "DistTone", "DistMix" },
        { "FilterFxCutoff", "FilterFxMode", "FilterFxResonance", "FilterFxKeyTrack" },
        { "TremoloDepth", "TremoloWaveform", "TremoloRate", "TremoloPhase", "TremoloSync" },
        { "CompressorAttack", "CompressorRelease", "CompressorRatio", "CompressorThreshold", "CompressorGain", "CompressorMix" },
    };
    // Types 0 to 6 have a row; -1 or 7 gives the empty list. Both are static, so the returned
    // reference stays good.
    return effectType >= 0 && effectType < (int) std::size (byType) ? byType[effectType] : none;
}

const juce::StringArray& ParameterLocks::getDelayParameterIds()
{
    static const juce::StringArray ids { "DelayTimeL", "DelayTimeR", "DelayModFreq", "DelayModDpth", "DelayHp",
                                         "DelayFb",    "DelayLevel", "DelaySync",    "DelayLink",    "DelayXfeed" };
    return ids;
}

const juce::StringArray& ParameterLocks::getReverbParameterIds()
{
    static const juce::StringArray ids { "ReverbPredelay", "ReverbSize",   "ReverbModFreq", "ReverbModDpth",
                                         "ReverbDecay",    "ReverbFilter", "ReverbLevel" };
    return ids;
}

ParameterLocks::ParameterLocks (Parameters& p, juce::ValueTree instanceSettings) : parameters (p), settings (std::move (instanceSettings))
{
    // JUCE ties a listener to this handle, not to the shared data, so the handle is kept as a
    // member for as long as changes must be heard.
    settings.addListener (this);
    slot1Follower.attachToParameter (parameters.getParameter ("FxSlot1"), [this] (float) { update(); });
    slot2Follower.attachToParameter (parameters.getParameter ("FxSlot2"), [this] (float) { update(); });
}

ParameterLocks::~ParameterLocks()
{
    // The followers' callbacks use this object, so they are cut off before its members go.
    slot1Follower.detach();
    slot2Follower.detach();
    settings.removeListener (this);
}

void ParameterLocks::suspend()
{
    suspended = true;
    update();
}

void ParameterLocks::resume()
{
    suspended = false;
    update();
}

void ParameterLocks::addTargets (std::vector<Target>& targets, const juce::StringArray& ids) const
{
    for (const auto& id : ids)
    {
        // A layered id stands for two copies, and both get locked.
        if (parameters.isLayeredParameter (id))
        {
            targets.emplace_back (id, 1);
            targets.emplace_back (id, 2);
        }
        else
        {
            targets.emplace_back (id, 0);
        }
    }
}

std::vector<ParameterLocks::Target> ParameterLocks::getCoveredParameters (const juce::Identifier& lockProperty) const
{
    std::vector<Target> targets;

    if (lockProperty == InstanceSettings::pitchBendLock)
        addTargets (targets, { "PitchBendLower", "PitchBendUpper" });
    else if (lockProperty == InstanceSettings::lockFx3)
        addTargets (targets, getDelayParameterIds());
    else if (lockProperty == InstanceSettings::lockFx4)
        addTargets (targets, getReverbParameterIds());

    for (const auto& slot : slotLocks)
        if (lockProperty == slot.property)
        {
            addTargets (targets, { slot.slotType, slot.enableA, slot.enableB });
            // The type is stored as a float and rounded to an index. With type 3 in slot 1 the
            // lock covers the slot's type, its two enables and the four "Dist" settings.
            addTargets (targets, getEffectParameterIds (juce::roundToInt (parameters.getParameterValue (slot.slotType))));
        }

    return targets;
}

void ParameterLocks::update()
{
    std::vector<Target> wanted;

    // While suspended the wanted set stays empty, so the first loop below releases everything.
    if (! suspended)
        for (const auto* property : allLocks)
            if ((bool) settings.getProperty (*property, false))
            {
                const auto covered = getCoveredParameters (*property);
                wanted.insert (wanted.end(), covered.begin(), covered.end());
            }

    // Two locked slots holding the same effect list its settings twice. Sorting brings the
    // duplicates together for removal and is also what the binary search needs.
    std::sort (wanted.begin(), wanted.end());
    wanted.erase (std::unique (wanted.begin(), wanted.end()), wanted.end());

    // Releases only what an earlier update locked and nothing wants now, such as the old effect's
    // settings after a slot changes its type.
    for (const auto& target : locked)
        if (! std::binary_search (wanted.begin(), wanted.end(), target))
            parameters.setParameterLocked (target.first, false, target.second);

    for (const auto& target : wanted)
        parameters.setParameterLocked (target.first, true, target.second);

    locked = std::move (wanted);
}

void ParameterLocks::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree's listener also hears changes in its children; only the settings' own properties are
    // locks.
    if (tree != settings)
        return;

    if (std::any_of (std::begin (allLocks), std::end (allLocks), [&] (const auto* lock) { return *lock == property; }))
        update();
}
} // namespace osmira
