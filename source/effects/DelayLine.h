#pragma once

#include <vector>

namespace osmira::dsp
{
/** One channel of the Delay: a ring of floats (12 s at 192 kHz fit in 9 MB) read with a cubic interpolator, with a damped, high-passed
    feedback path (subtracted, so repeats alternate in polarity), optional cross feedback from the other
    line, a slow sine modulation of the read position and glides between delay times. All arithmetic in
    double; only the stored samples are floats. Allocation only in allocate() (prepare); everything else on the audio thread. */
class DelayLine
{
public:
    /** Samples over which a time change glides. */
    static constexpr int glideLength = 6000;
    /** Largest feedback on either path. */
    static constexpr double maximumFeedback = 0.97;

    DelayLine();

    /** Message thread (prepare): sizes the ring for delays up to maximumDelay samples (cleared). */
    void allocate (int maximumDelay);
    int getMaximumDelay() const noexcept { return maximumDelay; }

    /** Stores the rate; the shortest free delay becomes 10 ms. */
    void setSampleRate (double newSampleRate);

    /** Clears the ring and restarts the modulation; positions and settings stay. */
    void clear();

    /** Free times: clamps to 10 ms .. the maximum, then glides there over 6000 samples, landing exactly on
        the new distance (a change of 6000 samples or more, or glide switched off, jumps). */
    void setDelaySamples (int samples, bool glide = true);

    /** Synced times: jumps to floor(samples) (at least 1), keeping the fraction as the delay's value. */
    void setDelayImmediate (double samples);

    /** Ends a running glide at once: the read head jumps to the current target distance. */
    void jumpToTarget();

    /** The distance between write and read head in samples (the delay heard now). */
    double getCurrentDistance() const noexcept;
    double getDelay() const noexcept { return delay; }

    /** One sample, every step written out plainly. */
    double processSample (double input) noexcept;

    /** Samples of one line (right null) or of two lines linked crosswise, in place: exactly what
        processSample gives sample after sample (left's line first, then right's), with the per-block
        work (modulation scale, table) done once and the cubic read without wrapping where it need not. */
    static void processBlock (DelayLine& leftLine, DelayLine* rightLine, float* left, float* right, int numSamples) noexcept;

    void setFeedback (double amount) noexcept;
    void setCrossFeed (bool on) noexcept;
    bool isCrossFeedOn() const noexcept { return crossFeedOn; }
    double getFeedback() const noexcept { return feedback; }
    double getCrossFeedback() const noexcept { return crossFeedback; }
    void setDamping (double amount) noexcept;
    void setHighPass (double a, double b) noexcept { highPassA = a; highPassB = b; }
    void setModulationFrequency (double hz) noexcept;
    void setModulationDepth (double depth) noexcept { modulationDepth = depth; }

    /** Takes the cross feedback from another line's output (stereo) or from this line's own (null). */
    void linkCrossSource (const DelayLine* other) noexcept { crossSource = other; }
    double getLastOutput() const noexcept { return lastOutput; }

private:
    double readAt (double position) const noexcept;
    inline double readInside (double position) const noexcept;
    inline double step (double input, double modulationScale, const double* table) noexcept;
    /** The modulation table's scale while the settings hold: (frequency / 70 + base) x depth. */
    double modulationScale() const noexcept;

    std::vector<float> buffer;
    int capacity = 0;
    int maximumDelay = 0;
    double sampleRate = 44100.0;

    int writeIndex = 10;
    double readPosition = 0.0;
    double delay = 10.0;
    double minimumFreeDelay = 441.0;
    double readIncrement = 1.0;
    int glideSamplesLeft = 0;

    double feedback = 0.5;
    double crossFeedback = 0.0;
    bool crossFeedOn = false;
    const DelayLine* crossSource = nullptr;

    double damping = 0.2;
    double dampingState = 0.0;

    double highPassA = 1.0, highPassB = 1.0, highPassX1 = 0.0, highPassY1 = 0.0;

    double modulationPhase = 0.0;
    double modulationIncrement = 0.0;
    double modulationFrequency = 0.1;
    double modulationDepth = 0.0;

    double lastOutput = 0.0;
};
} // namespace osmira::dsp
