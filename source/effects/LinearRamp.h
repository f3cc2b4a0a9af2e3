#pragma once

namespace osmira::dsp
{
/** A value that steps linearly to its target over a fixed number of samples. Audio thread. */
class LinearRamp
{
public:
    /** The ramp length in samples (0 makes every change a jump); the value jumps to its target. */
    void reset (int lengthInSamples) noexcept
    {
        length = lengthInSamples;
        current = target;
        stepsLeft = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;
        target = newTarget;
        if (length <= 0)
        {
            current = target;
            stepsLeft = 0;
            return;
        }
        stepsLeft = length;
        step = (target - current) / (float) length;
    }

    /** Jumps to the target at once. */
    void jumpToTarget() noexcept
    {
        current = target;
        stepsLeft = 0;
    }

    float getNextValue() noexcept
    {
        if (stepsLeft <= 0)
            return target;
        if (--stepsLeft == 0)
            current = target;
        else
            current += step;
        return current;
    }

    /** Advances by n samples. */
    void skip (int numSamples) noexcept
    {
        if (numSamples >= stepsLeft)
        {
            jumpToTarget();
            return;
        }
        stepsLeft -= numSamples;
        current += step * (float) numSamples;
    }

    bool isRamping() const noexcept { return stepsLeft > 0; }
    float getCurrent() const noexcept { return stepsLeft > 0 ? current : target; }
    float getTarget() const noexcept { return target; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int length = 0;
    int stepsLeft = 0;
};
} // namespace osmira::dsp
