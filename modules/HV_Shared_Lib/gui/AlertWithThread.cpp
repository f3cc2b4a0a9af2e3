/*
 * Runs a job in the background while a message-thread timer copies its progress for the bar. When
 * the poll finds the job ended, it stops the timer, runs `finished` and tells the listeners last,
 * as they may remove the alert. The destructor also ends in `finished`, but tells no listener.
 */
#include "HV_Shared_Lib/gui/AlertWithThread.h"

namespace halvane::gui
{
AlertWithThread::AlertWithThread (juce::String titleText, Job jobToRun, std::function<void()> onFinished)
    : AlertWithProgressBar (std::move (titleText), shownProgress), job (std::move (jobToRun)), finished (std::move (onFinished))
{
}

AlertWithThread::~AlertWithThread()
{
    stopTimer();
    backgroundJob.signalThreadShouldExit();
    backgroundJob.stop (-1);
    runFinishedOnce();
}

void AlertWithThread::startJob()
{
    backgroundJob.start (
        [this] (BackgroundJob&)
        {
            if (job)
                job (this);
        });
    startTimer (pollIntervalMs);
}

bool AlertWithThread::keyPressed (const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::escapeKey;
}

void AlertWithThread::timerCallback()
{
    shownProgress = backgroundJob.getProgress();

    if (backgroundJob.isRunning())
        return;

    stopTimer();
    backgroundJob.stop (-1);
    runFinishedOnce();
    listeners.call ([this] (Listener& l) { l.alertWithThreadFinished (this); });
}

void AlertWithThread::runFinishedOnce()
{
    if (finishedHasRun)
        return;

    // Set before the call, so that a re-entry from `finished` cannot run it twice.
    finishedHasRun = true;

    if (finished)
        finished();
}
} // namespace halvane::gui
