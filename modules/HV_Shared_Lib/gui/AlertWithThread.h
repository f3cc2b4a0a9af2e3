#pragma once

#include "HV_Shared_Lib/gui/AlertWithProgressBar.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"

#include <functional>

namespace halvane::gui
{
/** A progress alert that runs one job on the thread "HV_AlertWithThread" (a BackgroundJob).

    A running job is never killed: Escape does nothing, and deleting the alert (the editor closes)
    asks the job to stop, waits until it has returned and only then goes on. The job therefore polls
    shouldExit() between steps and leaves whatever it writes complete (write to a temporary file,
    then replace). `finished` runs on the message thread exactly once after the job has returned:
    normally from the alert's 100 ms poll, or from the destructor when the alert is deleted first;
    in that case it must not assume that the components of the closing editor still exist. */
class AlertWithThread : public AlertWithProgressBar, private juce::Timer
{
public:
    using Job = std::function<void (AlertWithThread*)>;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void alertWithThreadStarted (AlertWithThread*) {}
        virtual void alertWithThreadFinished (AlertWithThread*) {}
    };

    AlertWithThread (juce::String title, Job job, std::function<void()> finished);

    /** Message thread. Asks a running job to stop and waits for it; then runs `finished` if it has not run. */
    ~AlertWithThread() override;

    /** Message thread. Starts the job and the 100 ms poll that notices its end. */
    void startJob();

    /** Job thread: the fraction done, 0 to 1 (clamped); shown by the bar. */
    void setProgress (double fraction) { backgroundJob.setProgress (fraction); }
    double getProgress() const { return backgroundJob.getProgress(); }

    /** Job thread: true once the job should stop early (the alert is being deleted). */
    bool shouldExit() const { return backgroundJob.threadShouldExit(); }

    /** The runner, for library operations that take a BackgroundJob (message-thread hand-offs). */
    BackgroundJob& getBackgroundJob() noexcept { return backgroundJob; }

    bool isJobRunning() const { return backgroundJob.isRunning(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Escape is swallowed: a job is never abandoned half-way. */
    bool keyPressed (const juce::KeyPress&) override;

    static constexpr int pollIntervalMs = 100;

private:
    void timerCallback() override;
    void runFinishedOnce();

    double shownProgress = 0.0; // message thread copy of the job's atomic progress, read by the bar
    BackgroundJob backgroundJob;
    Job job;
    std::function<void()> finished;
    bool finishedHasRun = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertWithThread)
};
} // namespace halvane::gui
