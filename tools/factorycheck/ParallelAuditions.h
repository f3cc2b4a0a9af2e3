#pragma once

#include "PatchAudition.h"

#include <functional>
#include <vector>

namespace osmira::factorycheck
{
/** Renders many auditions on a few threads. Instruments are built, loaded and destroyed on the
    calling thread (the message thread); only their rendering runs on the workers, each instrument
    on one worker. */
class ParallelAuditions
{
public:
    struct Job
    {
        juce::File patch;
        AuditionPhrase phrase;
        double seconds;
        double sampleRate = PatchAudition::standardRate;
    };

    /** The rendered sound of every job, in the order of jobs; a job whose patch does not load gives
        an empty buffer and its index in failed. */
    static std::vector<juce::AudioBuffer<float>> render (const std::vector<Job>& jobs, int numThreads, std::vector<size_t>& failed);
};
} // namespace osmira::factorycheck
