/*
 * Proves that the block-based oscillator produces the same bits as the per-sample reference, and
 * offers a benchmark of the two. A templated pair wires two oscillators of either type with
 * identical seeds, modulation and moving settings. Both pairs are then driven through the same
 * uneven sub-blocks and compared after each one. Within a pair the master must render before the
 * slave, which reads its phase record and modulation output.
 */
#include "ReferenceVoiceOscillator.h"

#include "HV_Shared_Lib/dsp/RandomSource.h"
#include "dsp/VoiceOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using osmira::dsp::PolyModBus;
using osmira::dsp::Vintage;
using osmira::dsp::WheelDestination;

namespace
{
constexpr int capacity = 64;

/** Wheel modulation with a noise-like step per value handed out, so two oscillators that ask for
    different values, or in a different order, part ways at once. */
class SteppingWheel final : public osmira::dsp::WheelModulationSource
{
public:
    // Indexed by the numeric value of the destination.
    std::array<bool, 5> enabled {};
    std::uint32_t steps = 0;

    bool isWheelModulationEnabled (WheelDestination d) const noexcept override { return enabled[static_cast<size_t> (d)]; }

    // A disabled destination returns 0 without advancing the step counter, so the counter records
    // enabled requests only.
    float getWheelModulation (WheelDestination d, int) noexcept override { return isWheelModulationEnabled (d) ? next() : 0.0f; }

    void fillWheelModulation (WheelDestination first, WheelDestination second, int start, int n, float* firstOut,
                              float* secondOut) noexcept override
    {
        for (int i = start; i < start + n; ++i)
        {
            // Both values are drawn for each sample, first then second, even if an output is null.
            // An enabled destination therefore uses up a step whether or not its value is stored.
            const auto a = getWheelModulation (first, i);
            const auto b = getWheelModulation (second, i);
            if (firstOut != nullptr)
                firstOut[i - start] = a;
            if (secondOut != nullptr)
                secondOut[i - start] = b;
        }
    }

private:
    float next() noexcept
    {
        ++steps;
        // A slow sine of height 0.45 plus a jitter from 0 to just under 0.05, taken from the top
        // four bits of the product. The unsigned multiplication wraps by definition, so the
        // sequence is repeatable.
        return 0.45f * std::sin (0.0021f * static_cast<float> (steps)) + 0.05f * static_cast<float> ((steps * 2654435761u) >> 28) / 16.0f;
    }
};

// The order has to match the text array in describe, which is indexed by this value.
enum class Modulation { none, polyMod, polyModWithoutEnvelope, wheel, both };

// Cases are brace-initialised by position, so inserting or moving a field changes the meaning of
// the existing lists.
struct OscillatorCase
{
    bool sawtooth, square, triangle, sync;
    Modulation modulation;
    float slaveNote, masterNote, rate;
    bool extremeRatio = false, switchesMove = false;
    float slaveReference = 440.0f;
};

/** A voice's two oscillators wired as the voice wires them: oscillator 2 renders first and feeds
    oscillator 1's sync and poly-mod. */
template <typename Oscillator>
struct Pair
{
    // Index 0 and 1 select the two oscillators' tolerances and wheel destinations, both on voice
    // 9, whose vintage offset is not zero.
    Oscillator slave { 0, 9 }, master { 1, 9 };
    PolyModBus bus;
    SteppingWheel wheel;
    Vintage vintage;
    std::array<float, capacity> envelope {};

    // The oscillators and the bus keep pointers into this object, so a Pair must stay where it was
    // built. Seeds come before prepare, which draws the start phases, and the buffer pointers are
    // taken after it.
    Pair (const OscillatorCase& c, std::uint64_t seed)
    {
        // The same base seed gives both oscillator types the same two start phases, without which
        // no comparison could match.
        slave.setRandomSeed (halvane::RandomSource::deriveSeed (seed, 0));
        master.setRandomSeed (halvane::RandomSource::deriveSeed (seed, 1));
        slave.prepare (c.rate, capacity);
        master.prepare (c.rate, capacity);
        slave.setSyncSource (master.getPhaseRecord());
        vintage.update (0.8f, false);
        slave.setVintage (&vintage);
        master.setVintage (&vintage);

        const auto polyMod = c.modulation == Modulation::polyMod || c.modulation == Modulation::polyModWithoutEnvelope
                          || c.modulation == Modulation::both;
        bus.envelopeBuffer = c.modulation == Modulation::polyModWithoutEnvelope ? nullptr : envelope.data();
        bus.oscillator2Buffer = master.getModulationOutput();
        bus.envelopeAmount = 0.35f;
        bus.oscillator2Amount = 0.7f;
        // The bus is attached in every case; these flags alone decide whether it has an effect.
        bus.toFrequency1 = polyMod;
        bus.toPulseWidth1 = polyMod;
        slave.setPolyModInput (&bus);
        slave.setReferenceFrequency (c.slaveReference);

        if (c.modulation == Modulation::wheel || c.modulation == Modulation::both)
            wheel.enabled = { false, true, true, true, true };
        slave.setWheelSource (&wheel);
        master.setWheelSource (&wheel);

        // The untracked low-frequency master starts at -47 semitones and the bend takes it to
        // -143, nearly 18 octaves below the reference. The slave sits at the top of its range,
        // which makes the sync ratio enormous.
        if (c.extremeRatio)
        {
            master.setKeyboardTracking (false);
            master.setLowFrequency (true);
            master.setFrequencyValue (0.0f);
            master.setBend (-96.0f);
            slave.setFrequencyValue (1.0f);
        }
        apply (c, 0);
    }

    /** The voice's per-block settings: gliding pitches, moving pulse widths and bend, and (when asked)
        waveform and sync switches that change while the notes sound. */
    void apply (const OscillatorCase& c, int block)
    {
        const auto k = static_cast<float> (block);
        auto saw = c.sawtooth, square = c.square, triangle = c.triangle, sync = c.sync;
        if (c.switchesMove)
        {
            // Comparing with the condition keeps the case's switch while it is true and inverts it
            // while it is false. At block 3 only the sawtooth is flipped; the different periods of
            // 3, 5, 7 and 11 blocks mix the combinations.
            saw = ((block / 3) % 2 == 0) == saw;
            square = ((block / 5) % 2 == 0) == square;
            triangle = ((block / 7) % 2 == 0) == triangle;
            sync = ((block / 11) % 2 == 0) == sync;
        }
        for (auto* o : { &slave, &master })
        {
            o->setSawtooth (saw);
            o->setSquare (square);
            o->setTriangle (triangle);
        }
        slave.setSync (sync);
        slave.setPitch (c.slaveNote + 14.0f * std::sin (0.013f * k));
        // Swings from -0.05 to 1.05, past both ends of the control, so the clamping is exercised
        // as well.
        slave.setPulseWidth (0.5f + 0.55f * std::sin (0.031f * k));
        master.setPulseWidth (0.5f - 0.4f * std::sin (0.017f * k));
        master.setFine (0.3f * std::sin (0.007f * k));
        if (! c.extremeRatio)
        {
            master.setPitch (c.masterNote + 5.0f * std::sin (0.011f * k));
            slave.setBend (0.8f * std::sin (0.023f * k));
        }
        for (int i = 0; i < capacity; ++i) // a slow rise and fall, cheap enough for the cost benchmark
            envelope[static_cast<size_t> (i)] = static_cast<float> (std::abs ((block * capacity + i) % 6000 - 3000)) / 3000.0f;
    }

    void process (int start, int n)
    {
        // The slave reads the master's buffers at these same positions, so the reverse order would
        // give it stale samples.
        master.process (start, n);
        slave.process (start, n);
    }
};

template <typename T>
bool sameBits (const T* a, const T* b, int n)
{
    // Stricter than comparing floats: 0 and -0 differ. Identical NaN patterns count as equal,
    // where == would reject them.
    return std::memcmp (a, b, sizeof (T) * static_cast<size_t> (n)) == 0;
}

std::string describe (const OscillatorCase& c)
{
    const char* modulation[] { "none", "poly-mod", "poly-mod without envelope", "wheel", "poly-mod and wheel" };
    return std::string ("saw ") + (c.sawtooth ? "on" : "off") + ", square " + (c.square ? "on" : "off") + ", triangle "
         + (c.triangle ? "on" : "off") + ", sync " + (c.sync ? "on" : "off") + ", modulation " + modulation[static_cast<int> (c.modulation)]
         + ", slave " + std::to_string (c.slaveNote) + ", master " + std::to_string (c.masterNote) + ", rate " + std::to_string (c.rate)
         + (c.extremeRatio ? ", extreme ratio" : "") + (c.switchesMove ? ", switches move" : "")
         + ", slave reference " + std::to_string (c.slaveReference);
}

/** Renders a case through the block oscillator and the per-sample one in sub-blocks of varying length
    and position, and compares every output, modulation output and phase record bit for bit. */
void expectSameBits (const OscillatorCase& c, int numBlocks)
{
    SCOPED_TRACE (describe (c));
    Pair<osmira::dsp::VoiceOscillator> block (c, 12345);
    Pair<osmira::test::ReferenceVoiceOscillator> reference (c, 12345);

    // The split counter carries on across blocks, so the cuts keep moving.
    for (int b = 0, split = 0; b < numBlocks; ++b)
    {
        block.apply (c, b);
        reference.apply (c, b);
        for (int start = 0; start < capacity; ++split)
        {
            // The first block is cut into 1, 24, 7, 30 and 2 samples, the last being shortened
            // from 13 to fit.
            const auto n = std::min (capacity - start, 1 + (split * 23) % 40);
            block.process (start, n);
            reference.process (start, n);

            const auto samePair = [&] (const auto& x, const auto& y, const char* name)
            {
                // Each phase record is compared as two floats, which relies on it holding just
                // phase and frequency without padding. The final frequency is checked too.
                const auto ok = sameBits (x.getOutput() + start, y.getOutput() + start, n)
                             && sameBits (x.getModulationOutput() + start, y.getModulationOutput() + start, n)
                             && sameBits (reinterpret_cast<const float*> (x.getPhaseRecord() + start),
                                          reinterpret_cast<const float*> (y.getPhaseRecord() + start), 2 * n)
                             && x.getFrequency() == y.getFrequency();
                EXPECT_TRUE (ok) << name << " differs in block " << b << ", samples " << start << " .. " << start + n - 1;
                return ok;
            };
            // Oscillator 2 is checked first because its error would spread into oscillator 1.
            // Stopping at the first mismatch keeps one fault from flooding the log.
            if (! samePair (block.master, reference.master, "oscillator 2") || ! samePair (block.slave, reference.slave, "oscillator 1"))
                return;
            start += n;
        }
    }
    // Equal counts catch a wheel request that was added or dropped without showing in the audio.
    // The check below makes sure the wheel was really consulted.
    EXPECT_EQ (block.wheel.steps, reference.wheel.steps);
    if (c.modulation == Modulation::wheel || c.modulation == Modulation::both)
        EXPECT_GT (block.wheel.steps, 0u);
}
} // namespace

TEST (VoiceOscillatorBlock, EveryWaveformSyncAndModulationGivesThePerSampleOscillatorsBits)
{
    // The three low bits select sawtooth, square and triangle, so 5 means sawtooth with triangle.
    // Together with sync and modulation this makes 64 cases.
    for (int waveforms = 0; waveforms < 8; ++waveforms)
        for (bool sync : { false, true })
            for (auto modulation : { Modulation::none, Modulation::polyMod, Modulation::wheel, Modulation::both })
                expectSameBits ({ (waveforms & 1) != 0, (waveforms & 2) != 0, (waveforms & 4) != 0, sync, modulation, 73.0f, 55.0f, 48000.0f },
                                120);
}

TEST (VoiceOscillatorBlock, HighLowAndExtremePitchesGiveThePerSampleOscillatorsBits)
{
    const OscillatorCase cases[] {
        { true, true, true, true, Modulation::both, 124.0f, 40.0f, 44100.0f },           // clamped at the top, rolled off
        { true, true, true, false, Modulation::both, 126.0f, 118.0f, 96000.0f },
        { true, true, false, true, Modulation::polyModWithoutEnvelope, 60.0f, 84.0f, 48000.0f }, // slave slower than its master
        { true, true, true, true, Modulation::none, 127.0f, 60.0f, 48000.0f, true },     // ratios of millions
        { false, true, true, true, Modulation::wheel, 127.0f, 60.0f, 44100.0f, true },
        { false, false, true, false, Modulation::polyMod, 20.0f, 10.0f, 48000.0f },
        // A slave at 0 Hz: no ratio and no increment, where even the unused pulse reaches the output.
        { true, false, false, true, Modulation::none, 60.0f, 48.0f, 48000.0f, false, false, 0.0f },
        { true, false, true, true, Modulation::polyMod, 60.0f, 48.0f, 48000.0f, false, false, 0.0f },
    };
    for (const auto& c : cases)
        expectSameBits (c, 200);
}

TEST (VoiceOscillatorBlock, SwitchingWaveformsAndSyncWhileSoundingGivesThePerSampleOscillatorsBits)
{
    // The last two values leave the extreme ratio off and turn the moving switches on.
    for (auto modulation : { Modulation::none, Modulation::both })
        for (bool sync : { false, true })
            expectSameBits ({ true, false, true, sync, modulation, 79.0f, 52.0f, 48000.0f, false, true }, 400);
}

namespace
{
template <typename Oscillator>
double nanosecondsPerSample (const OscillatorCase& c)
{
    Pair<Oscillator> pair (c, 99);
    // 3000 blocks of 64, or four seconds of sound at 48 kHz.
    constexpr int blocks = 48000 * 4 / capacity;
    const auto begin = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        // The settings are applied inside the timed loop, so their cost is part of both results;
        // building the pair is not.
        pair.apply (c, b);
        pair.process (0, capacity);
    }
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    return 1.0e9 * elapsed / (blocks * capacity);
}
} // namespace

/** The cost of one voice's two oscillators per sample, block paths against the per-sample reference
    (without wheel modulation, whose test source here costs more than the oscillators).
    Run with --gtest_also_run_disabled_tests --gtest_filter='*OscillatorCost*' (pin it to one core). */
TEST (VoiceOscillatorBlock, DISABLED_OscillatorCostBenchmark)
{
    const std::pair<const char*, OscillatorCase> cases[] {
        { "sync, saw and square, poly-mod", { true, true, false, true, Modulation::polyMod, 73.0f, 55.0f, 48000.0f } },
        { "free, saw and square, poly-mod", { true, true, false, false, Modulation::polyMod, 73.0f, 55.0f, 48000.0f } },
        { "free, saw only, unmodulated", { true, false, false, false, Modulation::none, 73.0f, 55.0f, 48000.0f } },
    };
    for (const auto& [name, c] : cases)
    {
        auto reference = 1.0e9, block = 1.0e9;
        // The fastest of three alternating rounds is kept, which reduces the influence of other
        // load on the machine.
        for (int round = 0; round < 3; ++round)
        {
            reference = std::min (reference, nanosecondsPerSample<osmira::test::ReferenceVoiceOscillator> (c));
            block = std::min (block, nanosecondsPerSample<osmira::dsp::VoiceOscillator> (c));
        }
        // The final factor is reference time over block time, so values above 1 mean the block
        // version is faster.
        std::printf ("%s: %.1f ns per sample per pair, per-sample reference %.1f ns (%.2f x)\n", name, block, reference, reference / block);
    }
}
