#include "LayerFade.h"

namespace osmira::synth
{
void LayerFade::takeRequests() noexcept
{
    // A plain read first: an exchange is a locked instruction, and almost every block has no request.
    if (requests.load (std::memory_order_relaxed) == 0)
        return;

    const auto taken = requests.exchange (0);

    if ((taken & fadeOutBit) != 0)
    {
        state = fadingOut;
        step = -1.0f / (float) juce::jmax (1, (int) (rate * fadeOutSeconds));
        if ((taken & fadeInBit) != 0)
            requests.fetch_or (fadeInBit);
    }
    else if ((taken & fadeInBit) != 0)
    {
        if (state == fadingOut)
        {
            requests.fetch_or (fadeInBit); // wait for silence before coming back
        }
        else
        {
            state = fadingIn;
            step = 1.0f / (float) juce::jmax (1, (int) (rate * fadeInSeconds));
        }
    }
}

void LayerFade::process (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    takeRequests();

    if (state == open || numSamples <= 0)
        return;

    if (state == muted)
    {
        buffer.clear (start, numSamples);
        return;
    }

    const auto g0 = gain;
    // Snapped at the ends so float rounding never adds a block to the fade.
    constexpr float snap = 1.0e-5f;
    auto g1 = juce::jlimit (0.0f, 1.0f, g0 + (float) numSamples * step);
    if (g1 < snap)
        g1 = 0.0f;
    else if (g1 > 1.0f - snap)
        g1 = 1.0f;
    gain = g1;

    if (! buffer.hasBeenCleared())
    {
        if (juce::approximatelyEqual (g0, g1))
            buffer.applyGain (start, numSamples, g0);
        else
            buffer.applyGainRamp (start, numSamples, g0, g1);
    }

    if (state == fadingOut && gain <= 0.0f)
        state = muted;
    else if (state == fadingIn && gain >= 1.0f)
        state = open;
}
} // namespace osmira::synth
