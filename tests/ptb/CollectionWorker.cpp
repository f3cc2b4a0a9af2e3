// A child process for the kill tests of collection renames and deletions: it starts the instrument's
// processor in the home OSMIRA_HOME names (the trash below XDG_DATA_HOME), waits until the library
// is listed, and renames or deletes a collection the way the patch browser does.
//
//   osmira-collection-worker start                 a start and its first listing; prints what is listed
//   osmira-collection-worker rename <from> <to>
//   osmira-collection-worker delete <collection>
//
// OSMIRA_WORKER_STOP_AT=<step>:<n> stops the worker dead just before the n-th step of a kind, prints
// "stopped <step> <n>" and waits there to be killed: "patch" is a patch file's last write step (its
// complete temporary file about to be moved over the patch), "trash" a move into a trash folder.

#include "processor/PluginProcessor.h"

#include "HV_Shared_Lib/ptb/CollectionRename.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <unistd.h>

namespace
{
struct StopPoint
{
    juce::String step;
    int count = 0;
};

StopPoint readStopPoint()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("OSMIRA_WORKER_STOP_AT", {});
    return { text.upToFirstOccurrenceOf (":", false, false), text.fromFirstOccurrenceOf (":", false, false).getIntValue() };
}

std::atomic<int> patchSteps { 0 }, trashSteps { 0 };

/** Called by every rename of the process before it happens. */
void stopHereWhenAsked (const char* target)
{
    static const auto stopPoint = readStopPoint();
    const juce::String path { juce::CharPointer_UTF8 (target) };
    const bool intoTrash = path.contains ("/Trash/files/") || path.contains ("/.Trash");
    const bool overPatch = ! intoTrash && path.endsWithIgnoreCase (".xml");

    if (! intoTrash && ! overPatch)
        return;

    const auto step = intoTrash ? juce::String ("trash") : juce::String ("patch");
    const auto count = ++(intoTrash ? trashSteps : patchSteps);

    if (step != stopPoint.step || count != stopPoint.count)
        return;

    std::printf ("stopped %s %d\n", step.toRawUTF8(), count);
    std::fflush (stdout);

    for (;;)
        ::pause();
}
} // namespace

// Every rename of this program passes here first: the framework's file moves and the trash's.
extern "C" int rename (const char* from, const char* to) noexcept
{
    stopHereWhenAsked (to);
    using Rename = int (*) (const char*, const char*);
    static const auto real = reinterpret_cast<Rename> (::dlsym (RTLD_NEXT, "rename"));
    return real (from, to);
}

extern "C" int renameat2 (int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    stopHereWhenAsked (to);
    using Rename = int (*) (int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Rename> (::dlsym (RTLD_NEXT, "renameat2"));
    return real (fromFolder, from, toFolder, to, flags);
}

namespace
{
namespace ids = halvane::ptb::ids;

bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}

void printListing (halvane::ptb::MDL_Manager& library)
{
    std::map<juce::String, int> counts;

    for (const auto& entry : library.getLibrary())
        ++counts[entry[ids::collection].toString()];

    for (const auto& [collection, count] : counts)
        std::printf ("listed %s=%d\n", collection.toRawUTF8(), count);
}

/** The browser's rename, without its progress alert: the files, then the library. */
void renameCollection (halvane::ptb::MDL_Manager& library, const juce::String& from, const juce::String& to)
{
    halvane::ptb::CollectionRename rename (library, from, to);
    rename.rewriteFiles();

    for (const auto& path : rename.applyToLibrary())
        std::printf ("not rewritten %s\n", path.toRawUTF8());
}

int run (const juce::StringArray& args)
{
    const auto mode = args[0];

    if (! (mode == "start" || (mode == "rename" && args.size() == 3) || (mode == "delete" && args.size() == 2)))
    {
        std::fprintf (stderr, "usage: osmira-collection-worker start | rename <from> <to> | delete <collection>\n");
        return 2;
    }

    auto processor = std::make_unique<PluginProcessor>();
    auto& manager = processor->getPatchManager();

    if (! runMessagesUntil ([&manager] { return ! manager.isUpdatingLibrary(); }, 120000))
    {
        std::fprintf (stderr, "the library was not listed within two minutes\n");
        return 1;
    }

    auto& library = *manager.getLibrary();

    if (mode == "rename")
        renameCollection (library, args[1], args[2]);
    else if (mode == "delete")
        for (const auto& kept : library.removeCollection (args[1]))
            std::printf ("kept %s: %s\n", kept.path.toRawUTF8(), kept.reason.toRawUTF8());

    printListing (library);
    processor.reset();
    std::printf ("done\n");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    return run (args);
}
