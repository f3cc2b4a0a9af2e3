// The cutoff and coefficients are computed a run of samples at a time; these tests drive the filters
// and a copy of the former sample-by-sample computation (reference/) through the same busy sequence
// of settings, notes, modulation and block sizes, and require bit-identical output and coefficients.

#include "dsp/Rev12Filter.h"
#include "dsp/Rev3Filter.h"
#include "dsp/Vintage.h"
#include "reference/ReferenceRev12Filter.h"
#include "reference/ReferenceRev3Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

using namespace osmira::dsp;

namespace
{
// Upper limit for a block and for start + n; the filters are prepared with it and the shared
// buffers have this size.
constexpr int maximumBlock = 64;

/** Wheel modulation that depends only on the block and the position, so two filters read the same. */
class FakeWheel : public WheelModulationSource
{
public:
    bool enabled = true;
    int block = 0;

    // Blocks are 97 apart, more than the 64 positions of one block, so no two blocks read the same
    // stretch: block 0 covers 0 to 63 and block 1 starts at 97. The factor 1.3 takes the
    // modulation beyond -1 to 1.
    float value (int position) const noexcept { return std::sin (0.037f * static_cast<float> (block * 97 + position)) * 1.3f; }
    bool isWheelModulationEnabled (WheelDestination) const noexcept override { return enabled; }
    float getWheelModulation (WheelDestination, int position) noexcept override { return value (position); }
    // Uses value() just as the single read does, so a filter that reads runs and one that reads
    // sample by sample get identical floats. Position start lands at index 0 of first; the second
    // buffer is left untouched.
    void fillWheelModulation (WheelDestination, WheelDestination, int start, int n, float* first, float*) noexcept override
    {
        for (int i = 0; i < n; ++i)
            first[i] = value (start + i);
    }
};

/** One filter with the voice's surroundings: its own Vintage, poly-mod bus and wheel. */
template <typename Filter>
struct Rig
{
    Filter filter { 3 };
    Vintage vintage;
    PolyModBus bus;
    FakeWheel wheel;

    // The filter and the bus keep pointers to this object's members and to the data of
    // oscillator2, so a Rig must stay where it was built and the vector must not be resized while
    // it lives.
    Rig (float rate, const std::vector<float>& oscillator2)
    {
        filter.prepare (rate, maximumBlock);
        vintage.update (0.8f, true);
        filter.setVintage (&vintage);
        filter.setWheelSource (&wheel);
        // Fetched after prepare, and from this rig's own filter, so each filter is modulated by
        // its own envelope.
        bus.envelopeBuffer = filter.getEnvelopeBuffer();
        bus.oscillator2Buffer = oscillator2.data();
        bus.oscillator2Amount = 0.4f;
        bus.envelopeAmount = 0.6f;
        filter.setPolyModBus (&bus);
        auto& envelope = filter.getEnvelope();
        envelope.setAttack (0.25f);
        envelope.setDecay (0.35f);
        envelope.setSustain (0.4f);
        envelope.setRelease (0.3f);
    }
};

template <typename T, typename U>
bool sameBits (const T& a, const U& b)
{
    // The two types may come from different namespaces, so equal size and plain copyable data are
    // demanded before the bytes are compared. Unlike ==, memcmp tells 0.0 from -0.0 and accepts
    // two NaNs with the same bits.
    static_assert (sizeof (T) == sizeof (U) && std::is_trivially_copyable_v<T> && std::is_trivially_copyable_v<U>);
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

// process compares the filtered audio; batch compares the coefficients between beginBatch and
// finishBatch and sends no audio through.
enum class Path
{
    process,
    batch
};

/** Drives the new and the reference filter through the same random sequence; every block's output,
    coefficients (batched blocks) and cutoff must match bit for bit. */
template <typename Filter, typename Reference>
void compareWithReference (float rate, Path path, unsigned seed)
{
    // One seeded generator feeds both filters, so a failing block comes up again at the same index
    // with the same library.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> oscillator2 (maximumBlock);
    Rig<Filter> now (rate, oscillator2);
    Rig<Reference> before (rate, oscillator2);
    std::vector<float> a (maximumBlock), b (maximumBlock);

    bool noteOn = false;
    double phase = 0.0;
    int mismatches = 0;

    // Stops after the first block that differs: the filters carry state onwards, so later blocks
    // would mostly repeat the same failure.
    for (int blockIndex = 0; blockIndex < 3000 && mismatches == 0; ++blockIndex)
    {
        // The thresholds below are cumulative: under 0.04 starts a note, 0.04 to 0.07 releases it,
        // and so on, while 0.31 and above changes nothing, about 69 blocks in 100. With no note
        // on, 0.04 to 0.07 falls through to the cutoff case.
        const auto event = unit (random);
        const auto value = unit (random);
        // The action runs twice, once for each filter, so random numbers must be drawn before the
        // call; drawn inside it, they would differ between the two.
        const auto both = [&] (auto&& action) { action (now.filter); action (before.filter); };

        if (event < 0.04f)
        {
            // Gives notes 24 to 83. A restart is possible only while a note is on, and then in
            // about half the cases.
            const auto note = 24 + static_cast<int> (value * 60.0f);
            const auto restart = noteOn && unit (random) < 0.5f;
            both ([&] (auto& f) { f.startNote (note, restart); });
            noteOn = true;
        }
        else if (event < 0.07f && noteOn)
        {
            both ([&] (auto& f) { f.getEnvelope().startRelease(); });
            noteOn = false;
        }
        else if (event < 0.15f)
            both ([&] (auto& f) { f.setCutoff (value); });
        else if (event < 0.20f)
            both ([&] (auto& f) { f.setResonance (value); });
        else if (event < 0.23f)
            both ([&] (auto& f) { f.setEnvelopeAmount (value); });
        else if (event < 0.25f)
            both ([&] (auto& f) { f.setQCompensation (static_cast<int> (value * 8.0f)); });
        else if (event < 0.27f)
        {
            const auto amount = unit (random);
            both ([&] (auto& f) { f.setKeyTracking (30 + static_cast<int> (value * 40.0f), amount); });
        }
        else if (event < 0.29f)
        {
            const auto on = value < 0.5f;
            now.wheel.enabled = before.wheel.enabled = on;
        }
        else if (event < 0.31f)
        {
            // One value sets three things: 0.7 turns the routing off but keeps both buffers, 0.85
            // also removes the envelope buffer, and 0.95 removes both. A null buffer therefore
            // goes together with toFilter being off.
            now.bus.toFilter = before.bus.toFilter = value < 0.6f;
            now.bus.envelopeBuffer = value < 0.8f ? now.filter.getEnvelopeBuffer() : nullptr;
            before.bus.envelopeBuffer = value < 0.8f ? before.filter.getEnvelopeBuffer() : nullptr;
            const auto oscillator = value < 0.9f ? oscillator2.data() : nullptr;
            now.bus.oscillator2Buffer = before.bus.oscillator2Buffer = oscillator;
        }
        now.wheel.block = before.wheel.block = blockIndex;

        // Short and long blocks, at varying positions of the voice's buffers.
        const auto n = 1 + static_cast<int> (unit (random) * unit (random) * (maximumBlock - 1));
        // n is 1 to 63, and the product of two random numbers favours short blocks. start is at
        // most 64 - n, so start + n stays within the buffers.
        const auto start = static_cast<int> (unit (random) * static_cast<float> (maximumBlock - n));
        // Refilled in place, because both buses hold a pointer to this data; the whole buffer is
        // written since start varies.
        for (int i = 0; i < maximumBlock; ++i)
            oscillator2[(size_t) i] = std::sin (0.05f * static_cast<float> (blockIndex + i));

        if (unit (random) < 0.05f)
        {
            // Nothing is compared in an idle block; a difference that arises here shows up in the
            // next block that is.
            both ([&] (auto& f) { f.idle (n); });
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            // A 110 Hz sawtooth between -0.8 and 0.8. The phase is a double counted in cycles and
            // carries over between blocks, so the wave has no jumps at block borders.
            phase += 110.0 / rate;
            a[(size_t) i] = b[(size_t) i] = static_cast<float> (0.8 * (2.0 * (phase - std::floor (phase)) - 1.0));
        }

        if (path == Path::process)
        {
            // Processing overwrites its input, which is why each filter has its own copy of the
            // same samples.
            now.filter.process (a.data(), n, start);
            before.filter.process (b.data(), n, start);
            for (int i = 0; i < n; ++i)
                if (! sameBits (a[(size_t) i], b[(size_t) i]))
                {
                    ADD_FAILURE() << "block " << blockIndex << " sample " << i << ": " << a[(size_t) i] << " != " << b[(size_t) i];
                    ++mismatches;
                    break;
                }
        }
        else
        {
            now.filter.beginBatch (n, start);
            before.filter.beginBatch (n, start);
            // The coefficients are read between beginBatch and finishBatch, while the batch is
            // open.
            const auto* x = now.filter.getBatchCoefficients();
            const auto* y = before.filter.getBatchCoefficients();
            for (int i = 0; i < n; ++i)
                if (! sameBits (x[i], y[i]))
                {
                    ADD_FAILURE() << "block " << blockIndex << " coefficients of sample " << i << " differ";
                    ++mismatches;
                    break;
                }
            now.filter.finishBatch();
            before.filter.finishBatch();
        }

        // Checked on both paths, and only in the stretch start to start + n - 1 that this block
        // covered.
        for (int i = 0; i < n; ++i)
            if (! sameBits (now.filter.getEnvelopeBuffer()[start + i], before.filter.getEnvelopeBuffer()[start + i]))
            {
                ADD_FAILURE() << "block " << blockIndex << " envelope sample " << i << " differs";
                ++mismatches;
                break;
            }

        // The cutoff left at the end of the block is compared as well, since it can differ without
        // showing in the output yet.
        if (! sameBits (now.filter.getCutoff(), before.filter.getCutoff()))
        {
            ADD_FAILURE() << "block " << blockIndex << " cutoff " << now.filter.getCutoff() << " != " << before.filter.getCutoff();
            ++mismatches;
        }
    }
}

struct Case
{
    float rate;
    Path path;
    unsigned seed;
};

// The paths alternate over rates from 22050 to 192000 Hz, and each case has its own seed and so
// its own sequence of events.
const Case cases[] { { 44100.0f, Path::process, 1 }, { 48000.0f, Path::batch, 2 }, { 96000.0f, Path::process, 3 },
                     { 96000.0f, Path::batch, 4 }, { 22050.0f, Path::process, 5 }, { 192000.0f, Path::batch, 6 } };
} // namespace

TEST (FilterBlockComputation, Rev12MatchesTheSampleBySampleComputation)
{
    for (const auto& c : cases)
    {
        // The failures are raised inside a shared function, so this trace is what tells which rate
        // and path they belong to.
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << (c.path == Path::process ? "process" : "batch"));
        compareWithReference<Rev12Filter, reference::Rev12Filter> (c.rate, c.path, c.seed);
    }
}

TEST (FilterBlockComputation, Rev3MatchesTheSampleBySampleComputation)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << (c.path == Path::process ? "process" : "batch"));
        compareWithReference<Rev3Filter, reference::Rev3Filter> (c.rate, c.path, c.seed);
    }
}
