#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace halvane
{
/** Runs one long job (library rescan, collection import) on its own thread, "HV_AlertWithThread".

    The job receives this object: it writes its progress (0 to 1), polls threadShouldExit() once per
    item, may ask its own thread to end with signalThreadShouldExit(), and hands work that touches
    shared state (trees with listeners, widgets) to the message thread with callOnMessageThread().
    The progress alert of the GUI toolkit shows such a job; the runner itself needs no GUI.
*/
class BackgroundJob : private juce::Thread
{
public:
    using Job = std::function<void (BackgroundJob&)>;

    BackgroundJob();

    /** Message thread. Asks a running job to stop and waits for it to end. */
    ~BackgroundJob() override;

    /** Message thread. Starts `job` on the job thread; `onFinished` (may be empty) then runs on the
        message thread, unless this object was destroyed first. Returns false while a job still runs. */
    bool start (Job job, std::function<void()> onFinished = {});

    /** Message thread. Asks the job to stop and waits up to `timeoutMs` for it; true when it ended. */
    bool stop (int timeoutMs);

    /** Any thread. True from start() until the job function has returned. */
    bool isRunning() const { return isThreadRunning(); }

    /** Job thread writes, any thread reads. */
    void setProgress (double newProgress) { progress.store (juce::jlimit (0.0, 1.0, newProgress)); }
    double getProgress() const { return progress.load(); }

    using juce::Thread::signalThreadShouldExit;
    using juce::Thread::threadShouldExit;

    /** Job thread: runs `function` on the message thread and waits until it has run. When the job is
        asked to stop before the message thread got to it, it is never run and the result is false
        (so a message thread waiting for this job cannot deadlock). */
    bool callOnMessageThread (std::function<void()> function);

    /** Any thread but the audio thread: runs `function` on the message thread and returns once it ran.
        On the message thread (or when there is no message thread) it runs at once; from another
        thread it goes through `job` when given, so that it can be cancelled as above.
        Returns false when it was not run. */
    static bool runOnMessageThread (BackgroundJob* job, std::function<void()> function);

private:
    void run() override;

    Job job;
    std::function<void()> onFinished;
    std::atomic<double> progress { 0.0 };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (BackgroundJob)
};

} // namespace halvane
