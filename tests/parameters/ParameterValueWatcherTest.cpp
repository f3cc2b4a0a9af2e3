/*
 * Polls an atomic float through check(), which compares it with the last value seen and passes a
 * changed one to the callback.
 */
#include "parameters/ParameterValueWatcher.h"

#include <gtest/gtest.h>

TEST (ParameterValueWatcher, CallsBackOncePerRealChange)
{
    std::atomic<float> raw { 0.0f };
    std::vector<float> heard;
    ParameterValueWatcher watcher (&raw, [&heard] (float v) { heard.push_back (v); });

    watcher.check();
    EXPECT_TRUE (heard.empty()); // staying at 0 never calls back

    raw = 2.0f;
    watcher.check();
    watcher.check();
    raw = 2.0f + 1.0e-9f; // within the float tolerance of 2
    watcher.check();
    raw = 3.0f;
    watcher.check();
    EXPECT_EQ (heard, (std::vector<float> { 2.0f, 3.0f }));

    // With a null source check() has nothing to read, so the callback stays silent.
    ParameterValueWatcher unwatched (nullptr, [&heard] (float v) { heard.push_back (v); });
    unwatched.check();
    EXPECT_EQ (heard.size(), 2u);
}
