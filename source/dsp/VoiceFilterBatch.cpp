#include "VoiceFilterBatch.h"

#include "dsp/Float4.h"

#include <array>

namespace osmira::dsp
{
namespace
{
    static_assert (VoiceOversampler::factor == 4, "one input sample's high-rate samples fill one register");

    /** Several registers of four lanes handled as one value: each operation runs on every register
        before the next operation starts, so the registers' independent chains of dependent steps sit
        side by side where the processor overlaps them. */
    template <int groups>
    struct Float4Group
    {
        std::array<Float4, static_cast<size_t> (groups)> v;

        template <typename Operation>
        forcedinline static Float4Group apply (const Float4Group& a, const Float4Group& b, Operation operation) noexcept
        {
            Float4Group result;
            for (size_t g = 0; g < result.v.size(); ++g)
                result.v[g] = operation (a.v[g], b.v[g]);
            return result;
        }

        forcedinline static Float4Group fill (float x) noexcept
        {
            Float4Group result;
            result.v.fill (Float4::fill (x));
            return result;
        }

        forcedinline friend Float4Group operator+ (const Float4Group& a, const Float4Group& b) noexcept { return apply (a, b, [] (Float4 x, Float4 y) { return x + y; }); }
        forcedinline friend Float4Group operator- (const Float4Group& a, const Float4Group& b) noexcept { return apply (a, b, [] (Float4 x, Float4 y) { return x - y; }); }
        forcedinline friend Float4Group operator* (const Float4Group& a, const Float4Group& b) noexcept { return apply (a, b, [] (Float4 x, Float4 y) { return x * y; }); }
        forcedinline friend Float4Group operator/ (const Float4Group& a, const Float4Group& b) noexcept { return apply (a, b, [] (Float4 x, Float4 y) { return x / y; }); }
        forcedinline friend Float4Group min (const Float4Group& a, const Float4Group& b) noexcept { return apply (a, b, [] (Float4 x, Float4 y) { return min (x, y); }); }
        forcedinline friend Float4Group max (const Float4Group& a, const Float4Group& b) noexcept { return apply (a, b, [] (Float4 x, Float4 y) { return max (x, y); }); }
        forcedinline friend Float4Group copysign (const Float4Group& a, const Float4Group& b) noexcept
        {
            return apply (a, b, [] (Float4 x, Float4 y) { return copysign (x, y); });
        }
    };

    /** fastTanh of FilterMath.h on every lane, the same operations in the same order. */
    template <int groups>
    forcedinline Float4Group<groups> fastTanh (Float4Group<groups> x) noexcept
    {
        using V = Float4Group<groups>;
        x = max (V::fill (-4.97f), min (V::fill (4.97f), x));
        const auto x2 = x * x;
        return x * (V::fill (135135.0f) + x2 * (V::fill (17325.0f) + x2 * (V::fill (378.0f) + x2)))
             / (V::fill (135135.0f) + x2 * (V::fill (62370.0f) + x2 * (V::fill (3150.0f) + x2 * V::fill (28.0f))));
    }

    /** asymmetric of FilterMath.h on every lane. */
    template <int groups>
    forcedinline Float4Group<groups> asymmetric (Float4Group<groups> x, Float4Group<groups> a) noexcept
    {
        return x * (Float4Group<groups>::fill (1.0f) + copysign (a, x));
    }

    /** The four stage states and the output high-pass of the lanes, kept in registers for a block. */
    template <int groups>
    struct LaneStates
    {
        using V = Float4Group<groups>;
        V s1, s2, s3, s4, previous, state;

        /** OutputHighPass::process on every lane. */
        forcedinline V highPass (V x, V coefficient) noexcept
        {
            state = coefficient * state + (x - previous);
            previous = x;
            return state;
        }
    };

    /** The lanes of a batch, in registers of four: the filters' blocks, coefficients and states, with
        unused lanes running on silence and a state of their own so the arithmetic stays the same for
        every lane. */
    template <typename Filter, int groups>
    struct Lanes
    {
        using Stages = typename Filter::Stages;
        using Coefficients = typename Filter::Coefficients;
        using V = Float4Group<groups>;
        static constexpr int count = 4 * groups;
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
                result.v[(size_t) g] = Float4::lanes (read (4 * g), read (4 * g + 1), read (4 * g + 2), read (4 * g + 3));
            return result;
        }

        /** Field f of every lane's coefficients for input sample i. */
        V gather (float Coefficients::*field, int i) const noexcept
        {
            return gatherLanes ([&] (int lane) { return coefficients[(size_t) lane][i].*field; });
        }

        LaneStates<groups> loadStates() const noexcept
        {
            const auto stage = [&] (float Stages::*field) { return gatherLanes ([&] (int lane) { return stages[(size_t) lane]->*field; }); };
            const auto highPass = [&] (float OutputHighPass::*field) {
                return gatherLanes ([&] (int lane) { return stages[(size_t) lane]->highPass.*field; });
            };
            return { stage (&Stages::s1), stage (&Stages::s2), stage (&Stages::s3), stage (&Stages::s4),
                     highPass (&OutputHighPass::previous), highPass (&OutputHighPass::state) };
        }

        void storeStates (const LaneStates<groups>& states) noexcept
        {
            const auto scatter = [&] (const V& values, auto&& write) {
                for (int g = 0; g < groups; ++g)
                {
                    float lanes[4];
                    values.v[(size_t) g].store (lanes);
                    for (int l = 0; l < 4; ++l)
                        write (*stages[(size_t) (4 * g + l)], lanes[l]);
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
                Float4 rows[4];
                for (int l = 0; l < 4; ++l)
                    rows[l] = Float4::load (input[(size_t) (4 * g + l)] + i * step[(size_t) (4 * g + l)]);
                Float4::transpose (rows[0], rows[1], rows[2], rows[3]);
                for (int j = 0; j < factor; ++j)
                    x[j].v[(size_t) g] = rows[j];
            }
        }

        void store (int i, const V (&y)[factor]) noexcept
        {
            for (int g = 0; g < groups; ++g)
            {
                Float4 rows[4] { y[0].v[(size_t) g], y[1].v[(size_t) g], y[2].v[(size_t) g], y[3].v[(size_t) g] };
                Float4::transpose (rows[0], rows[1], rows[2], rows[3]);
                for (int l = 0; l < 4; ++l)
                    rows[l].store (output[(size_t) (4 * g + l)] + i * step[(size_t) (4 * g + l)]);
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

    /** The block loop both models share: the states held in registers for the block (a local copy:
        no output store can alias it), each input sample's four high-rate samples of every lane through
        the model's stages, the states written back. */
    template <typename Filter, int groups, typename ModelStages>
    forcedinline void runLanes (Filter* const* filters, int used, int n, ModelStages&& modelStages) noexcept
    {
        Lanes<Filter, groups> lanes (filters, used);
        auto s = lanes.loadStates();

        for (int i = 0; i < n; ++i)
        {
            Float4Group<groups> x[VoiceOversampler::factor];
            lanes.load (i, x);
            modelStages (lanes, i, s, x);
            lanes.store (i, x);
        }

        lanes.storeStates (s);
    }

    /** Rev12Filter::processStages, operation for operation, on every lane. */
    template <int groups>
    void processRev12 (Rev12Filter* const* filters, int used, int n) noexcept
    {
        using C = Rev12Filter::Coefficients;
        runLanes<Rev12Filter, groups> (filters, used, n, [] (const auto& lanes, int i, auto& s, auto& x) noexcept {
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
    template <int groups>
    void processRev3 (Rev3Filter* const* filters, int used, int n) noexcept
    {
        using C = Rev3Filter::Coefficients;
        runLanes<Rev3Filter, groups> (filters, used, n, [] (const auto& lanes, int i, auto& s, auto& x) noexcept {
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

    /** Chooses how many groups of four the used lanes need. */
    template <typename Filter, void (*one) (Filter* const*, int, int) noexcept, void (*two) (Filter* const*, int, int) noexcept,
              void (*three) (Filter* const*, int, int) noexcept>
    void dispatch (Filter* const* filters, int count, int n) noexcept
    {
        if (count <= 0)
            return;
        if (count == 1)
            return processAlone (*filters[0], n);
        if (count <= 4)
            return one (filters, count, n);
        if (count <= 8)
            return two (filters, count, n);
        three (filters, count, n);
    }
} // namespace

void VoiceFilterBatch::processStages (Rev12Filter* const* filters, int count, int n) noexcept
{
    dispatch<Rev12Filter, processRev12<1>, processRev12<2>, processRev12<3>> (filters, count, n);
}

void VoiceFilterBatch::processStages (Rev3Filter* const* filters, int count, int n) noexcept
{
    dispatch<Rev3Filter, processRev3<1>, processRev3<2>, processRev3<3>> (filters, count, n);
}
} // namespace osmira::dsp
