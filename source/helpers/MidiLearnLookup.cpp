/*
 * Finds the plugin instance through the value tree state's processor reference; the dynamic_cast
 * yields null for another processor type.
 */
#include "helpers/MidiLearnLookup.h"

#include "parameters/Parameters.h"
#include "processor/PluginProcessor.h"

namespace osmira::helpers
{
halvane::MidiCCManager* getMidiCCManager (Parameters& parameters)
{
    if (auto* processor = dynamic_cast<PluginProcessor*> (&parameters.getValueTreeState().processor))
        return &processor->getMidiCCManager();
    return nullptr;
}
} // namespace osmira::helpers
