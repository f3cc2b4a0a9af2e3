#pragma once

#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"

#include <algorithm>
#include <array>

// The lane kernels of VoiceFilterBatch, written once for any register type Vec (width lanes; fill,
// gather, store, loadColumns, storeColumns, + - * /, min, max, copysign rounding as the scalar
// code). Each source file that includes this builds for one instruction set, and its unnamed
// namespace keeps that copy its own: code built for wider registers must never stand in for the
// baseline's at link time.
namespace osmira::dsp
{
namespace
{
    static_assert (VoiceOversampler::factor == 4, "one input sample's high-rate samples fill four registers");

    /** Several registers handled as one value: each operation runs on every register before the next
        operation starts, so the registers' independent chains of dependent steps sit side by side
        where the processor overlaps them. */
    template <typename Vec, int groups>
    struct VecGroup
    {
        std::array<Vec, static_cast<size_t> (groups)> v;

        template <typename Operation>
        forcedinline static VecGroup apply (const VecGroup& a, const VecGroup& b, Operation operation) noexcept
        {
            VecGroup result;
            for (size_t g = 0; g < result.v.size(); ++g)
                result.v[g] = operation (a.v[g], b.v[g]);
            return result;
        }

        forcedinline static VecGroup fill (float x) noexcept
        {
            VecGroup result;
            result.v.fill (Vec::fill (x));
            return result;
        }

        forcedinline friend VecGroup operator+ (const VecGroup& a, const VecGroup& b) noexcept { return apply (a, b, [] (Vec x, Vec y) { return x + y; }); }
        forcedinline friend VecGroup operator- (const VecGroup& a, const VecGroup& b) noexcept { return apply (a, b, [] (Vec x, Vec y) { return x - y; }); }
        forcedinline friend VecGroup operator* (const VecGroup& a, const VecGroup& b) noexcept { return apply (a, b, [] (Vec x, Vec y) { return x * y; }); }
        forcedinline friend VecGroup operator/ (const VecGroup& a, const VecGroup& b) noexcept { return apply (a, b, [] (Vec x, Vec y) { return x / y; }); }
        forcedinline friend VecGroup min (const VecGroup& a, const VecGroup& b) noexcept { return apply (a, b, [] (Vec x, Vec y) { return min (x, y); }); }
        forcedinline friend VecGroup max (const VecGroup& a, const VecGroup& b) noexcept { return apply (a, b, [] (Vec x, Vec y) { return max (x, y); }); }
        forcedinline friend VecGroup copysign (const VecGroup& a, const VecGroup& b) noexcept
        {
            return apply (a, b, [] (Vec x, Vec y) { return copysign (x, y); });
        }
    };

    /** fastTanh of FilterMath.h on every lane, the same operations in the same order. */
    template <typename Vec, int groups>
    forcedinline VecGroup<Vec, groups> fastTanh (VecGroup<Vec, groups> x) noexcept
    {
        using V = VecGroup<Vec, groups>;
        x = max (V::fill (-4.97f), min (V::fill (4.97f), x));
        const auto x2 = x * x;
        return x * (V::fill (135135.0f) + x2 * (V::fill (17325.0f) + x2 * (V::fill (378.0f) + x2)))
             / (V::fill (135135.0f) + x2 * (V::fill (62370.0f) + x2 * (V::fill (3150.0f) + x2 * V::fill (28.0f))));
    }

    /** asymmetric of FilterMath.h on every lane. */
    template <typename Vec, int groups>
    forcedinline VecGroup<Vec, groups> asymmetric (VecGroup<Vec, groups> x, VecGroup<Vec, groups> a) noexcept
    {
        return x * (VecGroup<Vec, groups>::fill (1.0f) + copysign (a, x));
    }

    /** The four stage states and the output high-pass of the lanes, kept in registers for a block. */
    template <typename Vec, int groups>
    struct LaneStates
    {
        using V = VecGroup<Vec, groups>;
        V s1, s2, s3, s4, previous, state;

        /** OutputHighPass::process on every lane. */
        forcedinline V highPass (V x, V coefficient) noexcept
        {
            state = coefficient * state + (x - previous);
            previous = x;
            return state;
        }
    };

    /** The lanes of a batch, in registers of Vec::width: the filters' blocks, coefficients and
        states, with unused lanes running on silence and a state of their own so the arithmetic stays
        the same for every lane. */
    template <typename Filter, typename Vec, int groups>
    struct Lanes
    {
        using Stages = typename Filter::Stages;
        using Coefficients = typename Filter::Coefficients;
        using V = VecGroup<Vec, groups>;
        static constexpr int width = Vec::width;
        static constexpr int count = width * groups;
        static constexpr int factor = VoiceOversampler::factor;
        static constexpr auto laneCount = static_cast<size_t> (count);

        Lanes (Filter* const* filters, int used) noexcept
        {
            for (int lane = 0; lane < count; ++lane)
            {
                const auto real = lane < used;
                auto* filter = filters[real ? lane : 0];
                input[(size_t) lane] = real ? filter->getBatchSamples() : silence.data();
                output[(size_t) lane] = real ? filter->getBatchSamples() : sink.data();
                step[(size_t) lane] = real ? factor : 0;
                coefficients[(size_t) lane] = filter->getBatchCoefficients();
                stages[(size_t) lane] = real ? &filter->getBatchStages() : &spareStages[(size_t) lane];
            }
        }

        template <typename Read>
        V gatherLanes (Read&& read) const noexcept
        {
            V result;
            for (int g = 0; g < groups; ++g)
                result.v[(size_t) g] = Vec::gather ([&] (int l) { return read (width * g + l); });
            return result;
        }

        /** Field f of every lane's coefficients for input sample i. */
        V gather (float Coefficients::*field, int i) const noexcept
        {
            return gatherLanes ([&] (int lane) { return coefficients[(size_t) lane][i].*field; });
        }

        LaneStates<Vec, groups> loadStates() const noexcept
        {
            const auto stage = [&] (float Stages::*field) { return gatherLanes ([&] (int lane) { return stages[(size_t) lane]->*field; }); };
            const auto highPass = [&] (float OutputHighPass::*field) {
                return gatherLanes ([&] (int lane) { return stages[(size_t) lane]->highPass.*field; });
            };
            return { stage (&Stages::s1), stage (&Stages::s2), stage (&Stages::s3), stage (&Stages::s4),
                     highPass (&OutputHighPass::previous), highPass (&OutputHighPass::state) };
        }

        void storeStates (const LaneStates<Vec, groups>& states) noexcept
        {
            const auto scatter = [&] (const V& values, auto&& write) {
                for (int g = 0; g < groups; ++g)
                {
                    float lanes[width];
                    values.v[(size_t) g].store (lanes);
                    for (int l = 0; l < width; ++l)
                        write (*stages[(size_t) (width * g + l)], lanes[l]);
                }
            };
            scatter (states.s1, [] (Stages& st, float x) { st.s1 = x; });
            scatter (states.s2, [] (Stages& st, float x) { st.s2 = x; });
            scatter (states.s3, [] (Stages& st, float x) { st.s3 = x; });
            scatter (states.s4, [] (Stages& st, float x) { st.s4 = x; });
            scatter (states.previous, [] (Stages& st, float x) { st.highPass.previous = x; });
            scatter (states.state, [] (Stages& st, float x) { st.highPass.state = x; });
        }

        /** Every lane's four high-rate samples of input sample i, x[j] holding sample j of each lane. */
        void load (int i, V (&x)[factor]) const noexcept
        {
            for (int g = 0; g < groups; ++g)
            {
                const float* rows[width];
                for (int l = 0; l < width; ++l)
                    rows[l] = input[(size_t) (width * g + l)] + i * step[(size_t) (width * g + l)];
                Vec columns[factor];
                Vec::loadColumns (rows, columns);
                for (int j = 0; j < factor; ++j)
                    x[j].v[(size_t) g] = columns[j];
            }
        }

        void store (int i, const V (&y)[factor]) noexcept
        {
            for (int g = 0; g < groups; ++g)
            {
                float* rows[width];
                for (int l = 0; l < width; ++l)
                    rows[l] = output[(size_t) (width * g + l)] + i * step[(size_t) (width * g + l)];
                const Vec columns[factor] { y[0].v[(size_t) g], y[1].v[(size_t) g], y[2].v[(size_t) g], y[3].v[(size_t) g] };
                Vec::storeColumns (columns, rows);
            }
        }

        std::array<const float*, laneCount> input {};
        std::array<float*, laneCount> output {};
        std::array<int, laneCount> step {};
        std::array<const Coefficients*, laneCount> coefficients {};
        std::array<Stages*, laneCount> stages {};
        std::array<Stages, laneCount> spareStages {};
        std::array<float, static_cast<size_t> (factor)> silence {};
        std::array<float, static_cast<size_t> (factor)> sink {};
    };

    /** The block loop both models share: the states held in registers for the block (a local copy:
        no output store can alias it), each input sample's four high-rate samples of every lane through
        the model's stages, the states written back. */
    template <typename Filter, typename Vec, int groups, typename ModelStages>
    forcedinline void runLanes (Filter* const* filters, int used, int n, ModelStages&& modelStages) noexcept
    {
        Lanes<Filter, Vec, groups> lanes (filters, used);
        auto s = lanes.loadStates();

        for (int i = 0; i < n; ++i)
        {
            VecGroup<Vec, groups> x[VoiceOversampler::factor];
            lanes.load (i, x);
            modelStages (lanes, i, s, x);
            lanes.store (i, x);
        }

        lanes.storeStates (s);
    }

    /** Rev12Filter::processStages, operation for operation, on every lane. */
    template <typename Vec, int groups>
    void processRev12 (Rev12Filter* const* filters, int used, int n) noexcept
    {
        using C = Rev12Filter::Coefficients;
        runLanes<Rev12Filter, Vec, groups> (filters, used, n, [] (const auto& lanes, int i, auto& s, auto& x) noexcept {
            const auto inputGain = lanes.gather (&C::inputGain, i), k = lanes.gather (&C::k, i);
            const auto feedbackGain = lanes.gather (&C::feedbackGain, i), g = lanes.gather (&C::g, i);
            const auto asymmetry = lanes.gather (&C::asymmetry, i), inverseDrive = lanes.gather (&C::inverseDrive, i);
            const auto bias = lanes.gather (&C::bias, i), outputGain = lanes.gather (&C::outputGain, i);
            const auto highPass = lanes.gather (&C::highPass, i);

            for (auto& sample : x)
            {
                auto u = fastTanh (sample * inputGain) - fastTanh (s.s4 * k);
                u = u * feedbackGain;
                s.s1 = fastTanh ((u - s.s1) * g + s.s1);
                s.s2 = fastTanh ((s.s1 - s.s2) * g + s.s2);
                s.s3 = fastTanh ((s.s2 - s.s3) * g + s.s3);
                const auto v = (s.s3 - s.s4) * g + s.s4;
                s.s4 = fastTanh (asymmetric (v, asymmetry));
                const auto o = fastTanh (s.s4 * inverseDrive + bias) - bias;
                sample = s.highPass (o, highPass) * outputGain;
            }
        });
    }

    /** Rev3Filter::processStages, operation for operation, on every lane. */
    template <typename Vec, int groups>
    void processRev3 (Rev3Filter* const* filters, int used, int n) noexcept
    {
        using C = Rev3Filter::Coefficients;
        runLanes<Rev3Filter, Vec, groups> (filters, used, n, [] (const auto& lanes, int i, auto& s, auto& x) noexcept {
            const auto inputGain = lanes.gather (&C::inputGain, i), k = lanes.gather (&C::k, i);
            const auto g1 = lanes.gather (&C::g1, i), g2 = lanes.gather (&C::g2, i);
            const auto g3 = lanes.gather (&C::g3, i), g4 = lanes.gather (&C::g4, i);
            const auto asymmetry = lanes.gather (&C::asymmetry, i), inverseDrive = lanes.gather (&C::inverseDrive, i);
            const auto highPass = lanes.gather (&C::highPass, i);

            for (auto& sample : x)
            {
                const auto u = fastTanh (sample * inputGain) - fastTanh (s.s4 * k);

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
                sample = s.highPass (o, highPass);
            }
        });
    }

    /** Runs a model's stages on count filters (at most maximumGroups x Vec::width) in as few
        registers of Vec as they need. */
    template <typename Vec, int maximumGroups>
    struct LaneDispatch
    {
        static_assert (maximumGroups >= 1 && maximumGroups <= 5);

        template <typename Filter, template <typename, int> class Kernel>
        static void run (Filter* const* filters, int count, int n) noexcept
        {
            switch (std::min (maximumGroups, (count + Vec::width - 1) / Vec::width))
            {
                case 1: return Kernel<Vec, 1>::run (filters, count, n);
                case 2: if constexpr (maximumGroups >= 2) return Kernel<Vec, 2>::run (filters, count, n);
                    break;
                case 3: if constexpr (maximumGroups >= 3) return Kernel<Vec, 3>::run (filters, count, n);
                    break;
                case 4: if constexpr (maximumGroups >= 4) return Kernel<Vec, 4>::run (filters, count, n);
                    break;
                default: if constexpr (maximumGroups >= 5) return Kernel<Vec, 5>::run (filters, count, n);
                    break;
            }
        }
    };

    template <typename Vec, int groups>
    struct Rev12Kernel
    {
        static void run (Rev12Filter* const* filters, int used, int n) noexcept { processRev12<Vec, groups> (filters, used, n); }
    };

    template <typename Vec, int groups>
    struct Rev3Kernel
    {
        static void run (Rev3Filter* const* filters, int used, int n) noexcept { processRev3<Vec, groups> (filters, used, n); }
    };
} // namespace
} // namespace osmira::dsp
