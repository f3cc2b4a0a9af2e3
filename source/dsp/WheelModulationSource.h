#pragma once

namespace osmira::dsp
{
/** Where the mod wheel sends the layer LFO and noise inside a voice. */
enum class WheelDestination
{
    filter,
    oscillator1Frequency,
    oscillator1PulseWidth,
    oscillator2Frequency,
    oscillator2PulseWidth
};

/** The layer's wheel modulation as the voice's oscillators and filters read it (implemented by the
    layer LFO). Audio thread only, inside the layer's block. */
class WheelModulationSource
{
public:
    virtual ~WheelModulationSource() = default;

    /** Whether the destination's switch is on for the current block. */
    virtual bool isWheelModulationEnabled (WheelDestination destination) const noexcept = 0;

    /** The destination's modulation for sample position i of the block, for an amount of 1: callers
        scale it by their own amount (1.333 octaves for frequencies, 1.5 for pulse widths, 2.3 for the
        filter). Each call may advance shared noise state, so callers only ask for enabled
        destinations, once per sample. */
    virtual float getWheelModulation (WheelDestination destination, int sampleIndex) noexcept = 0;

    /** For a reader that evaluates up to two destinations at every sample position, the first before
        the second: the values of positions start .. start + n - 1 into firstOut and secondOut, exactly
        as those calls in that order would give them (the same noise steps). A disabled destination
        gives 0 and takes no noise step; its output may be null. */
    virtual void fillWheelModulation (WheelDestination first, WheelDestination second, int start, int n, float* firstOut,
                                      float* secondOut) noexcept = 0;
};
} // namespace osmira::dsp
