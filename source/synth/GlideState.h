#pragma once

namespace osmira::synth
{
/** A voice's glide: a linear ramp of the pitch in note numbers whose length is the glide time per
    octave times the interval. The pitch moves once per block. Audio thread only. */
class GlideState
{
public:
    void prepare (double sampleRate);

    /** Places the pitch at note the first time; afterwards glides there from the current pitch. */
    void setNote (int note) noexcept;
    /** Jumps to note, nothing in progress. */
    void jumpTo (int note) noexcept;
    /** Forgets the placement (the voice's hard reset): the next note is placed, not glided to. */
    void unplace() noexcept { placed = false; }

    /** The glide time per octave; a change keeps the fraction of a running glide still to go. */
    void setTimePerOctave (float seconds) noexcept;
    void setMode (int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }

    /** Advances by a block of n samples. */
    void advance (int n) noexcept;
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isGliding() const noexcept { return remaining > 0; }

private:
    void restartRamp (int steps) noexcept;

    int mode = 0; // 0 Portamento, 1 Legato Porta, 2 Glissando, 3 Legato Gliss
    float timePerOctave = 0.0f;
    float interval = 0.0f; // semitones of the current glide
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, stepsToTarget = 0;
    float duration = 0.0f; // seconds of the current ramp
    double sampleRate = 44100.0;
    bool placed = false;
};
} // namespace osmira::synth
