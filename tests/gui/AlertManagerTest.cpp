/*
 * Checks how alerts are laid out, stacked, answered and closed, and what becomes of a background
 * job when its alert or its owner goes away. Each test shows alerts through a manager attached to
 * a plain parent component, then acts by key, click, resize or deletion. Button alerts may be
 * dismissed with Escape, while a job's alert stays until the job ends or the manager closes it.
 * Clicks, deferred deletion and the end of a job arrive through the message loop, so tests pump
 * messages until a condition holds.
 */
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"
#include "components/AlertManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using halvane::gui::AlertComponentBase;
using halvane::gui::AlertWithButtons;
using halvane::gui::AlertWithThread;
using osmira::test::pumpMessagesUntil;

namespace
{
const juce::KeyPress escape{juce::KeyPress::escapeKey};

// The parent is declared before the manager, so the manager is destroyed first, while the
// component it is attached to still exists.
struct AlertManagerTest : public ::testing::Test
{
    // This runs after both members are built, so the manager attaches to a parent of size zero and
    // has to take up the size afterwards.
    AlertManagerTest() { parent->setSize (1000, 600); }

    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
    std::unique_ptr<halvane::gui::AlertManager> manager = std::make_unique<halvane::gui::AlertManager> (parent.get());
};

/** A job that writes a file in 20 steps through a temporary file, stopping early when asked. */
struct SteppedFileJob
{
    // A folder of its own: tests running in parallel processes write jobs of their own.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("osmira-alert-job-" + juce::Uuid().toString());
    // Derived from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    juce::File target = folder.getChildFile ("alert-job.txt");
    SteppedFileJob() { folder.createDirectory(); }
    // Atomic because the job's thread writes it while the test polls it from the message thread.
    std::atomic<int> stepsWritten{0};
    std::atomic<bool> started{false};
    /** After this many steps the job holds until it is asked to stop or the number is raised (20: it
        never holds), so a test acts in the middle of the job however slowly this build runs. */
    std::atomic<int> holdAfterSteps{20};

    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive the job's thread.
    AlertWithThread::Job make()
    {
        return [this] (AlertWithThread* alert)
        {
            started = true;
            halvane::writeFileSafely (target,
                                      [this, alert] (juce::OutputStream& out)
                                      {
                                          for (int step = 0; step < 20; ++step)
                                          {
                                              // With a hold of 3, steps 0, 1 and 2 are written and
                                              // the loop waits before step 3. Raising the number
                                              // to 20 frees it, as step ends at 19. A stop request
                                              // also ends the wait, otherwise closing a held job
                                              // would never return.
                                              while (step == holdAfterSteps && !alert->shouldExit())
                                                  juce::Thread::sleep (1);

                                              // Returning false tells the writer to give the file
                                              // up. The check comes before the write, so a job
                                              // stopped while holding at 3 has still counted 3
                                              // steps.
                                              if (alert->shouldExit())
                                                  return false;

                                              out.writeText ("line " + juce::String (step) + "\n", false, false, nullptr);
                                              // Counted after the write, so a test that sees 3
                                              // knows three lines have gone to the stream.
                                              ++stepsWritten;
                                              alert->setProgress ((step + 1) / 20.0);
                                              juce::Thread::sleep (10);
                                          }
                                          return true;
                                      });
        };
    }

    /** No file, or the whole file: never a part of it. */
    bool fileIsWholeOrAbsent() const
    {
        // The final line break is trimmed first so that it cannot count as an extra, empty line.
        return !target.exists() || juce::StringArray::fromLines (target.loadFileAsString().trimEnd()).size() == 20;
    }

    // Removes whatever the job left in the folder too, so the job must have ended by now.
    ~SteppedFileJob() { folder.deleteRecursively(); }
};
} // namespace

TEST_F (AlertManagerTest, AlertIsCentredWithItsButtonRowLaidOut)
{
    auto* alert = manager->showAlertWithButtons ("Question", "Really?", {}, {"Yes", "No", "Cancel"});

    // The alert takes half the parent's width and 35 % of its height: 500 by 210 in 1000 by 600,
    // leaving 250 at each side and 195 above and below.
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (250, 195, 500, 210));
    ASSERT_EQ (alert->getNumButtons(), 3);
    // Buttons are 63 wide with gaps of 25, so the row spans 131 to 370 and leaves 131 on the left
    // and 130 on the right.
    const int expectedX[] = {131, 219, 307};

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (alert->getButton (i)->getBounds(), juce::Rectangle<int> (expectedX[i], 168, 63, 31)) << i;

    EXPECT_EQ (alert->getButton (1)->getName(), "No");
    EXPECT_EQ (alert->getParentComponent(), parent.get());
}

TEST_F (AlertManagerTest, FirstButtonTakesTheFocusNotTheAlert)
{
    auto* alert = manager->showAlertWithButtons ("Error", "Failed", {}, {"Close", "Retry"});
    auto traverser = alert->createKeyboardFocusTraverser();

    // An alert that took the focus itself would leave the first button without it, and keys meant
    // for the button would go astray.
    EXPECT_FALSE (alert->getWantsKeyboardFocus());
    EXPECT_EQ (traverser->getDefaultComponent (alert), alert->getButton (0));
    EXPECT_TRUE (alert->getButton (0)->getWantsKeyboardFocus());
}

TEST_F (AlertManagerTest, APromptGivesItsTextBoxTheKeyboardAndLetsEscapeAndReturnThrough)
{
    juce::String answered;
    auto* prompt = manager->showAlertWithTextbox ("Rename", "New name", [&] (AlertWithButtons*, juce::TextButton* button) { answered = button->getName(); },
                                                  {"Confirm", "Cancel"});
    EXPECT_EQ (prompt->createKeyboardFocusTraverser()->getDefaultComponent (prompt), prompt->textEditor.get())
        << "typing goes into the box, never to the instrument's keys";

    // Escape and Return are left to the alert: Escape closes it, Return answers with the first button.
    EXPECT_FALSE (prompt->textEditor->keyPressed (escape));
    EXPECT_FALSE (prompt->textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The answer may come only through the message loop, so the test pumps before reading it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return answered.isNotEmpty(); }));
    EXPECT_EQ (answered, "Confirm");
}

TEST_F (AlertManagerTest, AButtonWhoseCaptionOutgrowsItsSlotIsWidenedNeverCut)
{
    parent->setSize (600, 700); // a dialog: the alert is 300 wide, a slot 52
    // The new manager is built at the new parent size and with the shared look and feel, whose
    // button font decides how wide a caption is. The old manager is destroyed by the assignment.
    manager = std::make_unique<halvane::gui::AlertManager> (parent.get(), std::make_unique<halvane::gui::GlobalLookAndFeel>());
    auto* alert = manager->showAlertWithButtons ("Error", "The settings could not be written.", {}, {"Close", "Try Again"});

    for (int i = 0; i < alert->getNumButtons(); ++i)
    {
        auto* button = alert->getButton (i);
        const auto font = alert->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
        // the framework squeezes a caption to 70 % of its width before it cuts it to "..."
        EXPECT_GT (button->getWidth(), 0.7f * font.getStringWidthFloat (button->getButtonText()) + font.getHeight()) << button->getButtonText();
        EXPECT_TRUE (alert->getLocalBounds().contains (button->getBounds())) << button->getButtonText();
        if (i > 0)
            EXPECT_GE (button->getX(), alert->getButton (i - 1)->getRight()) << "buttons never overlap";
    }
    EXPECT_EQ (alert->getButton (0)->getWidth(), alert->getButton (1)->getWidth()) << "a row of equal buttons";
    // Compares the left margin with the right one; a pixel of difference is allowed for rounding.
    EXPECT_NEAR (alert->getButton (0)->getX(), alert->getWidth() - alert->getButton (1)->getRight(), 1) << "centred";
}


TEST_F (AlertManagerTest, EscapeRemovesAButtonAlertWithoutItsCallback)
{
    int calls = 0;
    // A safe pointer turns null when its component is deleted, so the test can tell an alert that
    // was only taken off its parent from one that is gone.
    juce::Component::SafePointer<AlertComponentBase> alert (manager->showAlertWithButtons (
        "Question", "Really?", [&] (AlertWithButtons*, juce::TextButton*) { ++calls; }, {"Yes", "No"}));

    EXPECT_TRUE (alert->keyPressed (escape));

    EXPECT_EQ (manager->getNumAlerts(), 0);
    // The alert leaves the parent at once but is still alive here, since its own keyPressed was on
    // the stack a moment ago.
    EXPECT_EQ (alert->getParentComponent(), nullptr);
    EXPECT_FALSE (manager->getOverlay().isVisible());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alert == nullptr; })); // deleted once the key handler returned
    EXPECT_EQ (calls, 0);
}

TEST_F (AlertManagerTest, ClickCallsTheCallbackWithThatButtonBeforeTheAlertGoes)
{
    juce::String clicked;
    bool wasStillStanding = false;
    auto* alert = manager->showAlertWithButtons ("Question", "Really?",
                                                 [&] (AlertWithButtons* a, juce::TextButton* button)
                                                 {
                                                     clicked = button->getButtonText();
                                                     // Sampled inside the callback, because by the time
                                                     // the test goes on the alert has been removed.
                                                     wasStillStanding = a->isVisible() && manager->getNumAlerts() == 1;
                                                 },
                                                 {"Yes", "No"});

    // triggerClick only posts a message; the callback runs once the loop is pumped.
    alert->getButton (1)->triggerClick();
    pumpMessagesUntil ([&] { return clicked.isNotEmpty(); });

    EXPECT_EQ (clicked, "No");
    EXPECT_TRUE (wasStillStanding);
    EXPECT_EQ (manager->getNumAlerts(), 0);
}

TEST_F (AlertManagerTest, OverlayStaysBehindTheOldestAlertUntilTheLastCloses)
{
    auto& overlay = manager->getOverlay();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), parent->getLocalBounds());

    auto* first = manager->showAlertWithButtons ("One", "", {}, {"Close"});
    auto* second = manager->showAlertWithButtons ("Two", "", {}, {"Close"});
    auto indexOf = [this] (juce::Component* c) { return parent->getIndexOfChildComponent (c); };

    EXPECT_TRUE (overlay.isVisible());
    // A higher child index is drawn further in front, so the overlay sits directly behind the
    // first alert and the second stands in front of both.
    EXPECT_EQ (indexOf (&overlay) + 1, indexOf (first));
    EXPECT_GT (indexOf (second), indexOf (first));

    first->keyPressed (escape);
    EXPECT_TRUE (overlay.isVisible());
    // With the oldest alert closed, the overlay has to move up to just behind the one that is
    // left.
    EXPECT_EQ (indexOf (&overlay) + 1, indexOf (second));

    second->keyPressed (escape);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (AlertManagerTest, MovingToAnotherParentDeletesTheStandingAlerts)
{
    juce::Array<juce::Component::SafePointer<juce::Component>> shown;

    for (int i = 0; i < 3; ++i)
        shown.add (manager->showAlertWithButtons ("Alert", "", {}, {"Close"}));

    juce::Component other;
    other.setSize (400, 300);
    // The alerts belong to the old parent and are deleted before this returns; no messages are
    // pumped before the pointers are checked.
    manager->setParentComponent (&other);

    EXPECT_EQ (manager->getNumAlerts(), 0);
    for (auto& alert : shown)
        EXPECT_EQ (alert, nullptr);
    EXPECT_EQ (manager->getOverlay().getParentComponent(), &other);
    EXPECT_EQ (manager->getOverlay().getBounds(), other.getLocalBounds());
    // Half of 400 is 200 and 35 % of 300 is 105; the top margin of 97.5 is cut to 97.
    EXPECT_EQ (manager->getAlertBounds(), juce::Rectangle<int> (100, 97, 200, 105));
    // The local component dies at the end of this test, before the fixture's manager, so the
    // manager must be moved off it first.
    manager->setParentComponent (parent.get());
}

TEST_F (AlertManagerTest, ParentDeletedFirstTakesItsAlertsAlong)
{
    juce::Component::SafePointer<juce::Component> alert (manager->showAlertWithButtons ("Alert", "", {}, { "Close" }));

    // Deletes the parent under a manager that is still attached. The manager has to forget both
    // parent and alerts, since the fixture destroys it only later.
    parent.reset();

    EXPECT_EQ (alert, nullptr);
    EXPECT_EQ (manager->getNumAlerts(), 0);
    EXPECT_EQ (manager->getParentComponent(), nullptr);
}

TEST_F (AlertManagerTest, ProductManagerKeepsAlertsCentredWhenTheParentResizes)
{
    // The unqualified name is the class from components/AlertManager.h, not the shared one the
    // fixture holds. The fixture's manager is then dropped so that it cannot do the centring
    // itself.
    auto product = std::make_unique<AlertManager> (parent.get());
    manager.reset();
    auto* alert = product->showAlertWithButtons ("Alert", "", {}, {"Close"});

    parent->setSize (800, 400);

    // The alert was laid out for 1000 by 600; at 800 by 400 it becomes 400 by 140, centred at 200
    // and 130.
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (200, 130, 400, 140));
}

TEST_F (AlertManagerTest, JobRunsOnItsThreadAndTheAlertGoesSoonAfterFinished)
{
    juce::String threadName;
    // Written by the job's thread and read by the test, hence atomic. The finishing step's own
    // values are plain variables, as that step is expected on the message thread.
    std::atomic<juce::uint32> jobEnded{0};
    juce::uint32 finishedAt = 0;
    bool finishedOnMessageThread = false;

    juce::Component::SafePointer<AlertComponentBase> alert (manager->showAlertWithThread (
        "Rescanning",
        [&] (AlertWithThread* a)
        {
            threadName = juce::Thread::getCurrentThread()->getThreadName();
            a->setProgress (1.0);
            // Taken as the job's last act, so the later comparisons measure only the time from the
            // job's end to the finishing step and to the alert's removal.
            jobEnded = juce::Time::getMillisecondCounter();
        },
        [&]
        {
            finishedAt = juce::Time::getMillisecondCounter();
            finishedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        }));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return alert == nullptr; }, 2000));
    const auto goneAt = juce::Time::getMillisecondCounter();

    EXPECT_EQ (threadName, "HV_AlertWithThread");
    EXPECT_TRUE (finishedOnMessageThread);
    EXPECT_GE (finishedAt, jobEnded.load());
    // The alert may stay for a quarter of a second at most after the job ends.
    EXPECT_LE (goneAt - jobEnded.load(), 250u);
    EXPECT_EQ (manager->getNumAlerts(), 0);
    EXPECT_FALSE (manager->getOverlay().isVisible());
}

TEST_F (AlertManagerTest, EscapeNeverAbandonsARunningJob)
{
    SteppedFileJob job;
    job.holdAfterSteps = 3;
    int finished = 0;
    juce::Component::SafePointer<AlertComponentBase> alert (
        manager->showAlertWithThread ("Import", job.make(), [&] { ++finished; }));
    // Once three steps are counted the job is held, so Escape is certain to arrive in the middle
    // of it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return job.stepsWritten == 3; }));

    EXPECT_TRUE (alert->keyPressed (escape)); // swallowed
    EXPECT_EQ (manager->getNumAlerts(), 1);
    // Lets the held job go on; without this it would wait for a stop request that Escape must not
    // cause.
    job.holdAfterSteps = 20;

    ASSERT_TRUE (pumpMessagesUntil ([&] { return alert == nullptr; }));
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (job.stepsWritten, 20);
    EXPECT_TRUE (job.fileIsWholeOrAbsent());
    EXPECT_TRUE (job.target.existsAsFile());
}

TEST_F (AlertManagerTest, ClosingAllAlertsStopsAJobAndFinishesItBeforeReturning)
{
    SteppedFileJob job;
    job.holdAfterSteps = 3;
    int finished = 0;
    manager->showAlertWithThread ("Import", job.make(), [&] { ++finished; });
    // A button alert stands beside the job's alert, so closing has to deal with both kinds in one
    // call.
    manager->showAlertWithButtons ("Question", "Really?", {}, {"Yes"});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return job.stepsWritten == 3; }));

    manager->closeAllAlerts(); // an owner about to go: its members still exist for the finishing step

    // No messages are pumped after closeAllAlerts, so the finishing step must have run inside that
    // call.
    EXPECT_EQ (finished, 1);
    // Still 3: the hold was ended by the stop request, and no further step was written.
    EXPECT_EQ (job.stepsWritten, 3);
    EXPECT_TRUE (job.fileIsWholeOrAbsent());
    EXPECT_EQ (manager->getNumAlerts(), 0);
    EXPECT_FALSE (manager->getOverlay().isVisible());

    manager->showAlertWithButtons ("Question", "Again?", {}, {"Yes"});
    EXPECT_EQ (manager->getNumAlerts(), 1) << "the manager still serves its parent";
    manager.reset();
    // Destroying the manager must not run the finishing step of the already closed job a second
    // time.
    EXPECT_EQ (finished, 1);
}

TEST_F (AlertManagerTest, ClosingTheEditorMidJobStopsItCleanlyAndStillFinishes)
{
    SteppedFileJob job;
    job.holdAfterSteps = 3;
    int finished = 0;
    manager->showAlertWithThread ("Import", job.make(), [&] { ++finished; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return job.stepsWritten == 3; }));

    // The manager goes before the parent, and the finishing step writes to a local of this test,
    // so the job must be over when this returns.
    manager.reset(); // the editor goes: the job is asked to stop and awaited, never killed
    parent.reset();

    EXPECT_EQ (finished, 1);
    EXPECT_EQ (job.stepsWritten, 3);
    EXPECT_TRUE (job.fileIsWholeOrAbsent());
    // Stricter than the check above, which would also accept a complete file: a job stopped after
    // 3 steps must leave none.
    EXPECT_FALSE (job.target.exists());
    // The pattern also matches a temporary file named after the target, so an abandoned partial
    // write would be found here.
    EXPECT_TRUE (job.target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*alert-job*").isEmpty());
}
