#pragma once

#include "HV_Shared_Lib/utils/SafeXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace osmira
{
class Parameters;

/** Reads the host state: the framework's binary XML block (magic 0x21324356, a 32-bit length, the
    XML text of the "state" tree and a zero byte).

    An intact block is parsed strictly. A damaged one (a byte flipped, lost or inserted by a host, a
    disk or a network) is recovered element by element where its structure survives, and nothing in
    it is taken on trust: a parameter is kept only when its id names a parameter where it stands
    (global, internal or in layer 1 or 2) and its value is a finite number in full within the
    parameter's range; settings, tempo and metadata keep only the attributes that were intact. A block
    whose magic number and opening tag are both gone is not taken for a state at all; one of 1 to 8
    bytes, shorter than the block's header, is damaged beyond reading. A text that declares entities
    or an external DTD is refused whole, neither parsed nor salvaged: the instrument never writes
    one, and no damage to a byte makes one, so it can only be hostile. Characters XML does not allow
    are read as U+FFFD and counted.

    Any thread except audio; it reads the parameters' ids and ranges, which never change. */
class HostStateReader
{
public:
    struct Result
    {
        juce::ValueTree state;            // a "state" tree; invalid when the block held nothing usable
        bool damaged = false;             // the block was not intact: what `state` holds was recovered
        juce::StringArray lostParameters; // damaged only: names of the parameters the state does not hold
        juce::StringArray lostParts;      // damaged only: "the patch name and path", "the settings", "the tempo"
        int replacedCharacters = 0;       // characters XML does not allow, read as U+FFFD
        bool declaresEntities = false;    // refused whole: its text declares entities or an external DTD
    };

    explicit HostStateReader (Parameters& parameters);

    Result read (const void* data, size_t numBytes) const;

    /** The names of the parameters that `state` holds no usable value for, in the parameters' order. */
    juce::StringArray findMissingParameters (const juce::ValueTree& state) const;

private:
    juce::ValueTree rebuild (const halvane::SafeXml::Element& salvaged) const;
    bool isUsable (const juce::String& id, int layer, bool internal, const juce::String& value) const;
    juce::RangedAudioParameter* find (const juce::String& id, int layer, bool internal) const;

    Parameters& parameters;
};
} // namespace osmira
