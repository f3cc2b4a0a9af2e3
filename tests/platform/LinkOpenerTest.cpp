// The desktop's opener, replaced by small scripts named xdg-open on the PATH: success, failure, a
// missing opener and one that never ends. No process of this test's is ever left behind.

#include "HV_Shared_Lib/platform/LinkOpener.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
/** Processes whose parent is this process, zombies included. */
juce::StringArray childrenOfThisProcess()
{
    juce::StringArray children;
    const auto self = juce::String ((int) getpid());
    // Directories in /proc that are no process, or whose process has just ended, give no fields
    // and are passed over.
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so read after its closing bracket.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        // For "42 (my (app)) S 17 1" the tokens are S, 17 and 1, so the state is at index 0 and
        // the parent at index 1.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 1 && fields[1] == self)
            children.add (entry.getFileName() + " " + fields[0]);
    }
    return children;
}

class LinkOpenerTest : public ::testing::Test
{
protected:
    LinkOpenerTest() : previousPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        bin.createDirectory();
        // The test's folder comes first so its script wins over an installed xdg-open; the system
        // folders stay for the commands the scripts call, such as sleep.
        setenv ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);
    }

    // PATH belongs to the whole process, so later tests would otherwise inherit the changed one.
    ~LinkOpenerTest() override { setenv ("PATH", previousPath.toRawUTF8(), 1); }

    /** Installs an xdg-open that runs this shell text. */
    void installOpener (const juce::String& body)
    {
        const auto opener = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
    }

    /** Waits a moment for the detached opener to finish, then lists what remains of ours. */
    juce::StringArray leftBehind()
    {
        juce::Thread::sleep (300);
        return childrenOfThisProcess();
    }

    // Declared before bin, whose initialiser uses it.
    osmira::testing::ScopedTestHome home;
    juce::File bin = home.getFolder().getChildFile ("bin");
    juce::String previousPath;
};
} // namespace

TEST_F (LinkOpenerTest, AnOpenerThatTakesTheAddressIsASuccess)
{
    const auto received = home.getFolder().getChildFile ("received.txt");
    // Only the first argument is written, without a newline, so an address split at its space
    // would arrive cut short.
    installOpener ("printf '%s' \"$1\" > '" + received.getFullPathName() + "'");

    EXPECT_TRUE (halvane::LinkOpener::launchWithXdgOpen ("https://example.org/a b?c=1", {}));
    EXPECT_EQ (received.loadFileAsString(), "https://example.org/a b?c=1") << "the address arrives as one argument";
    EXPECT_TRUE (leftBehind().isEmpty()) << leftBehind().joinIntoString (", ");
}

TEST_F (LinkOpenerTest, AFailingOrMissingOpenerIsAFailure)
{
    installOpener ("echo 'no browser' >&2; exit 4");
    EXPECT_FALSE (halvane::LinkOpener::launchWithXdgOpen ("https://example.org", {}));
    EXPECT_TRUE (leftBehind().isEmpty()) << leftBehind().joinIntoString (", ");

    bin.getChildFile ("xdg-open").deleteFile();
    // With the system folders gone too, an installed xdg-open cannot step in for the deleted
    // script.
    setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (halvane::LinkOpener::launchWithXdgOpen ("https://example.org", {})) << "xdg-open: not found";
    EXPECT_TRUE (leftBehind().isEmpty()) << leftBehind().joinIntoString (", ");
}

TEST_F (LinkOpenerTest, AnOpenerStillAtWorkWhenTheWaitEndsCountsAsASuccessAndIsNotOurs)
{
    // The script outlasts the 1500 ms limit below, so waiting for its end would fail the test.
    installOpener ("sleep 2");
    const auto start = juce::Time::getMillisecondCounter();
    int asked = 0;
    // The callback answers false three times and true on the fourth call.
    EXPECT_TRUE (halvane::LinkOpener::launchWithXdgOpen ("https://example.org", [&] { return ++asked > 3; }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u) << "asked to stop, it stops waiting";
    // Checked at once, without the pause in leftBehind(), while the script should still be asleep
    // and a direct child would show up.
    EXPECT_TRUE (childrenOfThisProcess().isEmpty()) << "the opener runs on, as nobody's child here: "
                                                    << childrenOfThisProcess().joinIntoString (", ");
}

TEST_F (LinkOpenerTest, OpenReportsAFailureOnTheMessageThreadOnly)
{
    installOpener ("exit 3");
    halvane::LinkOpener opener;
    auto failures = 0;
    // open returns true even though the script exits with 3; the failure arrives later, through
    // the callback.
    ASSERT_TRUE (opener.open ("https://example.org", [&] { ++failures; }));
    // Waits up to about three seconds in 10 ms steps, dispatching messages so the callback can
    // run, and stops at the first failure.
    for (int i = 0; i < 300 && failures == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (failures, 1);

    installOpener ("exit 0");
    ASSERT_TRUE (opener.open ("https://example.org", [&] { ++failures; }));
    // A callback that must not come cannot be waited for, so the loop runs its full half second.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_EQ (failures, 1) << "a success says nothing";
    EXPECT_TRUE (leftBehind().isEmpty()) << leftBehind().joinIntoString (", ");
}
