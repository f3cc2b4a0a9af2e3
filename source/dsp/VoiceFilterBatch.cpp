/*
 * Runs the stage equations of a batch of voice filters in place, choosing between the filter's own
 * scalar code for a single filter, registers of four lanes, and registers of eight. Both
 * processStages overloads decide in the same order, and LaneDispatch then picks how many registers
 * the batch needs. The lane width depends on a processor check made once during static
 * initialisation and on an atomic switch that setWideLanesAllowed can flip while the program runs.
 */
#include "VoiceFilterBatch.h"

#include "dsp/Float4.h"
#include "dsp/VoiceFilterBatchLanes.h"

#include <atomic>

namespace osmira::dsp
{
namespace
{
    /** Float4 as the lane kernels' register type. */
    struct Float4Lanes
    {
        Float4 f;

        static constexpr int width = 4;

        static Float4Lanes fill (float x) noexcept { return { Float4::fill (x) }; }

        template <typename Read>
        static Float4Lanes gather (Read&& read) noexcept
        {
            return { Float4::lanes (read (0), read (1), read (2), read (3)) };
        }

        void store (float* destination) const noexcept { f.store (destination); }

        /** Four samples from each lane's row, column j holding sample j of every lane. */
        static void loadColumns (const float* const* rows, Float4Lanes (&columns)[4]) noexcept
        {
            Float4 a = Float4::load (rows[0]), b = Float4::load (rows[1]), c = Float4::load (rows[2]), d = Float4::load (rows[3]);
            Float4::transpose (a, b, c, d);
            columns[0].f = a;
            columns[1].f = b;
            columns[2].f = c;
            columns[3].f = d;
        }

        static void storeColumns (const Float4Lanes (&columns)[4], float* const* rows) noexcept
        {
            // Transposing is its own inverse, so the call used in loadColumns also turns the
            // columns back into one row per lane; it works in place, hence the copies of the const
            // columns.
            Float4 a = columns[0].f, b = columns[1].f, c = columns[2].f, d = columns[3].f;
            Float4::transpose (a, b, c, d);
            a.store (rows[0]);
            b.store (rows[1]);
            c.store (rows[2]);
            d.store (rows[3]);
        }

        friend Float4Lanes operator+ (Float4Lanes a, Float4Lanes b) noexcept { return { a.f + b.f }; }
        friend Float4Lanes operator- (Float4Lanes a, Float4Lanes b) noexcept { return { a.f - b.f }; }
        friend Float4Lanes operator* (Float4Lanes a, Float4Lanes b) noexcept { return { a.f * b.f }; }
        friend Float4Lanes operator/ (Float4Lanes a, Float4Lanes b) noexcept { return { a.f / b.f }; }
        friend Float4Lanes min (Float4Lanes a, Float4Lanes b) noexcept { return { min (a.f, b.f) }; }
        friend Float4Lanes max (Float4Lanes a, Float4Lanes b) noexcept { return { max (a.f, b.f) }; }
        friend Float4Lanes copysign (Float4Lanes a, Float4Lanes b) noexcept { return { copysign (a.f, b.f) }; }
    };

    /** One filter alone gains nothing from the lanes: its own scalar stages, on the batch's data. */
    template <typename Filter>
    void processAlone (Filter& filter, int n) noexcept
    {
        auto* samples = filter.getBatchSamples();
        const auto* coefficients = filter.getBatchCoefficients();
        auto& stages = filter.getBatchStages();
        // There is one set of coefficients per input sample but factor samples to filter: with a
        // factor of 4, samples 4 to 7 all use coefficients[1].
        for (int i = 0; i < n * VoiceOversampler::factor; ++i)
            samples[i] = Filter::processStages (stages, coefficients[i / VoiceOversampler::factor], samples[i]);
    }

    const bool wideLanesAvailable = VoiceFilterBatch::hasWideLanes();
    std::atomic<bool> wideLanesAllowed { true };

    /** Up to three baseline registers side by side step as fast as wide ones (whose divisions are
        slower, and which would add empty lanes): the wide lanes pay from the fourth register on. */
    bool useWideLanes (int count) noexcept
    {
        // Twelve filters fill three registers of four and stay on the baseline; thirteen would
        // need a fourth, so they take two registers of eight instead. Relaxed order is enough
        // because the flag guards no other data.
        return count > 3 * Float4Lanes::width && wideLanesAvailable && wideLanesAllowed.load (std::memory_order_relaxed);
    }
} // namespace

void VoiceFilterBatch::processStages (Rev12Filter* const* filters, int count, int n) noexcept
{
    if (count <= 0)
        return;
    if (count == 1)
        return processAlone (*filters[0], n);
    if (useWideLanes (count))
        return processWideLanes (filters, count, n);
    // Five registers of four lanes hold the class's width of 20. Six filters take (6 + 3) / 4 = 2
    // registers and leave two lanes spare.
    LaneDispatch<Float4Lanes, 5>::run<Rev12Filter, Rev12Kernel> (filters, count, n);
}

void VoiceFilterBatch::processStages (Rev3Filter* const* filters, int count, int n) noexcept
{
    if (count <= 0)
        return;
    if (count == 1)
        return processAlone (*filters[0], n);
    if (useWideLanes (count))
        return processWideLanes (filters, count, n);
    LaneDispatch<Float4Lanes, 5>::run<Rev3Filter, Rev3Kernel> (filters, count, n);
}

void VoiceFilterBatch::setWideLanesAllowed (bool allowed) noexcept
{
    wideLanesAllowed.store (allowed);
}
} // namespace osmira::dsp
