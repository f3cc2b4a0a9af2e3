#include "CollectionCheck.h"

#include "ParallelAuditions.h"

#include <algorithm>
#include <cmath>

namespace osmira::factorycheck
{
namespace
{
    /** The render of a phrase: long enough for its promised tail and a little more, so a tail that
        rings too long is heard to. */
    double renderSeconds (const AuditionPhrase& phrase, double tailSeconds)
    {
        return phrase.getEnd() + tailSeconds + 0.5;
    }

    juce::String format (double value, int decimals)
    {
        return std::isfinite (value) ? juce::String (value, decimals) : juce::String (value > 0.0 ? "inf" : "-inf");
    }
} // namespace

std::vector<PatchFigures> CollectionCheck::measure (const std::vector<FactoryPatchTable::Patch>& patches, const juce::File& folder,
                                                    int numThreads, juce::StringArray& errors)
{
    struct Entry
    {
        const FactoryPatchTable::Patch* patch;
        AuditionPhrase phrase;
        bool velocitySensitive;
        size_t firstJob;
    };

    std::vector<Entry> entries;
    std::vector<ParallelAuditions::Job> jobs;

    for (const auto& patch : patches)
    {
        const auto phrase = AuditionPhrase::forCategory (patch.phrase.isNotEmpty() ? patch.phrase : patch.category);
        const auto file = folder.getChildFile (patch.name + ".xml");
        errors.addArray (findTableFaults (patch));

        if (! file.existsAsFile())
            errors.add (patch.name + ": no patch file " + file.getFullPathName());

        if (! phrase || ! (patch.tailSeconds > 0.0) || ! file.existsAsFile())
            continue;

        const auto velocitySensitive = patch.types.contains (velocityTag);
        entries.push_back ({ &patch, *phrase, velocitySensitive, jobs.size() });
        jobs.push_back ({ file, *phrase, renderSeconds (*phrase, patch.tailSeconds) });

        if (velocitySensitive)
        {
            // The whole phrase, so every note's random oscillator phases average out, with half a
            // second of its release.
            for (const auto velocity : { 1.0f, 0.25f })
                jobs.push_back ({ file, phrase->withVelocity (velocity), phrase->getEnd() + 0.5 });
        }
    }

    // Longest first, so the last renders to finish are short ones.
    std::vector<size_t> order (jobs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort (order.begin(), order.end(), [&jobs] (size_t a, size_t b) { return jobs[a].seconds > jobs[b].seconds; });

    std::vector<ParallelAuditions::Job> sorted;
    for (auto index : order)
        sorted.push_back (jobs[index]);

    std::vector<size_t> failed;
    auto rendered = ParallelAuditions::render (sorted, numThreads, failed);

    std::vector<juce::AudioBuffer<float>> sounds (jobs.size());
    std::vector<bool> loaded (jobs.size(), true);
    for (size_t i = 0; i < order.size(); ++i)
        sounds[order[i]] = std::move (rendered[i]);
    for (auto index : failed)
        loaded[order[index]] = false;

    std::vector<PatchFigures> figures;
    for (const auto& entry : entries)
    {
        const auto last = entry.firstJob + (entry.velocitySensitive ? 2 : 0);
        if (! std::all_of (loaded.begin() + (long) entry.firstJob, loaded.begin() + (long) last + 1, [] (bool ok) { return ok; }))
        {
            errors.add (entry.patch->name + ": the patch file does not load");
            continue;
        }

        const auto* hard = entry.velocitySensitive ? &sounds[entry.firstJob + 1] : nullptr;
        const auto* soft = entry.velocitySensitive ? &sounds[entry.firstJob + 2] : nullptr;
        auto patchFigures = PatchFigures::measure (entry.patch->name, entry.patch->category, entry.phrase, sounds[entry.firstJob],
                                                   PatchAudition::sampleRate, hard, soft);
        patchFigures.promisedTailSeconds = entry.patch->tailSeconds;
        patchFigures.velocitySensitive = entry.velocitySensitive;
        figures.push_back (std::move (patchFigures));
    }

    return figures;
}

juce::StringArray CollectionCheck::findTableFaults (const FactoryPatchTable::Patch& patch)
{
    juce::StringArray faults;
    const auto phraseCategory = patch.phrase.isNotEmpty() ? patch.phrase : patch.category;

    if (! AuditionPhrase::forCategory (phraseCategory))
        faults.add (patch.name + ": no phrase for the category \"" + phraseCategory + "\"");
    if (! (patch.tailSeconds > 0.0))
        faults.add (patch.name + ": the table gives no tail time (\"tailSeconds\")");
    else if (patch.tailSeconds > longTailSeconds && ! patch.notes.containsIgnoreCase ("second"))
        faults.add (patch.name + ": rings for up to " + format (patch.tailSeconds, 1) + " s but its notes do not say how long");

    return faults;
}

double CollectionCheck::getMedianLoudness (const std::vector<PatchFigures>& figures)
{
    std::vector<double> values;
    for (const auto& patch : figures)
        if (patch.loudness)
            values.push_back (*patch.loudness);

    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

juce::StringArray CollectionCheck::findFaults (const std::vector<PatchFigures>& figures)
{
    juce::StringArray faults;
    const auto median = getMedianLoudness (figures);
    const auto highest = median + 0.5 * loudnessWindowLu;

    for (const auto& patch : figures)
    {
        const auto fault = [&faults, &patch] (const juce::String& what) { faults.add (patch.name + ": " + what); };
        const auto lowest = median - (patch.category == "Effects" ? effectsFloorLu : 0.5 * loudnessWindowLu);

        if (! patch.loudness)
            fault ("silent (no block passes the loudness gates)");
        else if (*patch.loudness > highest || *patch.loudness < lowest)
            fault ("loudness " + format (*patch.loudness, 1) + " LUFS lies outside " + format (lowest, 1) + " .. " + format (highest, 1)
                   + " (median " + format (median, 1) + ")");

        if (! (patch.peakDb < peakCeilingDb))
            fault ("peak " + format (patch.peakDb, 2) + " dBFS, not below " + format (peakCeilingDb, 0) + " dBFS");
        if (patch.dcOffset > dcLimit)
            fault ("DC offset " + format (patch.dcOffset, 4) + ", above " + format (dcLimit, 3));
        if (patch.shareBelow20Hz > subsonicShareLimit)
            fault (format (100.0 * patch.shareBelow20Hz, 1) + " % of the power below 20 Hz, above " + format (100.0 * subsonicShareLimit, 0) + " %");
        if (patch.category == "Bass" && patch.shareBelow120Hz < bassWeightShare)
            fault ("only " + format (100.0 * patch.shareBelow120Hz, 1) + " % of the power below 120 Hz, a bass holds at least "
                   + format (100.0 * bassWeightShare, 0) + " %");
        if (! patch.tailEnded || patch.tailSeconds > patch.promisedTailSeconds)
            fault ("tail " + (patch.tailEnded ? format (patch.tailSeconds, 2) + " s" : "longer than " + format (patch.tailSeconds, 2) + " s")
                   + " to -60 dB, the table promises " + format (patch.promisedTailSeconds, 2) + " s");
        if (patch.noteOffStepDb > noteOffStepLimitDb)
            fault ("the level falls " + format (patch.noteOffStepDb, 1) + " dB within 5 ms of a key's release ("
                   + patch.noteOffStepWhere + "), more than " + format (noteOffStepLimitDb, 0) + " dB");

        if (patch.velocitySensitive && patch.velocityDifferenceDb && *patch.velocityDifferenceDb < velocityDifferenceDb)
            fault ("velocity 1.0 is only " + format (*patch.velocityDifferenceDb, 1) + " dB louder than 0.25, not "
                   + format (velocityDifferenceDb, 0) + " dB");
        if (patch.velocitySensitive && patch.velocityBrightness && *patch.velocityBrightness < velocityBrightness)
            fault ("velocity 1.0 is only " + format (*patch.velocityBrightness, 2) + " times as bright as 0.25, not "
                   + format (velocityBrightness, 1));
    }

    if ((int) figures.size() < minimumPatches)
        faults.add ("the collection holds " + juce::String ((int) figures.size()) + " patches, fewer than " + juce::String (minimumPatches));

    for (const auto& category : AuditionPhrase::getCategories())
    {
        const auto count = std::count_if (figures.begin(), figures.end(), [&category] (const PatchFigures& patch) { return patch.category == category; });
        if (count < minimumPerCategory)
            faults.add ("the category " + category + " holds " + juce::String ((int) count) + " patches, fewer than " + juce::String (minimumPerCategory));
    }

    return faults;
}

juce::String CollectionCheck::formatReport (const std::vector<PatchFigures>& figures)
{
    juce::String report;
    report << "| patch | category | loudness LUFS | peak dBFS | centroid Hz | tail s (promised) | DC | below 20 Hz % | below 120 Hz % | release step dB | velocity dB (brightness) |\n"
           << "|---|---|---|---|---|---|---|---|---|---|---|\n";

    double quietest = std::numeric_limits<double>::infinity(), loudest = -quietest;

    for (const auto& patch : figures)
    {
        if (patch.loudness)
        {
            quietest = std::min (quietest, *patch.loudness);
            loudest = std::max (loudest, *patch.loudness);
        }

        report << "| " << patch.name << " | " << patch.category << " | " << (patch.loudness ? format (*patch.loudness, 1) : "-") << " | "
               << format (patch.peakDb, 1) << " | " << format (patch.centroidHz, 0) << " | "
               << (patch.tailEnded ? "" : ">") << format (patch.tailSeconds, 2) << " (" << format (patch.promisedTailSeconds, 1) << ") | "
               << format (patch.dcOffset, 4) << " | " << format (100.0 * patch.shareBelow20Hz, 2) << " | "
               << format (100.0 * patch.shareBelow120Hz, 1) << " | " << format (patch.noteOffStepDb, 1)
               << " | "
               << (patch.velocityDifferenceDb ? format (*patch.velocityDifferenceDb, 1) + " (" + format (patch.velocityBrightness.value_or (0.0), 2) + ")"
                                              : juce::String ("-"))
               << " |\n";
    }

    report << "\n" << (int) figures.size() << " patches; loudness median " << format (getMedianLoudness (figures), 1) << " LUFS, spread "
           << format (loudest - quietest, 1) << " LU (" << format (quietest, 1) << " to " << format (loudest, 1) << ")\n";
    return report;
}
} // namespace osmira::factorycheck
