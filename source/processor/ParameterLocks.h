#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

namespace osmira
{
class Parameters;

/** Turns the stored locks of the instance settings ("pitchBendLock", "lockFx1" to "lockFx4") into the
    lock flags of the parameters they cover, for both layers, whether an editor is open or not. The
    effect-slot locks cover the slot's type and enables and the settings of the effect it holds now, so
    they move with the slot's type; Delay and Reverb cover their settings, never their enables.

    Message thread only. Changes of the slot types made on other threads arrive through posted updates. */
class ParameterLocks : private juce::ValueTree::Listener
{
public:
    /** One locked parameter: its id and the layer of its copy (0 for global ids). */
    using Target = std::pair<juce::String, int>;

    ParameterLocks (Parameters& parameters, juce::ValueTree instanceSettings);
    ~ParameterLocks() override;

    /** Lets go of every lock (a host restore loads its state exactly) until resume(). */
    void suspend();
    /** Applies the stored locks again. */
    void resume();

    /** The parameters a lock property covers now, whether or not it is on. */
    std::vector<Target> getCoveredParameters (const juce::Identifier& lockProperty) const;

    /** The settings of an effect type (1 Chorus ... 6 Compressor) in the order of its editor page;
        empty for None and unknown types. */
    static const juce::StringArray& getEffectParameterIds (int effectType);
    static const juce::StringArray& getDelayParameterIds();
    static const juce::StringArray& getReverbParameterIds();

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void update();
    void addTargets (std::vector<Target>& targets, const juce::StringArray& ids) const;

    Parameters& parameters;
    juce::ValueTree settings;
    std::vector<Target> locked;
    bool suspended = false;
    halvane::AsyncAudioParameterListener slot1Follower, slot2Follower;

    JUCE_DECLARE_NON_COPYABLE (ParameterLocks)
};
} // namespace osmira
