// Benchmarks of the patch library's listing on a fresh start, not run by default (speed is not a
// test verdict): the factory collection beside a large generated user library, listed in the
// background while the browser's library view is open.

#include "BrowserFixture.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <sys/resource.h>

#include <cstdlib>
#include <iomanip>
#include <iostream>

using namespace osmira::testing;

namespace
{
int readCount (const char* variable, int fallback)
{
    const auto* text = std::getenv (variable);
    return text != nullptr ? juce::jmax (0, juce::String (text).getIntValue()) : fallback;
}

double milliseconds() { return juce::Time::getMillisecondCounterHiRes(); }

/** Processor seconds (user and system) the process has spent so far. */
double cpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return double (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1.0e6;
}

/** A line of /proc/self/status in megabytes ("VmHWM", the peak resident size; "VmRSS"). */
double statusMegabytes (const juce::String& key)
{
    const auto lines = juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (key + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;

    return 0.0;
}

/** Starts a new peak for VmHWM (Linux 4.0 and later). */
void resetPeakMemory()
{
    juce::File ("/proc/self/clear_refs").replaceWithText ("5");
}

/** Copies the factory collection the build installs into the test home's factory folder. */
juce::Array<juce::File> installFactoryCollection()
{
    const auto factory = osmira::getDataFolders().getFactoryFolder().getChildFile ("Patches");
    factory.createDirectory();
    juce::File (OSMIRA_FACTORY_COLLECTION).copyDirectoryTo (factory.getChildFile ("Factory"));
    return factory.getChildFile ("Factory").findChildFiles (juce::File::findFiles, false, "*.xml");
}

/** Writes `count` user patches of the collection "User" into `folder`: the factory patches saved
    again in turn under new names, in the instrument's patch format, so that their size and shape
    are a real library's. A file already there is kept, so that a folder outside the test home
    (OSMIRA_PATCH_FOLDER) serves later runs without being written again. */
void generateUserPatches (const juce::Array<juce::File>& factoryFiles, const juce::File& folder, int count)
{
    folder.createDirectory();
    std::vector<std::unique_ptr<juce::XmlElement>> models;

    for (const auto& file : factoryFiles)
        if (auto xml = halvane::ptb::PatchFile::readXml (file); xml != nullptr && xml->getChildByName ("metadata") != nullptr)
            models.push_back (std::move (xml));

    ASSERT_FALSE (models.empty());

    for (int i = 0; i < count; ++i)
    {
        const auto name = "User " + juce::String (i).paddedLeft ('0', 5);
        const auto file = folder.getChildFile (name + halvane::ptb::PatchFile::extension);

        if (file.existsAsFile())
            continue;

        auto& model = *models[(size_t) i % models.size()];
        auto* metadata = model.getChildByName ("metadata");
        metadata->setAttribute ("name", name);
        metadata->setAttribute ("collection", "User");
        metadata->removeAttribute ("alpha");

        juce::MemoryOutputStream text;
        model.writeTo (text, juce::XmlElement::TextFormat()); // as PatchFile::write, without a disk sync per file
        writeWithoutSync (file, text.getData(), text.getDataSize());
    }
}

/** One instrument with its library view open, as the browser shows it. */
struct OpenInstrument
{
    OpenInstrument()
    {
        processor->getPatchManager().getLibrary()->addListener (&steps);
        view.setBrowserLookAndFeel (&lookAndFeel);
        view.propagateToChildren (view);
        parent.setBounds (0, 0, 1200, 600);
        view.setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (view);
    }

    ~OpenInstrument() { processor->getPatchManager().getLibrary()->removeListener (&steps); }

    /** Counts the steps in which the listing changed the library (each makes the view follow). */
    struct StepCounter : halvane::ptb::MDL_Manager::Listener
    {
        void libraryUpdated() override { ++count; }
        int count = 0;
    };

    bool lists (const juce::String& collection) { return BrowserFixture::rowTexts (view.collectionList).contains (collection); }
    int numListed() { return processor->getPatchManager().getLibrary()->getLibrary().getNumChildren(); }
    bool isListing() { return processor->getPatchManager().isUpdatingLibrary(); }

    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    int numStored = numListed(); // what the stored library gave before the folders are looked at
    double processorBuilt = milliseconds();
    halvane::ptb::LookAndFeel lookAndFeel;
    std::shared_ptr<juce::ValueTree> viewState = std::make_shared<juce::ValueTree> (halvane::ptb::GUIProperties::createDefaults());
    juce::Component parent;
    halvane::gui::AlertManager alerts { &parent };
    halvane::ptb::PatchLibrary view { processor->getPatchManager(), viewState, &alerts };
    StepCounter steps;
};
} // namespace

/** Run with --gtest_also_run_disabled_tests --gtest_filter='*FactoryListedFirst*'; OSMIRA_USER_PATCHES
    (5000) chooses how many user patches are generated. On a fresh start (no library file) it opens
    the library view at once and prints how long until the Factory collection is listed, what the
    listing sign says meanwhile, and how long until every patch is listed. */
TEST (PatchLibraryListing, DISABLED_FactoryListedFirstBenchmark)
{
    ScopedTestHome home;
    const auto count = readCount ("OSMIRA_USER_PATCHES", 5000);
    const auto factoryFiles = installFactoryCollection();
    ASSERT_FALSE (factoryFiles.isEmpty());
    generateUserPatches (factoryFiles, osmira::getDataFolders().getUserPatchFolder().getChildFile ("Generated"), count);

    const auto start = milliseconds();
    OpenInstrument instrument;
    const auto opened = milliseconds();

    // OSMIRA_BROWSER_SNAPSHOTS names a folder for pictures of the view with the sign (for looking at).
    const auto* snapshots = std::getenv ("OSMIRA_BROWSER_SNAPSHOTS");
    auto& view = instrument.view;
    juce::String signWhileListing;
    const auto watch = [&]
    {
        if (! view.listingSign.isVisible())
            return;

        if (signWhileListing.isEmpty() && snapshots != nullptr)
            for (const auto scale : { 0.5f, 1.0f })
            {
                juce::FileOutputStream out (juce::File (snapshots).getChildFile ("listing-sign-" + juce::String (scale) + ".png"));
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (view.createComponentSnapshot (view.getLocalBounds(), true, scale), out);
            }

        signWhileListing = view.listingSign.getText();
    };

    ASSERT_TRUE (pumpUntil ([&] { watch(); return instrument.lists ("Factory"); }, 600000));
    const auto factoryListed = milliseconds();
    ASSERT_TRUE (pumpUntil ([&] { watch(); return ! instrument.isListing(); }, 600000));
    const auto allListed = milliseconds();
    pump (2 * 1000 / halvane::ptb::LibraryListingSign::pollsPerSecond);

    EXPECT_TRUE (instrument.lists ("User"));
    EXPECT_FALSE (view.listingSign.isVisible());
    std::cout << factoryFiles.size() << " factory and " << count << " user patches, fresh start: processor built in " << opened - start
              << " ms (with the view); Factory listed after " << factoryListed - opened << " ms, every patch after "
              << allListed - opened << " ms; the sign meanwhile: \"" << signWhileListing << "\"" << std::endl;
}

/** Run with --gtest_also_run_disabled_tests --gtest_filter='*LargeLibrary*' (pin it to one core
    with `taskset -c 0` for the one-core figures). OSMIRA_USER_PATCHES (50000) chooses how many user
    patches (about 131 kB each) there are; OSMIRA_PATCH_FOLDER names a folder that keeps them between
    runs (they are written there once). A fresh start (no library file) opens the library view at
    once and prints the time until the User collection shows and until every patch is listed, the
    processor time spent and the peak resident memory meanwhile. With OSMIRA_QUIT_AFTER_MS the
    instrument is closed that long after it opened, as a quit would close it, and a second start
    then prints how many entries the first one kept and how long it takes to list the rest. */
TEST (PatchLibraryListing, DISABLED_LargeLibraryBenchmark)
{
    ScopedTestHome home;
    const auto count = readCount ("OSMIRA_USER_PATCHES", 50000);
    const auto quitAfter = readCount ("OSMIRA_QUIT_AFTER_MS", 0);
    const auto factoryFiles = installFactoryCollection();
    ASSERT_FALSE (factoryFiles.isEmpty());

    const auto* kept = std::getenv ("OSMIRA_PATCH_FOLDER");
    const auto source = kept != nullptr ? juce::File (kept) : home.getFolder().getChildFile ("Generated");
    const auto generationStart = milliseconds();
    generateUserPatches (factoryFiles, source, count);
    const auto userFolder = osmira::getDataFolders().getUserPatchFolder();
    userFolder.getParentDirectory().createDirectory();
    ASSERT_TRUE (source.createSymbolicLink (userFolder, true));
    std::cout << std::fixed << std::setprecision (1) << count << " user patches of "
              << source.getChildFile ("User 00000.xml").getSize() / 1024.0 << " kB ready in "
              << (milliseconds() - generationStart) / 1000.0 << " s; resident before the start: " << statusMegabytes ("VmRSS") << " MB"
              << std::endl;

    const auto expected = factoryFiles.size() + count;
    const auto listFor = [&] (const char* what, int stopAfterMs)
    {
        resetPeakMemory();
        const auto cpuStart = cpuSeconds();
        const auto start = milliseconds();
        auto instrument = std::make_unique<OpenInstrument>();
        const auto opened = milliseconds();
        double userShown = 0.0;
        const auto timeout = stopAfterMs > 0 ? stopAfterMs : 3600 * 1000;

        pumpUntil ([&]
                   {
                       if (userShown == 0.0 && instrument->lists ("User"))
                           userShown = milliseconds();
                       return ! instrument->isListing() || milliseconds() - opened > timeout;
                   },
                   timeout + 1000);

        const auto ended = milliseconds();
        const bool finished = ! instrument->isListing();
        const auto listed = instrument->numListed();
        const auto stored = instrument->numStored;
        const auto processorBuilt = instrument->processorBuilt;
        const auto steps = instrument->steps.count;
        const auto cpu = cpuSeconds() - cpuStart;
        const auto peak = statusMegabytes ("VmHWM");
        instrument.reset(); // as a quit ends the instrument: the listing is stopped
        const auto closed = milliseconds();

        std::cout << what << ": " << stored << " entries stored before, instrument open after " << (opened - start) / 1000.0
                  << " s (processor " << (processorBuilt - start) / 1000.0 << " s); "
                  << (userShown > 0.0 ? "User collection shown after " + juce::String ((userShown - opened) / 1000.0, 1) + " s"
                                      : juce::String ("User collection not shown"))
                  << "; " << (finished ? "every patch listed after " : "closed after ") << (ended - opened) / 1000.0 << " s with "
                  << listed << " of " << expected << " entries in " << steps << " steps; processor time " << cpu << " s, peak resident " << peak
                  << " MB; closing took " << (closed - ended) / 1000.0 << " s" << std::endl;

        return finished ? listed : -1;
    };

    if (quitAfter > 0)
        listFor ("first start, closed while listing", quitAfter);

    EXPECT_EQ (listFor (quitAfter > 0 ? "second start" : "fresh start", 0), expected);
}
