#pragma once

#ifndef OSMIRA_TEST_TIME_FACTOR
    #define OSMIRA_TEST_TIME_FACTOR 1
#endif

namespace osmira::testing
{
/** How many times longer than a release build this build takes for the same work (set by the build:
    the sanitizer and debug builds run several times slower). */
inline constexpr int buildTimeFactor = OSMIRA_TEST_TIME_FACTOR;

/** A limit that only ends a hang, given in milliseconds of a release build, for this build. */
constexpr int hangLimitMs (int releaseMilliseconds) { return releaseMilliseconds * buildTimeFactor; }
} // namespace osmira::testing
