#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace osmira::synth
{
/** Places a voice in the stereo field: by pitch ("Centre" mode, notes above middle C to the right),
    or at a random place drawn once per voice ("Random" mode); spread scales that offset and the
    layer pan is added. Unison fans the voices out. Square-root 3 dB law, gains ramped over 50 ms.
    Audio thread only, except prepare(). */
class VoicePanner
{
public:
    VoicePanner();

    void prepare (double sampleRate);

    /** The random place is drawn again, at the next block, from a sequence started at seed. Not
        during a block. */
    void setRandomSeed (std::uint64_t seed) noexcept;

    /** Per-block settings; a changed mode or unison state recomputes the offset at the next block. */
    void setMode (int mode) noexcept;
    void setUnison (bool unison) noexcept;
    void setSpread (float newSpread) noexcept { spread = newSpread; }
    void setLayerPan (float newLayerPan) noexcept { layerPan = newLayerPan; }
    /** The note the "Centre" mode follows; a change recomputes the offset in that mode. */
    void setPitch (float note) noexcept;
    float getPitch() const noexcept { return pitchForPan; }

    /** The next channel gains jump to their targets (a fresh note). */
    void snap() noexcept { snapRequested = true; }

    /** Adds the mono block to the output's channels at start (both channels of a stereo output). */
    void render (const float* mono, juce::AudioBuffer<float>& output, int start, int n, int voiceIndex) noexcept;
    /** Advances the gains by n samples without output (a free voice). */
    void advance (int n, int voiceIndex) noexcept;

    float getPan() const noexcept { return pan; }
    float getOffset() const noexcept { return offset; }

private:
    void update (int voiceIndex) noexcept;
    void computeOffset (int voiceIndex) noexcept;

    int mode = 0; // 0 "Centre", 1 "Random"
    bool unison = false;
    float pitchForPan = 60.0f;
    float spread = 0.0f, layerPan = 0.0f, offset = 0.0f, pan = 0.0f;
    bool recompute = true, snapRequested = false;
    juce::Random random;
    juce::LinearSmoothedValue<float> leftGain { 1.0f }, rightGain { 1.0f };
};
} // namespace osmira::synth
