// The voices' oversamplers in lanes, for one register type. Included by VoiceOversampler.cpp once per
// instruction set, inside a namespace that defines Ops:
//   Ops::V                    the register (width floats) with +, - and *
//   Ops::width                lanes per register, a multiple of 4
//   Ops::fill (x)             x in every lane
//   Ops::join (quads)         a register from width / 4 Float4 values, lanes in order
//   Ops::split (v, quads)     the reverse
// Every lane's arithmetic is exactly the scalar code's, so a lane gives what the voice alone gives.

using V = typename Ops::V;
constexpr int width = Ops::width;
constexpr int quadsPerRegister = width / 4;

/** Several registers run side by side: a path's sections are one chain of dependent steps per sample,
    and independent chains fill the processor where one alone waits. */
template <int groups>
struct Wide
{
    std::array<V, (size_t) groups> v;
};

/** Sections from .. to - 1 of a path on one sample of every lane, each section's step on all
    registers before the next section. */
template <int groups>
forcedinline Wide<groups> allPass (Wide<groups> input, Wide<groups>* state, const VoiceOversampler::Sections& sections, int from, int to) noexcept
{
    for (int s = from; s < to; ++s)
    {
        const auto alpha = Ops::fill (sections.alpha[(size_t) s]);
        for (size_t g = 0; g < (size_t) groups; ++g)
        {
            const auto output = alpha * input.v[g] + state[s].v[g];
            state[s].v[g] = input.v[g] - alpha * output;
            input.v[g] = output;
        }
    }
    return input;
}

/** The lanes' buffers of one stage; samples move between them and the registers four at a time
    through transposes. */
template <int groups>
struct LaneBuffers
{
    static constexpr int count = width * groups;
    const float* const* input;
    float* const* output;

    /** Four consecutive samples from index i of every lane: x[t] holds sample i + t of each lane. */
    forcedinline void load4 (int i, Wide<groups> (&x)[4]) const noexcept
    {
        for (int g = 0; g < groups; ++g)
        {
            Float4 quads[4][quadsPerRegister];
            for (int q = 0; q < quadsPerRegister; ++q)
            {
                const auto first = g * width + 4 * q;
                Float4 rows[4] { Float4::load (input[first] + i), Float4::load (input[first + 1] + i), Float4::load (input[first + 2] + i),
                                 Float4::load (input[first + 3] + i) };
                Float4::transpose (rows[0], rows[1], rows[2], rows[3]);
                for (int t = 0; t < 4; ++t)
                    quads[t][q] = rows[t];
            }
            for (int t = 0; t < 4; ++t)
                x[t].v[(size_t) g] = Ops::join (quads[t]);
        }
    }

    forcedinline void store4 (int i, const Wide<groups> (&y)[4]) const noexcept
    {
        for (int g = 0; g < groups; ++g)
        {
            Float4 quads[4][quadsPerRegister];
            for (int t = 0; t < 4; ++t)
                Ops::split (y[t].v[(size_t) g], quads[t]);
            for (int q = 0; q < quadsPerRegister; ++q)
            {
                Float4 rows[4] { quads[0][q], quads[1][q], quads[2][q], quads[3][q] };
                Float4::transpose (rows[0], rows[1], rows[2], rows[3]);
                const auto first = g * width + 4 * q;
                for (int l = 0; l < 4; ++l)
                    rows[l].store (output[first + l] + i);
            }
        }
    }

    forcedinline Wide<groups> gather (int i) const noexcept
    {
        Wide<groups> result;
        for (int g = 0; g < groups; ++g)
        {
            Float4 quads[quadsPerRegister];
            for (int q = 0; q < quadsPerRegister; ++q)
            {
                const auto first = g * width + 4 * q;
                quads[q] = Float4::lanes (input[first][i], input[first + 1][i], input[first + 2][i], input[first + 3][i]);
            }
            result.v[(size_t) g] = Ops::join (quads);
        }
        return result;
    }

    forcedinline void scatter (int i, const Wide<groups>& values) const noexcept
    {
        for (int g = 0; g < groups; ++g)
        {
            Float4 quads[quadsPerRegister];
            Ops::split (values.v[(size_t) g], quads);
            for (int q = 0; q < quadsPerRegister; ++q)
            {
                float lanes[4];
                quads[q].store (lanes);
                for (int l = 0; l < 4; ++l)
                    output[g * width + 4 * q + l][i] = lanes[l];
            }
        }
    }
};

/** Lane values of per-lane arrays (index s of each) in registers, and back. */
template <int groups>
forcedinline Wide<groups> loadLanes (float* const* arrays, int s) noexcept
{
    Wide<groups> result;
    for (int g = 0; g < groups; ++g)
    {
        Float4 quads[quadsPerRegister];
        for (int q = 0; q < quadsPerRegister; ++q)
        {
            const auto first = g * width + 4 * q;
            quads[q] = Float4::lanes (arrays[first][s], arrays[first + 1][s], arrays[first + 2][s], arrays[first + 3][s]);
        }
        result.v[(size_t) g] = Ops::join (quads);
    }
    return result;
}

template <int groups>
forcedinline void storeLanes (const Wide<groups>& values, float* const* arrays, int s) noexcept
{
    for (int g = 0; g < groups; ++g)
    {
        Float4 quads[quadsPerRegister];
        Ops::split (values.v[(size_t) g], quads);
        for (int q = 0; q < quadsPerRegister; ++q)
        {
            float lanes[4];
            quads[q].store (lanes);
            for (int l = 0; l < 4; ++l)
                arrays[g * width + 4 * q + l][s] = lanes[l];
        }
    }
}

/** One 2x stage up over width x groups lanes, n input samples: four at a time, the rest one by one.
    states[l] is lane l's all-pass state array. */
template <int groups, int fixedDirect = 0, int fixedTotal = 0>
void stageUp (const VoiceOversampler::Sections& designed, float* const* states, const float* const* inputs, float* const* outputs, int n) noexcept
{
    // With the section counts known when compiling, the loops over sections unroll and the states stay in registers.
    auto sections = designed;
    if constexpr (fixedTotal > 0)
    {
        sections.direct = fixedDirect;
        sections.total = fixedTotal;
    }
    std::array<Wide<groups>, (size_t) (fixedTotal > 0 ? fixedTotal : VoiceOversampler::maximumSections)> state;
    for (int s = 0; s < sections.total; ++s)
        state[(size_t) s] = loadLanes<groups> (states, s);

    const LaneBuffers<groups> buffers { inputs, outputs };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Wide<groups> x[4], even[4], odd[4];
        buffers.load4 (i, x);
        for (int t = 0; t < 4; ++t)
        {
            even[t] = allPass (x[t], state.data(), sections, 0, sections.direct);
            odd[t] = allPass (x[t], state.data(), sections, sections.direct, sections.total);
        }
        const Wide<groups> first[4] { even[0], odd[0], even[1], odd[1] };
        const Wide<groups> second[4] { even[2], odd[2], even[3], odd[3] };
        buffers.store4 (2 * i, first);
        buffers.store4 (2 * i + 4, second);
    }
    for (; i < n; ++i)
    {
        const auto x = buffers.gather (i);
        buffers.scatter (2 * i, allPass (x, state.data(), sections, 0, sections.direct));
        buffers.scatter (2 * i + 1, allPass (x, state.data(), sections, sections.direct, sections.total));
    }

    for (int s = 0; s < sections.total; ++s)
        storeLanes<groups> (state[(size_t) s], states, s);
}

/** One 2x stage down over the lanes, n output samples; delays[l] points to lane l's delayed-path sample. */
template <int groups, int fixedDirect = 0, int fixedTotal = 0>
void stageDown (const VoiceOversampler::Sections& designed, float* const* states, float* const* delays, const float* const* inputs,
                float* const* outputs, int n) noexcept
{
    auto sections = designed;
    if constexpr (fixedTotal > 0)
    {
        sections.direct = fixedDirect;
        sections.total = fixedTotal;
    }
    std::array<Wide<groups>, (size_t) (fixedTotal > 0 ? fixedTotal : VoiceOversampler::maximumSections)> state;
    for (int s = 0; s < sections.total; ++s)
        state[(size_t) s] = loadLanes<groups> (states, s);
    auto delay = loadLanes<groups> (delays, 0);

    const auto half = Ops::fill (0.5f);
    const auto mean = [&] (const Wide<groups>& direct) {
        Wide<groups> result;
        for (size_t g = 0; g < (size_t) groups; ++g)
            result.v[g] = (delay.v[g] + direct.v[g]) * half;
        return result;
    };

    const LaneBuffers<groups> buffers { inputs, outputs };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Wide<groups> first[4], second[4], y[4];
        buffers.load4 (2 * i, first);
        buffers.load4 (2 * i + 4, second);
        for (int t = 0; t < 4; ++t)
        {
            const auto* pair = (t < 2 ? first : second) + 2 * (t % 2);
            const auto direct = allPass (pair[0], state.data(), sections, 0, sections.direct);
            const auto delayed = allPass (pair[1], state.data(), sections, sections.direct, sections.total);
            y[t] = mean (direct);
            delay = delayed;
        }
        buffers.store4 (i, y);
    }
    for (; i < n; ++i)
    {
        const auto direct = allPass (buffers.gather (2 * i), state.data(), sections, 0, sections.direct);
        const auto delayed = allPass (buffers.gather (2 * i + 1), state.data(), sections, sections.direct, sections.total);
        buffers.scatter (i, mean (direct));
        delay = delayed;
    }

    for (int s = 0; s < sections.total; ++s)
        storeLanes<groups> (state[(size_t) s], states, s);
    storeLanes<groups> (delay, delays, 0);
}

/** stageUp and stageDown with the section counts of the framework's designs fixed when compiling
    (any other design runs with counts read at run time). */
template <int groups>
void stageUpAny (const VoiceOversampler::Sections& sections, float* const* states, const float* const* inputs, float* const* outputs, int n) noexcept
{
    if (sections.direct == 4 && sections.total == 7)
        return stageUp<groups, 4, 7> (sections, states, inputs, outputs, n);
    if (sections.direct == 3 && sections.total == 5)
        return stageUp<groups, 3, 5> (sections, states, inputs, outputs, n);
    stageUp<groups> (sections, states, inputs, outputs, n);
}

template <int groups>
void stageDownAny (const VoiceOversampler::Sections& sections, float* const* states, float* const* delays, const float* const* inputs,
                   float* const* outputs, int n) noexcept
{
    if (sections.direct == 3 && sections.total == 6)
        return stageDown<groups, 3, 6> (sections, states, delays, inputs, outputs, n);
    if (sections.direct == 2 && sections.total == 4)
        return stageDown<groups, 2, 4> (sections, states, delays, inputs, outputs, n);
    stageDown<groups> (sections, states, delays, inputs, outputs, n);
}
