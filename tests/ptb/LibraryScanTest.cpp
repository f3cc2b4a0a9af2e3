/*
 * Writes a folder of generated patches and checks what an MDL_Manager makes of it when it scans
 * them on a background job. The fixture creates the factory folder and points the manager at it.
 * The job helper then starts the scan and pumps the message loop until the completion callback has
 * run. One test checks the count and the stored library, and a disabled one prints timings.
 */
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace
{
using namespace osmira::testing;
using halvane::ptb::MDL_Manager;

/** Writes `count` distinct patches spread over `numCollections` collections and a few sub-folders. */
void generateLibrary (const juce::File& folder, int count, int parametersPerLayer, int numCollections)
{
    for (int i = 0; i < count; ++i)
    {
        // The index makes each name unique, so a duplicate reported by a scan would be false. With
        // 7 collections, patch 8 becomes "Collection 1/Patch 8.xml", since 8 % 7 = 1.
        const auto name = "Patch " + juce::String (i);
        const auto collection = "Collection " + juce::String (i % numCollections);
        const auto text = makePatch (name, collection, parametersPerLayer).createXml()->toString();
        const auto file = folder.getChildFile (collection).getChildFile (name + ".xml");
        file.getParentDirectory().createDirectory();
        writeWithoutSync (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

int readEnvironment (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    // Only an unset or empty variable gives the fallback. Text without a leading number counts as
    // 0.
    return text.isNotEmpty() ? text.getIntValue() : fallback;
}

/** Scans the folder on a job thread as the browser's refresh does; returns the seconds it took and
    sets `cpuSeconds` to the processor time the process spent meanwhile (independent of machine load). */
double rescanOnJob (MDL_Manager& manager, double& cpuSeconds)
{
    const auto cpuStart = std::clock();
    halvane::BackgroundJob job;
    juce::Array<juce::File> files;
    std::function<bool (juce::File)> noSkip;
    std::atomic<bool> done { false };
    const auto start = std::chrono::steady_clock::now();

    // Both lambdas refer to locals of this function, so it must not return before the completion
    // callback has set `done`.
    job.start ([&] (halvane::BackgroundJob& self) { manager.rescanFromPatchFiles (&self, files, noSkip); }, [&] { done = true; });

    // The message loop has to run while waiting, because the scan changes the live library on the
    // message thread. The short slices keep the overshoot in the measured time small.
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    cpuSeconds = double (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

double rescanOnJob (MDL_Manager& manager)
{
    double cpuSeconds = 0;
    return rescanOnJob (manager, cpuSeconds);
}

class LibraryScanTest : public ::testing::Test
{
protected:
    LibraryScanTest()
    {
        factory.createDirectory();
        directories = { factory, home.getFolder().getChildFile ("User Patches") };
        manager.setDirectories (&directories);
    }

    // The order of these members matters: the paths derive from `home`, and `directories` and
    // `undoManager` outlive the manager that was given their addresses or references.
    ScopedTestHome home;
    juce::File factory = home.getFolder().getChildFile ("Factory/Patches");
    juce::Array<juce::File> directories;
    juce::UndoManager undoManager;
    MDL_Manager manager { home.getFolder().getChildFile ("Data/PTB_md_lib.halvane"), undoManager, osmira::getInstrumentIdentity() };
};

TEST_F (LibraryScanTest, AGeneratedLibraryIsListedCompletelyWithoutFalseDuplicates)
{
    generateLibrary (factory, 400, 20, 7);
    rescanOnJob (manager);

    EXPECT_EQ (manager.getLibrary().getNumChildren(), 400);
    EXPECT_TRUE (manager.duplicateFiles.empty());
    EXPECT_TRUE (manager.invalidFiles.empty());

    juce::UndoManager otherUndo;
    // This manager gets no directories and runs no scan, so its 400 entries can only come from the
    // file the first one stored.
    MDL_Manager reloaded (manager.getLibraryFile(), otherUndo, osmira::getInstrumentIdentity());
    reloaded.loadLibrary();
    EXPECT_EQ (reloaded.getLibrary().getNumChildren(), 400);
}

/** Benchmark, not run by default (speed is not a test verdict). Run with
    --gtest_also_run_disabled_tests --gtest_filter='*Benchmark*'; OSMIRA_SCAN_PATCHES (5000) and
    OSMIRA_SCAN_PARAMETERS_PER_LAYER (600) choose the library. */
TEST_F (LibraryScanTest, DISABLED_ScanBenchmark)
{
    const auto count = readEnvironment ("OSMIRA_SCAN_PATCHES", 5000);
    const auto parametersPerLayer = readEnvironment ("OSMIRA_SCAN_PARAMETERS_PER_LAYER", 600);
    generateLibrary (factory, count, parametersPerLayer, 40);

    double cpu = 0, cpuAgain = 0;
    const auto seconds = rescanOnJob (manager, cpu);
    // No file is touched between the two scans, so this one times a library that is already
    // listed.
    const auto secondsAgain = rescanOnJob (manager, cpuAgain);

    const auto loadStart = std::chrono::steady_clock::now();
    manager.loadLibrary();
    const auto loadSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - loadStart).count();

    // Checked after loadLibrary(), so it covers the stored file as well as the scans.
    EXPECT_EQ (manager.getLibrary().getNumChildren(), count);
    std::cout << "scan of " << count << " patches (" << parametersPerLayer << " parameters per layer, "
              << factory.getChildFile ("Collection 0/Patch 0.xml").getSize() << " bytes each): " << seconds << " s (cpu "
              << cpu << " s), rescan of the unchanged library " << secondsAgain << " s (cpu " << cpuAgain
              << " s); library file load: " << loadSeconds << " s" << std::endl;
}

} // namespace
