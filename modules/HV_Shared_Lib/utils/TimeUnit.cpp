/*
 * Turns note lengths into short fraction text and works out the effective tempo. toString splits
 * off the whole notes, searches a table for the closest fraction that fits the space, then
 * rewrites it as a triplet or dotted note. The tempo setters share atomics: each stores its own
 * input, derives the effective tempo from the mode and the host tempo, and notifies last, so that
 * listeners hear the result.
 */
#include "HV_Shared_Lib/utils/TimeUnit.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace halvane::varn::qlt
{
namespace
{
    // Ascending order matters: the search stops at the first denominator that does not fit, and on
    // equal error the earlier one stays, so 0.5 gives 1/2 and not 2/4.
    constexpr int candidateDenominators[] = { 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024 };
    constexpr int maximumDigits = 4;
    constexpr double nearlyWhole = 1.00001; // a length a hair below a whole number reads as that number
    constexpr double largestWhole = 1.0e9;  // keeps the conversions to int defined

    int powerOfTen (int digits) noexcept
    {
        auto result = 1;
        for (int i = 0; i < digits; ++i)
            result *= 10;
        return result;
    }

    std::string format (const char* pattern, int a, int b = 0, int c = 0)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), pattern, a, b, c);
        return buffer;
    }
} // namespace

int TimeUnit::toString (char* destination, double wholeNotes, int maximumLength) const
{
    maximumLength = std::max (0, maximumLength);

    auto x = wholeNotes * nearlyWhole;
    if (! std::isfinite (x) || x < 0.0)
        x = 0.0;
    x = std::min (x, largestWhole);

    // Rounds down: 1.99 gives nearbyint (3.48) = 3, halved to 1. The doubled largestWhole, 2e9,
    // still fits an int.
    const auto whole = static_cast<int> (std::nearbyint (2.0 * x - 0.5)) >> 1;

    std::string text;
    auto used = 0;
    if (whole > 0)
    {
        text = format ("%d/1", whole);
        used = static_cast<int> (text.size()) + 1;
    }

    // The 1 is the slash. With maximumLength 8 and no whole part, 7 remain: three numerator digits
    // and four for the denominator.
    const auto room = maximumLength - used - 1;
    const auto numeratorDigits = std::min (room / 2, maximumDigits);
    const auto denominatorDigits = std::min (room - numeratorDigits, maximumDigits);

    if (numeratorDigits <= 0)
    {
        if (maximumLength < used)
            text.clear();
    }
    else
    {
        const auto numLimit = powerOfTen (numeratorDigits);
        const auto denLimit = powerOfTen (std::max (0, denominatorDigits));
        const auto fraction = x - whole;

        auto bestError = 1.0;
        auto numerator = 0;
        auto denominator = 1;

        for (const auto d : candidateDenominators)
        {
            const auto n = static_cast<int> (std::floor (d * fraction + 0.5));
            // The second case trades a numerator digit for a denominator digit: with both limits
            // at 100, 1/128 still fits.
            const auto fits = (n <= numLimit - 1 && d <= denLimit - 1) || (10 * n <= numLimit - 1 && d <= 10 * denLimit - 1);

            if (! fits)
                break;

            const auto error = std::abs (fraction - static_cast<double> (n) / d);
            if (error < bestError)
            {
                // From sixteenths on, a numerator above 8 ends the search: 0.5625 stays at 7/12,
                // written "7/8T", instead of 9/16.
                if (numLimit - 1 > 9 && d >= 16 && n > 8)
                    break;

                bestError = error;
                numerator = n;
                denominator = d;
            }
        }

        const char* mark = "";
        if (denominator % 3 == 0)
        {
            // A triplet lasts two thirds of the plain note, so 1/12 becomes "1/8T".
            denominator = static_cast<int> (denominator / 1.5);
            mark = "T";
        }

        if (numerator == 3)
        {
            // A dotted note lasts one and a half times the plain one, so 3/8 becomes "1/4D".
            numerator = 1;
            denominator = static_cast<int> (denominator * 0.5);
            mark = "D";
        }

        if (whole == 0 && numerator == 0)
            text.assign (1, '0'); // (assigning the literal trips a false -Wrestrict in GCC 12)
        else if (denominator == numerator)
            text = format ("%d/1", whole + 1);
        else if (numerator > 0)
            text = whole > 0 ? format ("%d %d/%d", whole, numerator, denominator) + mark
                             : format ("%d/%d", numerator, denominator) + mark;
    }

    const auto length = std::min (static_cast<int> (text.size()), maximumLength);
    std::copy (text.begin(), text.begin() + length, destination);
    destination[length] = 0;
    return length + 1;
}

void TimeUnit::setUnitCode (int code) noexcept
{
    atomicUnitCode.store (code);
}

void TimeUnit::setSynced (bool shouldBeSynced)
{
    synced.exchange (shouldBeSynced);
    setUnitCode (shouldBeSynced ? syncedUnitCode : freeUnitCode);
    tempo.store (shouldBeSynced ? hostTempo.load() : freeTempo);
    notify();
}

void TimeUnit::setHostTempo (double bpm)
{
    // Owners divide by the tempo: a host tempo that is not finite or outside 1..999 BPM is ignored.
    if (! (std::isfinite (bpm) && bpm >= minimumHostTempo && bpm <= maximumHostTempo))
        return;

    hostTempo.store (bpm);
    // While free, listeners hear 120 again, but hostTempo keeps the new value: after setHostTempo
    // (90), setSynced (true) switches to 90.
    tempo.store (synced.load() ? bpm : freeTempo);
    notify();
}

void TimeUnit::notify()
{
    const auto effective = static_cast<float> (tempo.load());
    listeners.call ([effective] (Listener& listener) { listener.timeUnitTempoChanged (effective); });
}
} // namespace halvane::varn::qlt
