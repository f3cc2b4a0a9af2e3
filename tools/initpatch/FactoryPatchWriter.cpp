/*
 * Builds the factory patch files by driving the plug-in's own processor: the settings are applied
 * to its parameters and its patch manager saves the result. The folder is emptied of patch files
 * first, then the patches are written in table order. The first failure stops the run, leaving the
 * files already written in place and the rest absent.
 */
#include "FactoryPatchWriter.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "ParameterSetting.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
namespace ids = halvane::ptb::ids;

// Looks in the main parameter tree first and in the internal one only if the id is not there; null
// means neither knows it.
juce::RangedAudioParameter* findParameter (osmira::Parameters& parameters, const juce::String& id)
{
    if (auto* parameter = parameters.getValueTreeState().getParameter (id))
        return parameter;
    return parameters.getInternalValueTreeState().getParameter (id);
}

} // namespace

bool FactoryPatchWriter::writeAll (const std::vector<FactoryPatchTable::Patch>& patches, const juce::File& folder,
                                   juce::String& error)
{
    if (! folder.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }

    // A patch dropped from the table leaves no file behind.
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, halvane::ptb::PatchFile::wildcard))
    {
        if (! stale.deleteFile())
        {
            error = "cannot remove " + stale.getFullPathName();
            return false;
        }
    }

    for (const auto& patch : patches)
        if (! write (patch, folder, error))
            return false;

    return true;
}

bool FactoryPatchWriter::write (const FactoryPatchTable::Patch& patch, const juce::File& folder, juce::String& error)
{
    // A new processor for each patch, so that nothing set by the one before carries over and
    // parameters the table does not name stay at their defaults.
    PluginProcessor processor;

    if (! apply (processor, patch, error))
    {
        error = patch.name + ": " + error;
        return false;
    }

    if (! processor.getPatchManager().savePatch (createMetadata (patch), folder.getFullPathName(), false))
    {
        error = patch.name + ": cannot write it into " + folder.getFullPathName();
        return false;
    }

    return true;
}

// Works in two passes: the first sets each parameter in table order, the second checks that they
// all still hold what was set. The caller puts the patch's name in front of the error.
bool FactoryPatchWriter::apply (PluginProcessor& processor, const FactoryPatchTable::Patch& patch, juce::String& error)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> applied;

    for (const auto& [id, text] : patch.settings)
    {
        auto* parameter = findParameter (processor.getParameters(), id);
        if (parameter == nullptr)
        {
            error = "unknown parameter " + id;
            return false;
        }

        const auto value = ParameterSetting::toNormalised (*parameter, text, false, error);
        if (! value)
            return false;

        // Set at once rather than after all texts are read, because a later setting's text may be
        // read through this parameter's new value.
        parameter->setValueNotifyingHost (*value);
        applied.emplace_back (parameter, *value);
    }

    // A setting that a later one (or a link between parameters) changed again would not be in the file.
    for (const auto& [parameter, value] : applied)
    {
        // The small tolerance forgives float rounding. A parameter named twice with different
        // values fails here: set to 0.25 and then to 0.5, its first entry finds 0.5.
        if (std::abs (parameter->getValue() - value) > 1.0e-6f)
        {
            error = parameter->getParameterID() + " ends at \"" + parameter->getCurrentValueAsText() + "\", not at \"" +
                    parameter->getText (value, 1024) + "\" as the table sets it";
            return false;
        }
    }

    return true;
}

// Each tag becomes a property of its own, named by the id with its index appended. The table's
// limit of ten tags keeps that index to one digit, 0 to 9.
juce::ValueTree FactoryPatchWriter::createMetadata (const FactoryPatchTable::Patch& patch)
{
    // The save dialog's form: numbered tags, which the save joins into the file's tag lists.
    juce::ValueTree metadata ("IVT");
    metadata.setProperty (ids::name, patch.name, nullptr);
    metadata.setProperty (ids::author, author, nullptr);
    metadata.setProperty (ids::collection, collection, nullptr);
    metadata.setProperty (ids::notes, patch.notes, nullptr);
    metadata.setProperty (ids::category, patch.category, nullptr);

    for (int i = 0; i < patch.types.size(); ++i)
        metadata.setProperty (ids::types.toString() + juce::String (i), patch.types[i], nullptr);
    for (int i = 0; i < patch.timbres.size(); ++i)
        metadata.setProperty (ids::timbres.toString() + juce::String (i), patch.timbres[i], nullptr);

    return metadata;
}
