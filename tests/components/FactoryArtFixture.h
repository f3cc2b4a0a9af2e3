#pragma once

#include "ComponentTestFixture.h"
#include "HV_Shared_Lib/midi/MidiKeyboardState.h"

#include <vector>

namespace osmira::testing
{
/** A processor over the resource archive the build draws, so widgets show (and hit-test) the real art. */
class FactoryArtFixture : public ComponentFixture
{
public:
    FactoryArtFixture()
    {
        const auto target = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
        target.getParentDirectory().createDirectory();
        juce::File (OSMIRA_FACTORY_ARCHIVE).copyFileTo (target);
        GuiResources::resetSharedSources();
    }
};

/** A keyboard state that records what it is asked to play. */
class RecordingKeyboardState : public halvane::MidiKeyboardState
{
public:
    struct Call
    {
        bool on;
        int channel, note;
        float velocity;
    };

    void noteOn (int channel, int note, float velocity) override
    {
        calls.push_back ({true, channel, note, velocity});
        MidiKeyboardState::noteOn (channel, note, velocity);
    }

    void noteOff (int channel, int note, float velocity) override
    {
        calls.push_back ({false, channel, note, velocity});
        MidiKeyboardState::noteOff (channel, note, velocity);
    }

    int count (bool on, int note) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.on == on && call.note == note ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
};
} // namespace osmira::testing
