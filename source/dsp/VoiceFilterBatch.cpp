#include "VoiceFilterBatch.h"

#include "dsp/Float4.h"

#include <array>

namespace osmira::dsp
{
namespace
{
    /** The lanes of a batch: the filters' blocks, coefficients and states, with unused lanes
        running on a silent copy of the first so the arithmetic stays the same for every lane. */
    template <typename Filter>
    struct Lanes
    {
        using Stages = typename Filter::Stages;
        using Coefficients = typename Filter::Coefficients;

        Lanes (Filter* const* filters, int count) noexcept
        {
            for (int lane = 0; lane < VoiceFilterBatch::width; ++lane)
            {
                auto* filter = filters[lane < count ? lane : 0];
                samples[(size_t) lane] = lane < count ? filter->getBatchSamples() : nullptr;
                coefficients[(size_t) lane] = filter->getBatchCoefficients();
                stages[(size_t) lane] = lane < count ? &filter->getBatchStages() : &spareStages[(size_t) lane];
            }
        }

        /** Field f of every lane's coefficients for input sample i. */
        Float4 gather (float Coefficients::*field, int i) const noexcept
        {
            return Float4::lanes (coefficients[0][i].*field, coefficients[1][i].*field, coefficients[2][i].*field, coefficients[3][i].*field);
        }

        Float4 gatherState (float Stages::*field) const noexcept
        {
            return Float4::lanes (stages[0]->*field, stages[1]->*field, stages[2]->*field, stages[3]->*field);
        }

        void scatterState (float Stages::*field, Float4 values) noexcept
        {
            float lanes[VoiceFilterBatch::width];
            values.store (lanes);
            for (int lane = 0; lane < VoiceFilterBatch::width; ++lane)
                stages[(size_t) lane]->*field = lanes[lane];
        }

        Float4 input (int index) const noexcept
        {
            const auto at = [&] (int lane) { return samples[(size_t) lane] != nullptr ? samples[(size_t) lane][index] : 0.0f; };
            return Float4::lanes (at (0), at (1), at (2), at (3));
        }

        void output (int index, Float4 values) noexcept
        {
            float lanes[VoiceFilterBatch::width];
            values.store (lanes);
            for (int lane = 0; lane < VoiceFilterBatch::width; ++lane)
                if (samples[(size_t) lane] != nullptr)
                    samples[(size_t) lane][index] = lanes[lane];
        }

        std::array<float*, VoiceFilterBatch::width> samples {};
        std::array<const Coefficients*, VoiceFilterBatch::width> coefficients {};
        std::array<Stages*, VoiceFilterBatch::width> stages {};
        std::array<Stages, VoiceFilterBatch::width> spareStages {};
    };

    /** One filter alone gains nothing from the lanes: its own scalar stages, on the batch's data. */
    template <typename Filter>
    void processAlone (Filter& filter, int n) noexcept
    {
        auto* samples = filter.getBatchSamples();
        const auto* coefficients = filter.getBatchCoefficients();
        auto& stages = filter.getBatchStages();
        for (int i = 0; i < n * VoiceOversampler::factor; ++i)
            samples[i] = Filter::processStages (stages, coefficients[i / VoiceOversampler::factor], samples[i]);
    }

    /** The four stage states and the output high-pass of every lane, loaded once per block. */
    struct LaneStates
    {
        Float4 s1, s2, s3, s4, previous, state;

        template <typename L>
        explicit LaneStates (const L& lanes) noexcept
            : s1 (lanes.gatherState (&L::Stages::s1)), s2 (lanes.gatherState (&L::Stages::s2)),
              s3 (lanes.gatherState (&L::Stages::s3)), s4 (lanes.gatherState (&L::Stages::s4)),
              previous (Float4::lanes (lanes.stages[0]->highPass.previous, lanes.stages[1]->highPass.previous,
                                       lanes.stages[2]->highPass.previous, lanes.stages[3]->highPass.previous)),
              state (Float4::lanes (lanes.stages[0]->highPass.state, lanes.stages[1]->highPass.state,
                                    lanes.stages[2]->highPass.state, lanes.stages[3]->highPass.state))
        {
        }

        template <typename L>
        void storeTo (L& lanes) const noexcept
        {
            lanes.scatterState (&L::Stages::s1, s1);
            lanes.scatterState (&L::Stages::s2, s2);
            lanes.scatterState (&L::Stages::s3, s3);
            lanes.scatterState (&L::Stages::s4, s4);
            float p[VoiceFilterBatch::width], h[VoiceFilterBatch::width];
            previous.store (p);
            state.store (h);
            for (int lane = 0; lane < VoiceFilterBatch::width; ++lane)
            {
                lanes.stages[(size_t) lane]->highPass.previous = p[lane];
                lanes.stages[(size_t) lane]->highPass.state = h[lane];
            }
        }

        /** OutputHighPass::process on every lane. */
        Float4 highPass (Float4 x, Float4 coefficient) noexcept
        {
            state = coefficient * state + (x - previous);
            previous = x;
            return state;
        }
    };
} // namespace

void VoiceFilterBatch::processStages (Rev12Filter* const* filters, int count, int n) noexcept
{
    if (count <= 0)
        return;
    if (count == 1)
        return processAlone (*filters[0], n);

    using C = Rev12Filter::Coefficients;
    Lanes<Rev12Filter> lanes (filters, count);
    LaneStates s (lanes);

    for (int i = 0; i < n; ++i)
    {
        const auto inputGain = lanes.gather (&C::inputGain, i), k = lanes.gather (&C::k, i);
        const auto feedbackGain = lanes.gather (&C::feedbackGain, i), g = lanes.gather (&C::g, i);
        const auto asymmetry = lanes.gather (&C::asymmetry, i), inverseDrive = lanes.gather (&C::inverseDrive, i);
        const auto bias = lanes.gather (&C::bias, i), outputGain = lanes.gather (&C::outputGain, i);
        const auto highPass = lanes.gather (&C::highPass, i);

        for (int j = 0; j < VoiceOversampler::factor; ++j)
        {
            // Rev12Filter::processStages, operation for operation.
            const auto index = i * VoiceOversampler::factor + j;
            const auto x = lanes.input (index);
            auto u = fastTanh (x * inputGain) - fastTanh (s.s4 * k);
            u = u * feedbackGain;
            s.s1 = fastTanh ((u - s.s1) * g + s.s1);
            s.s2 = fastTanh ((s.s1 - s.s2) * g + s.s2);
            s.s3 = fastTanh ((s.s2 - s.s3) * g + s.s3);
            const auto v = (s.s3 - s.s4) * g + s.s4;
            s.s4 = fastTanh (asymmetric (v, asymmetry));
            const auto o = fastTanh (s.s4 * inverseDrive + bias) - bias;
            lanes.output (index, s.highPass (o, highPass) * outputGain);
        }
    }

    s.storeTo (lanes);
}

void VoiceFilterBatch::processStages (Rev3Filter* const* filters, int count, int n) noexcept
{
    if (count <= 0)
        return;
    if (count == 1)
        return processAlone (*filters[0], n);

    using C = Rev3Filter::Coefficients;
    Lanes<Rev3Filter> lanes (filters, count);
    LaneStates s (lanes);

    for (int i = 0; i < n; ++i)
    {
        const auto inputGain = lanes.gather (&C::inputGain, i), k = lanes.gather (&C::k, i);
        const auto g1 = lanes.gather (&C::g1, i), g2 = lanes.gather (&C::g2, i);
        const auto g3 = lanes.gather (&C::g3, i), g4 = lanes.gather (&C::g4, i);
        const auto asymmetry = lanes.gather (&C::asymmetry, i), inverseDrive = lanes.gather (&C::inverseDrive, i);
        const auto highPass = lanes.gather (&C::highPass, i);

        for (int j = 0; j < VoiceOversampler::factor; ++j)
        {
            // Rev3Filter::processStages, operation for operation.
            const auto index = i * VoiceOversampler::factor + j;
            const auto x = lanes.input (index);
            const auto u = fastTanh (x * inputGain) - fastTanh (s.s4 * k);

            auto w = (u - s.s1) * g1;
            auto y = s.s1 + w;
            s.s1 = y + w;

            w = (y - s.s2) * g2;
            y = s.s2 + w;
            s.s2 = y + w;

            w = (y - s.s3) * g3;
            y = s.s3 + w;
            s.s3 = y + w;

            w = (y - s.s4) * g4;
            y = s.s4 + w;
            s.s4 = y + w;

            const auto z = s.s4 * inverseDrive;
            const auto o = fastTanh (asymmetric (z, asymmetry));
            lanes.output (index, s.highPass (o, highPass));
        }
    }

    s.storeTo (lanes);
}
} // namespace osmira::dsp
