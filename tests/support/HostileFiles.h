#pragma once

#include "TimeLimits.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

/** What a damaged or hostile machine puts where the instrument reads files: special files named like
    its own, and a way to run a reader with a time limit and to prove that no user file changed. */
namespace osmira::testing::hostile
{
/** The kinds of odd file a folder can hold under a name the instrument reads. */
enum class Special
{
    fifo,          // a named pipe: opening it for reading waits for a writer
    linkToZero,    // a link to /dev/zero: endless zero bytes, size 0
    linkToRandom,  // a link to /dev/urandom: endless random bytes, size 0
    folder,        // a folder named like a file
    danglingLink,  // a link to nothing
    empty,         // a regular file of 0 bytes
};

inline const char* describe (Special kind)
{
    switch (kind)
    {
        case Special::fifo: return "FIFO";
        case Special::linkToZero: return "link to /dev/zero";
        case Special::linkToRandom: return "link to /dev/urandom";
        case Special::folder: return "folder";
        case Special::danglingLink: return "dangling link";
        case Special::empty: return "empty file";
    }
    return "?";
}

inline const Special allSpecials[] { Special::fifo, Special::linkToZero, Special::linkToRandom,
                                     Special::folder, Special::danglingLink, Special::empty };

/** Puts a special file at `file` (its folder is created); false when the system refused. */
inline bool make (Special kind, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    const auto path = file.getFullPathName().toStdString();

    switch (kind)
    {
        case Special::fifo: return ::mkfifo (path.c_str(), 0600) == 0;
        case Special::linkToZero: return ::symlink ("/dev/zero", path.c_str()) == 0;
        case Special::linkToRandom: return ::symlink ("/dev/urandom", path.c_str()) == 0;
        case Special::folder: return file.createDirectory().wasOk();
        case Special::danglingLink: return ::symlink ((path + ".missing").c_str(), path.c_str()) == 0;
        case Special::empty: return file.create().wasOk();
    }
    return false;
}

/** Runs `work` on a thread of its own and waits on its completion for at most `limitMs` (in
    milliseconds of a release build, grown by the build's time factor). True when it finished; on
    false the thread is left behind (it holds everything it uses), so a hung reader fails its test
    instead of hanging the suite. */
inline bool finishesWithin (std::function<void()> work, int limitMs = 2000)
{
    struct State
    {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::function<void()> work;
    };

    auto state = std::make_shared<State>();
    state->work = std::move (work);

    std::thread ([state] {
        state->work();
        const std::lock_guard<std::mutex> guard (state->lock);
        state->finished = true;
        state->done.notify_all();
    }).detach();

    std::unique_lock<std::mutex> guard (state->lock);
    return state->done.wait_for (guard, std::chrono::milliseconds (hangLimitMs (limitMs)), [&state] { return state->finished; });
}

/** The text an entity bomb puts in place of a value: references to the entities that
    withNestedEntities() declares ("lol1" holds ten "lol"s, "lol2" ten "lol1"s, and so on to "lol9"). */
inline const juce::String nestedEntityReferences { "&lol1;&lol2;&lol3;&lol4;" };

/** `document` with a document type that declares ten levels of entities, each ten references to
    the level below, put before its root element (after an XML declaration, when it has one). A
    reader that expands them without bound takes billions of characters and never ends; the
    instrument must refuse such a text or read it within a strict bound. */
inline juce::String withNestedEntities (const juce::String& document)
{
    const auto declarationEnd = document.startsWith ("<?xml") ? document.indexOf ("?>") + 2 : 0;
    const auto rootStart = document.indexOfChar (declarationEnd, '<');
    const auto root = document.substring (rootStart + 1).initialSectionContainingOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-.0123456789");

    juce::String type ("<!DOCTYPE " + root + " [\n <!ENTITY lol \"lol\">\n");

    for (int level = 1; level <= 9; ++level)
        type << " <!ENTITY lol" << level << " \"" << juce::String::repeatedString ("&lol" + (level > 1 ? juce::String (level - 1) : juce::String()) + ";", 10) << "\">\n";

    type << "]>\n";
    return document.substring (0, rootStart) + type + document.substring (rootStart);
}

/** A fingerprint of every regular file below `folder` (path -> size and a 64-bit hash), special files
    by their kind only, so a test can show that reading changed and removed nothing. */
inline std::map<juce::String, juce::String> fingerprint (const juce::File& folder)
{
    std::map<juce::String, juce::String> result;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            continue;

        const auto key = file.getRelativePathFrom (folder);

        if (S_ISREG (info.st_mode))
        {
            juce::MemoryBlock content;
            file.loadFileAsData (content);
            result[key] = juce::String ((juce::int64) content.getSize()) + ":" + juce::String::toHexString ((juce::int64) content.toBase64Encoding().hashCode64());
        }
        else
        {
            result[key] = "mode " + juce::String ((int) (info.st_mode & S_IFMT));
        }
    }

    return result;
}
} // namespace osmira::testing::hostile
