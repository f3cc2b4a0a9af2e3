#include "parameters/EffectRateConverters.h"

#include "parameters/Identifiers.h"
#include "parameters/ValueConverters.h"
#include "parameters/ValueTextTables.h"
#include "utils/SyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace osmira::utils::scaling
{
namespace
{
    using Matcher = std::function<bool (const juce::String& parameterID)>;

    /** The last parameter of the group whose id matches (nullptr when none). */
    const juce::AudioProcessorParameter* findSibling (const halvane::ProcessorParameterGroup& group, const Matcher& matches)
    {
        const juce::AudioProcessorParameter* found = nullptr;

        for (const auto* parameter : group.getParameters (true))
            if (const auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
                if (matches (withID->getParameterID()))
                    found = parameter;

        return found;
    }

    bool isSiblingOn (const halvane::ProcessorParameterGroup& group, const Matcher& matches)
    {
        const auto* sibling = findSibling (group, matches);
        return sibling != nullptr && sibling->getValue() != 0.0f;
    }

    bool isRevision3 (const halvane::ProcessorParameterGroup& group)
    {
        return isSiblingOn (group, [] (const juce::String& id) { return id.contains (ids::FilterRev); });
    }

    bool isSynced (const halvane::ProcessorParameterGroup& group, const juce::String& syncID)
    {
        return isSiblingOn (group, [&syncID] (const juce::String& id) { return id == syncID; });
    }

    struct CutoffCurve
    {
        float topHz, octaves, lowestHz, highestHz;
    };

    constexpr CutoffCurve revision12Cutoff { 12735.0f, 10.474f, 10.0f, 8800.0f };
    constexpr CutoffCurve revision3Cutoff { 13300.0f, 10.566f, 25.0f, 8400.0f };

    juce::String syncedRateText (const juce::Array<float>& table, int index)
    {
        const auto beats = juce::isPositiveAndBelow (index, table.size()) ? table[index] : 0.0f;
        const auto name = tables::findSyncNoteName (beats);
        return name.isNotEmpty() ? name : formatDefault (beats);
    }

    float indexOfExactly (const juce::Array<float>& table, float beats) noexcept
    {
        for (int i = 0; i < table.size(); ++i)
            if (table[i] == beats)
                return static_cast<float> (i);

        return -1.0f;
    }

    juce::String syncNormalForm (const juce::String& text)
    {
        return text.trim().toLowerCase().removeCharacters (" \t");
    }

    constexpr float phaserLowestHz = 0.1f;
    constexpr float phaserSpanHz = 4.9f;
    constexpr float tremoloLowestHz = 0.1f;
    constexpr float tremoloSpanHz = 9.9f;
} // namespace

namespace vcf
{
    std::function<juce::String (float, int)> getCutoffStringFromValue (halvane::ProcessorParameterGroup& group)
    {
        return [&group] (float value, int)
        {
            const auto& curve = isRevision3 (group) ? revision3Cutoff : revision12Cutoff;
            const auto hz = juce::jlimit (curve.lowestHz, curve.highestHz, curve.topHz * std::exp2 (curve.octaves * (value - 1.0f)));
            // Rounded, not truncated: a typed 1000 Hz lands a hair either side of 1000 and must show 1000.
            return juce::String (juce::roundToInt (hz)) + " Hz";
        };
    }

    std::function<float (const juce::String&)> getCutoffValueFromString (halvane::ProcessorParameterGroup& group)
    {
        return [&group] (const juce::String& text)
        {
            const auto& curve = isRevision3 (group) ? revision3Cutoff : revision12Cutoff;
            const auto hz = juce::jlimit (curve.lowestHz, curve.highestHz, static_cast<float> (hertzFromText (text)));
            return std::log2 (hz / curve.topHz) / curve.octaves + 1.0f;
        };
    }
} // namespace vcf

namespace fx
{
    float beatsFromTypedSyncText (const juce::String& text)
    {
        const auto name = syncNormalForm (text);

        for (const auto& [beats, noteName] : tables::syncNoteNames)
            if (syncNormalForm (noteName) == name)
                return beats;

        if (text.contains ("/"))
        {
            const auto pieces = juce::StringArray::fromTokens (text, "/", {});
            if (pieces.size() == 2)
            {
                const auto denominator = leadingNumber (pieces[1]);
                if (denominator != 0.0)
                    return static_cast<float> (4.0 * leadingNumber (pieces[0]) / denominator);
            }
        }

        return static_cast<float> (leadingNumber (text) * 4.0);
    }

    float getPhaserRateNormalised (float rate, bool synced) noexcept
    {
        const auto& table = getPhaserSyncDivisions();

        if (synced)
            return indexOfExactly (table, rate) / static_cast<float> (table.size() - 1);

        return rate > 0.0f ? (rate - phaserLowestHz) / phaserSpanHz : 0.0f;
    }

    float getTremoloRateNormalised (float rate, bool synced) noexcept
    {
        const auto& table = getSyncDivisions();

        if (synced)
            return indexOfExactly (table, rate) / static_cast<float> (table.size() - 1);

        const auto clamped = juce::jlimit (tremoloLowestHz, tremoloLowestHz + tremoloSpanHz, rate);
        return std::sqrt ((clamped - tremoloLowestHz) / tremoloSpanHz);
    }

    std::function<juce::String (float, int)> getPhaserRateStringFromValue (halvane::ProcessorParameterGroup& group)
    {
        return [&group] (float value, int)
        {
            const auto& table = getPhaserSyncDivisions();

            if (isSynced (group, ids::PhaserSync))
                return syncedRateText (table, juce::roundToInt (value * static_cast<float> (table.size() - 1)));

            return juce::String (phaserLowestHz + phaserSpanHz * value, 2) + " Hz";
        };
    }

    std::function<float (const juce::String&)> getPhaserRateValueFromString (halvane::ProcessorParameterGroup& group)
    {
        return [&group] (const juce::String& text)
        {
            if (isSynced (group, ids::PhaserSync))
                return getPhaserRateNormalised (beatsFromTypedSyncText (text), true);

            return getPhaserRateNormalised (static_cast<float> (hertzFromText (text)), false);
        };
    }

    std::function<juce::String (float, int)> getTremoloRateStringFromValue (halvane::ProcessorParameterGroup& group)
    {
        return [&group] (float value, int)
        {
            const auto& table = getSyncDivisions();

            if (isSynced (group, ids::TremoloSync))
            {
                // Floored, not rounded: the tremolo steps through its table this way.
                const auto position = value * static_cast<float> (table.size() - 1);
                return syncedRateText (table, std::isfinite (position) ? static_cast<int> (std::floor (juce::jlimit (-1.0f, 1.0e6f, position))) : 0);
            }

            return juce::String (tremoloLowestHz + tremoloSpanHz * value * value, 2) + " Hz";
        };
    }

    std::function<float (const juce::String&)> getTremoloRateValueFromString (halvane::ProcessorParameterGroup& group)
    {
        return [&group] (const juce::String& text)
        {
            // Synced: the middle of the length's step, since the text floors the value: a step's own
            // edge would show the previous length a hair below it.
            if (isSynced (group, ids::TremoloSync))
            {
                const auto normalised = getTremoloRateNormalised (beatsFromTypedSyncText (text), true);
                const auto halfStep = 0.5f / static_cast<float> (getSyncDivisions().size() - 1);
                return normalised < 0.0f ? normalised : std::min (1.0f, normalised + halfStep);
            }

            return getTremoloRateNormalised (static_cast<float> (hertzFromText (text)), false);
        };
    }
} // namespace fx
} // namespace osmira::utils::scaling
