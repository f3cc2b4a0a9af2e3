#pragma once

#include <array>
#include <cstdint>
#include <vector>

/** The chorus delay engine (bucket-brigade style): works on frames of four floats (left and right of two
    two-times-oversampled sub-samples), writes a ring backwards and reads it with sweeping taps. The ring
    is a power of two long enough for the longest tap at the set rate; indices wrap with its mask. This
    base holds the ring, the filters, the mix ramps and the mode constants; ChorusIntIndex adds the tap
    sweep and ChorusIntReference the processing kernels. Allocation only at construction and in
    setSampleRate (prepare); all else on the audio thread (other setters also at prepare). */
class Chorus
{
public:
    static constexpr int maximumRingSize = 65536; // tap positions are 16.16 fixed point
    static constexpr int maximumFramesPerBlock = 128;
    static constexpr float longestCentreMs = 9.5f;
    static constexpr float longestDepthMs = 2.0f;

    Chorus();
    virtual ~Chorus() = default;

    /** Processes frames (4 floats each), ending a running mix ramp exactly at its end. Returns whether the
        chorus is active (mix above 0 or still ramping). */
    virtual bool processFrames (const float* in, float* out, int frames);

    /** Processes in blocks of at most 128 frames. */
    virtual void processInBlocks (const float* in, float* out, int frames);

    /** Silences the ring and all filter and gain states (dry 1, wet 0, dry feed 0). */
    virtual void clear();

    /** Starts the 0.1 s gain ramps towards a mix of 0..100 %. */
    virtual void setMixPercent (int percent);

    /** Stores the rate (base rate, not oversampled), derives the ramp length and the filters, and sizes
        the ring for the longest tap at that rate (a new ring starts silent). */
    virtual void setSampleRate (float newSampleRate);

    /** Sweep depth (milliseconds either side of the centre). */
    virtual void setDepthMs (float milliseconds) = 0;

    /** Sweep rate in Hz. */
    virtual void setRateHz (float hz);

    /** Hook at the end of a mix ramp. */
    virtual void rampFinished() {}

    virtual void processBlock128 (const float* in, float* out, int frames) = 0;

    /** Puts every tap at the centre delay. */
    virtual void resetTaps() = 0;

    /** Taps back to the centre, then every filter coefficient. */
    virtual void updateFilters();

    /** Mode 1..4: tap structure, filter frequencies and cross-mix. */
    void setMode (int newMode);

    bool isActive() const noexcept { return active; }
    int getRingSize() const noexcept { return static_cast<int> (ringMask) + 1; }
    int getMode() const noexcept { return mode; }
    float getSampleRate() const noexcept { return sampleRate; }

protected:
    struct Entry
    {
        float right = 0.0f, left = 0.0f;
    };

    /** Two-pole high-pass with a double zero at DC. */
    struct HighPass
    {
        float a1 = 0.0f, a2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        void setCoefficients (float frequency, float q, float sampleRate) noexcept;
        float process (float x) noexcept;
        void clear() noexcept { y1 = y2 = 0.0f; }
    };

    /** One-pole accumulator: outputs c x state, then state = x + (1 - c) x state. */
    struct Accumulator
    {
        float state = 0.0f;
        float process (float x, float c) noexcept
        {
            const auto out = c * state;
            state = x + (1.0f - c) * state;
            return out;
        }
    };

    /** Replaces the ring with a silent one of the smallest power of two holding minimumEntries (at most
        maximumRingSize), unless it already has that size. */
    void sizeRing (int minimumEntries);

    std::vector<Entry> ring;
    uint32_t ringMask = 0;
    uint32_t writeIndex = 1;

    float dryGain = 1.0f, dryIncrement = 0.0f;
    float dryFeedGain = 0.0f, dryFeedIncrement = 0.0f;
    float wetGain = 0.0f, wetIncrement = 0.0f;
    float dryTarget = 1.0f, dryFeedTarget = 0.0f, wetTarget = 0.0f;

    int mode = 1;
    Accumulator inputSmoothL, inputSmoothR;
    HighPass inputHighPassL, inputHighPassR, outputHighPassA, outputHighPassB;
    std::array<Accumulator, 4> positionSmoothers;
    float inputSmoothCoefficient = 0.0f;    // c1
    float positionSmoothCoefficient = 0.0f; // c2

    double sweepRate = 0.0;
    double depth = 1.0; // oversampled samples
    int32_t centre = 0, upperBound = 0;
    std::array<int32_t, 4> tapPositions {};
    std::array<int32_t, 4> tapIncrements {};

    int rampLength = 32, rampCounter = 0;
    int mixPercent = 0;
    bool active = false;
    float sampleRate = 44100.0f;
    float rateHz = 1.0f;

    // Mode constants.
    float inputHighPassHz = 180.0f, inputHighPassQ = 0.5f, inputLowPassHz = 3000.0f, centreMs = 9.5f;
    float outputHighPassQ = 0.5f, crossMix = 0.5f, outputHighPassHz = 280.0f;
};
