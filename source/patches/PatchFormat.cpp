#include "patches/PatchFormat.h"

namespace osmira
{
const halvane::ptb::InstrumentIdentity& getInstrumentIdentity()
{
    static const halvane::ptb::InstrumentIdentity identity { "Osmira", "1.0" };
    return identity;
}

juce::String getCollectionFileExtension() { return ".hvosCol"; }
} // namespace osmira
