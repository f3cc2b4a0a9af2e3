#pragma once

#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "patches/PatchFormat.h"
#include "MessagePump.h"
#include "TestHome.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace osmira::testing
{
namespace ids = halvane::ptb::ids;

/** The id of a real layer parameter, one for each index up to 712: a modulatable parameter, then
    its LFO and envelope sub-parameters. A load names ids that name no parameter, so the fixtures'
    patches hold only real ones. */
inline juce::String layerParameterId (int index)
{
    static const char* const targets[] { "AmplifierAttack", "AmplifierDecay", "AmplifierRelease", "AmplifierSustain", "ControlsDetune",
                                         "ControlsGlide", "ControlsVintage", "FilterAttack", "FilterCutoff", "FilterDecay", "FilterEnvAmount",
                                         "FilterKeyboard", "FilterRelease", "FilterResonance", "FilterSustain", "LayerVolume", "LfoFrequency",
                                         "LfoInitialAmount", "LfoShRate", "MixerNoiseLevel", "MixerOsc1Level", "MixerOsc2Level", "Osc1Freq",
                                         "Osc1PulseWidth", "Osc2Fine", "Osc2Freq", "Osc2PulseWidth", "PanSpread", "PolyModOsc2Amount",
                                         "PolyModVolume", "WheelModSourceMix" };
    static const char* const suffixes[] { "", "XlfoAmnt", "XlfoInt", "XlfoNoi", "XlfoPhs", "XlfoPhsLck", "XlfoRate", "XlfoRtrg",
                                          "XlfoSh", "XlfoShp", "XlfoSync", "XadsrAmnt", "XadsrAtt", "XadsrAttCrv", "XadsrDec",
                                          "XadsrDecCrv", "XadsrDel", "XadsrLoop", "XadsrRel", "XadsrRelCrv", "XadsrSus", "XadsrSync",
                                          "XadsrVel" };
    constexpr int perTarget = (int) std::size (suffixes);
    return juce::String (targets[(index / perTarget) % (int) std::size (targets)]) + suffixes[index % perTarget];
}

/** A complete patch tree as the instrument writes it, with a parameter_data of realistic size
    (globals, internal parameters and two layers of parameters). */
inline juce::ValueTree makePatch (const juce::String& name, const juce::String& collection, int numParametersPerLayer = 8)
{
    auto patch = halvane::ptb::PatchFile::createPatchTree (getInstrumentIdentity());
    auto metadata = patch.getChildWithName (ids::metadata);
    metadata.setProperty (ids::name, name, nullptr);
    metadata.setProperty (ids::author, "Tester", nullptr);
    metadata.setProperty (ids::collection, collection, nullptr);
    metadata.setProperty (ids::category, "Pad", nullptr);
    metadata.setProperty (ids::types, "Bass,Lead,", nullptr);
    metadata.setProperty (ids::timbres, "Warm,", nullptr);

    auto parameters = patch.getChildWithName (ids::parameterData);
    parameters.appendChild (juce::ValueTree ("PARAM", { { "id", "MasterVolume" }, { "value", "0.7" } }), nullptr);
    parameters.appendChild (juce::ValueTree ("internal_parameters"), nullptr);

    for (int layer = 1; layer <= 2; ++layer)
    {
        juce::ValueTree layerTree ("parameter_layer", { { "id", layer } });

        for (int i = 0; i < numParametersPerLayer; ++i)
            layerTree.appendChild (juce::ValueTree ("PARAM", { { "id", layerParameterId (i) }, { "value", juce::String (i * 0.01) } }), nullptr);

        parameters.appendChild (layerTree, nullptr);
    }

    return patch;
}

inline juce::File writePatch (const juce::File& folder, const juce::String& fileName, const juce::ValueTree& patch)
{
    const auto file = folder.getChildFile (fileName + ".xml");
    halvane::ptb::PatchFile::write (patch, file);
    return file;
}

inline juce::File writePatch (const juce::File& folder, const juce::String& name, const juce::String& collection)
{
    return writePatch (folder, name, makePatch (name, collection));
}

/** Saves the current sound as a patch into `folder` the way an install puts factory patches there:
    saved among the user's patches, then moved (the instrument itself never saves into a factory
    folder). Returns the file, or none when the save failed. */
inline juce::File saveIntoFactoryFolder (halvane::ptb::PatchManager& manager, const juce::ValueTree& metadata, bool keepAlpha,
                                         const juce::File& folder)
{
    const auto user = manager.getFolders().user;
    const auto name = metadata[ids::name].toString();

    if (! user.createDirectory() || ! folder.createDirectory() || ! manager.savePatch (metadata, user.getFullPathName(), keepAlpha))
        return {};

    const auto target = folder.getChildFile (name + ".xml");
    return user.getChildFile (name + ".xml").moveFileTo (target) ? target : juce::File();
}

/** Writes test input without the disk sync of juce::FileOutputStream, which would make fuzz runs slow. */
inline void writeWithoutSync (const juce::File& file, const void* data, size_t size)
{
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data), std::streamsize (size));
}

/** Runs a library update on a job thread, as the patch manager does, asks the job to end once the
    library was updated `steps` times (never when 0), waits for it and keeps what it listed, as a
    quit does. */
inline halvane::ptb::MDL_Manager::Update updateAndQuitAfter (halvane::ptb::MDL_Manager& library, int steps)
{
    struct QuitAfterSteps : halvane::ptb::MDL_Manager::Listener
    {
        void libraryUpdated() override
        {
            if (--stepsLeft == 0)
                job.signalThreadShouldExit();
        }

        halvane::BackgroundJob job;
        int stepsLeft = 0;
    } quit;

    quit.stepsLeft = steps;
    library.addListener (&quit);

    halvane::ptb::MDL_Manager::Update update;
    std::atomic<bool> done { false };
    quit.job.start ([&] (halvane::BackgroundJob& self) { update = library.updateFromPatchFolders (&self); }, [&] { done = true; });
    pumpMessagesUntil ([&] { return done.load(); });
    quit.job.stop (-1);
    library.keepInterruptedListing();
    library.removeListener (&quit);
    return update;
}

/** Points HOME at another folder for the lifetime of the object, with XDG_DATA_HOME at its default
    below it (where the trash lives). */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& folder)
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          previousDataHome (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);

        if (previousDataHome.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
    }

private:
    juce::String previous, previousDataHome;
};

/** A library manager over a private home with a factory and a user patch folder, set up as the
    patch manager sets its own (the factory folder read-only to it). */
struct LibraryInHome
{
    LibraryInHome()
    {
        factory.createDirectory();
        user.createDirectory();
        directories = { factory, user };
        library.setDirectories (&directories);
        library.setFactoryFolders (halvane::ptb::FactoryFolders (juce::Array<juce::File> { factory }));
    }

    void rescan()
    {
        std::function<bool (juce::File)> noSkip;
        library.rescanFromPatchFiles (nullptr, scanned, noSkip);
    }

    ScopedTestHome home;
    juce::File factory = home.getFolder().getChildFile ("Factory/Patches");
    juce::File user = home.getFolder().getChildFile ("User Patches");
    juce::Array<juce::File> directories, scanned;
    juce::UndoManager undoManager;
    halvane::ptb::MDL_Manager library { home.getFolder().getChildFile ("Data/PTB_md_lib.halvane"), undoManager, getInstrumentIdentity() };
};

} // namespace osmira::testing
