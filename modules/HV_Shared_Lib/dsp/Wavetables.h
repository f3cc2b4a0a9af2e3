#pragma once

#include <memory>

namespace halvane
{
/** Precomputed basic waveforms and noise, 65,536 floats per table, so that audio-rate code only
    indexes tables.

    Build once with initialise() (not real-time safe: allocates), then read from any thread. The
    white-noise table is Gaussian (standard deviation 0.1) from a Mersenne Twister with the fixed seed
    5489, so two fresh objects hold identical noise; the pink table runs Paul Kellet's filter over it.
*/
class Wavetables
{
public:
    static constexpr int tableSize = 65536;

    Wavetables() = default;
    virtual ~Wavetables() = default;

    /** Builds every table: noise, sine, quarter sine, ramp, square, unipolar square, then triangle. */
    virtual void initialise();

    virtual void createNoiseTables();
    virtual void createSineTable();
    virtual void createQuarterSineTable();
    virtual void createRampTable();
    virtual void createSquareTable();
    virtual void createUnipolarSquareTable();

    /** Each returns the table's 65,536 entries, or nullptr before it was built. */
    const float* getWhiteNoise() const noexcept { return whiteNoise.get(); }
    const float* getPinkNoise() const noexcept { return pinkNoise.get(); }
    const float* getSine() const noexcept { return sine.get(); }
    const float* getQuarterSine() const noexcept { return quarterSine.get(); }
    const float* getRamp() const noexcept { return ramp.get(); }
    const float* getSquare() const noexcept { return square.get(); }
    const float* getUnipolarSquare() const noexcept { return unipolarSquare.get(); }
    const float* getTriangle() const noexcept { return triangle.get(); }

    /** The process-wide set the voice oscillators share, built on first use (thread-safe). */
    static const Wavetables& getShared();

private:
    using Table = std::unique_ptr<float[]>;
    static Table makeTable();
    void createTriangleTable();

    // Pink-noise filter state; a rebuild continues from it.
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;

    Table whiteNoise, pinkNoise, sine, quarterSine, ramp, square, unipolarSquare, triangle;
};
} // namespace halvane
