#pragma once

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/** A curve given by breakpoints, linearly interpolated between them and sampled once, at
    construction, into a 2048-point table that is evaluated in constant time.

    Breakpoint is float or unsigned long long; with integer breakpoints the input is truncated toward
    zero before the walk (the filter models' tables over 0..20000 use this). Build the table with its
    domain equal to its first and last breakpoint. Inputs outside the domain are clamped.

    Construction allocates (message thread or a voice constructor); evaluation is allocation-free and
    safe on any thread, the audio thread included. Copies share the immutable sampled table.
*/
template <typename Output, typename Breakpoint>
class LookupTable
{
public:
    static constexpr size_t numTablePoints = 2048;

    LookupTable (std::vector<Output> outputsToUse, std::vector<Breakpoint> breakpointsToUse, float minInputToUse, float maxInputToUse)
        : outputs (std::move (outputsToUse)),
          breakpoints (std::move (breakpointsToUse)),
          minInput (minInputToUse),
          maxInput (maxInputToUse)
    {
        jassert (! outputs.empty() && outputs.size() == breakpoints.size());

        // A table over a single point would make the transform divide by a zero span: widen it.
        const auto upper = maxInput > minInput ? maxInput : minInput + 1.0f;

        auto sampled = std::make_shared<juce::dsp::LookupTableTransform<float>>();
        sampled->initialise ([this] (float input) { return static_cast<float> (interpolate (input)); },
                             minInput, upper, numTablePoints);
        transform = std::move (sampled);
    }

    /** The curve at input, clamped to the domain; reads the sampled table. Any thread. */
    float processSample (float input) const noexcept
    {
        // A NaN would become an undefined table index; read it as the bottom of the domain.
        return transform->processSample (input == input ? input : minInput);
    }
    float operator() (float input) const noexcept { return processSample (input); }

    /** The exact breakpoint interpolation the table was sampled from (used while building). */
    Output interpolate (float input) const noexcept
    {
        if (outputs.empty())
            return Output {};

        if constexpr (std::is_floating_point_v<Breakpoint>)
            return walk (static_cast<Breakpoint> (input));
        else
            return walk (input > 0.0f ? static_cast<Breakpoint> (input) : Breakpoint {});
    }

    const std::vector<Output>& getOutputs() const noexcept { return outputs; }
    const std::vector<Breakpoint>& getBreakpoints() const noexcept { return breakpoints; }
    float getMinInput() const noexcept { return minInput; }
    float getMaxInput() const noexcept { return maxInput; }

private:
    static bool isAtBreakpoint (Breakpoint a, Breakpoint b) noexcept
    {
        if constexpr (std::is_floating_point_v<Breakpoint>)
            return halvane::approximatelyEqual (a, b);
        else
            return a == b;
    }

    Output walk (Breakpoint a) const noexcept
    {
        for (size_t i = 0; i < breakpoints.size(); ++i)
        {
            if (isAtBreakpoint (a, breakpoints[i]))
                return outputs[i];

            if (a < breakpoints[i])
            {
                if (i == 0)
                    return outputs.front();

                // Differences are formed in the breakpoint type (unsigned for integer tables), then made float.
                const auto fraction = static_cast<float> (a - breakpoints[i - 1]) / static_cast<float> (breakpoints[i] - breakpoints[i - 1]);
                return static_cast<Output> (fraction * (outputs[i] - outputs[i - 1]) + outputs[i - 1]);
            }
        }

        return outputs.back();
    }

    std::vector<Output> outputs;
    std::vector<Breakpoint> breakpoints;
    float minInput;
    float maxInput;
    std::shared_ptr<const juce::dsp::LookupTableTransform<float>> transform;
};
