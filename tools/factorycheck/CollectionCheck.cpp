/*
 * Turns the patch table into rendered sounds, the sounds into figures, and the figures into lines
 * of faults and a Markdown table. measure queues a block of render jobs per playable patch,
 * renders all blocks together in order of cost, puts the sounds back in queue order and hands each
 * block to PatchFigures. findFaults, findWatchedFigures and formatReport work on the figures
 * alone, so whatever they need from the table has to be copied into the figures by measure.
 * Nothing is kept between calls; the methods are static and pass everything through arguments and
 * results.
 */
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
        // A phrase that ends at 4.0 s with a promised tail of 2.0 s renders 6.5 s. Without the
        // extra half second the sound would stop exactly at its promise, and a tail that overruns
        // could not be told from one that just fits.
        return phrase.getEnd() + tailSeconds + 0.5;
    }

    juce::String format (double value, int decimals)
    {
        // Tested before any rounding, since an infinite value has no integer to round to.
        // formatReport passes one when no patch has a loudness.
        if (! std::isfinite (value))
            return value > 0.0 ? "inf" : "-inf";
        // juce::String takes 0 decimals as "as many as it needs".
        return decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value));
    }
} // namespace

// Adds to errors without clearing it and returns figures only for patches whose renders all
// loaded, in table order, so the result can be shorter than patches. The entries point into
// patches, which must stay unchanged until the call returns.
std::vector<PatchFigures> CollectionCheck::measure (const std::vector<FactoryPatchTable::Patch>& patches, const juce::File& folder,
                                                    int numThreads, juce::StringArray& errors)
{
    // Ties a patch to its block of jobs. The jobs of one entry lie side by side from firstJob on:
    // 8 of them, or 9 when withLowKey is set.
    struct Entry
    {
        // Points into the caller's vector and owns nothing.
        const FactoryPatchTable::Patch* patch;
        AuditionPhrase phrase;
        int key;
        // An index into jobs, not into the sorted copy that is rendered. If the first entry is a
        // bass, the second one starts at 9.
        size_t firstJob;
        bool withLowKey;
    };

    // Per patch: the phrase, the single key held at velocity 120 and at 30, struck short, struck
    // again softer while it sounds and struck as softly from silence, C7 held at the standard rate and
    // at twice it; for a bass, its key an octave lower held too.
    enum KeyJob
    {
        // The values are offsets from firstJob, so their order must match the push_back calls
        // below. A new job for every patch goes before jobsPerPatch, with its push_back at the
        // same place; heldLowJob shares the value 8 because the optional job comes right after the
        // 8 fixed ones.
        phraseJob, heldHardJob, heldSoftJob, hitJob, struckAgainJob, struckFromSilenceJob, highJob, highDoubleRateJob, jobsPerPatch,
        heldLowJob = jobsPerPatch // a bass's only
    };

    std::vector<Entry> entries;
    std::vector<ParallelAuditions::Job> jobs;

    for (const auto& patch : patches)
    {
        // The table may lend a patch another category's phrase. That changes what is played, while
        // the rules it is held to still follow patch.category.
        const auto phraseCategory = patch.phrase.isNotEmpty() ? patch.phrase : patch.category;
        const auto phrase = AuditionPhrase::forCategory (phraseCategory);
        const auto file = folder.getChildFile (patch.name + ".xml");
        // Collected before the patch can be skipped, so one that is never rendered still has its
        // table faults reported.
        errors.addArray (findTableFaults (patch));

        if (! file.existsAsFile())
            errors.add (patch.name + ": no patch file " + file.getFullPathName());

        // Each reason to skip already has its line in errors: findTableFaults names a missing
        // phrase or tail, the check above a missing file. The negated comparison also turns away a
        // tail that is not a number.
        if (! phrase || ! (patch.tailSeconds > 0.0) || ! file.existsAsFile())
            continue;

        const auto key = AuditionPhrase::getSingleKey (phraseCategory);
        // Taken from the patch's own category and not from phraseCategory, so a bass that borrows
        // another phrase still gets its low key.
        const auto withLowKey = patch.category == "Bass";
        // jobs.size() is read before this patch's jobs are added, which makes it the index of its
        // phrase job.
        entries.push_back ({ &patch, *phrase, key, jobs.size(), withLowKey });

        // Velocities as fractions of 127: 120 becomes about 0.945 and 30 about 0.236.
        constexpr auto hard = 120.0f / 127.0f, soft = 30.0f / 127.0f;
        const auto held = PatchFigures::heldSeconds, hit = PatchFigures::shortHitSeconds, high = PatchFigures::highSeconds;
        jobs.push_back ({ file, *phrase, renderSeconds (*phrase, patch.tailSeconds) });
        jobs.push_back ({ file, AuditionPhrase::singleKey (key, held, hard), PatchFigures::heldRenderSeconds });
        jobs.push_back ({ file, AuditionPhrase::singleKey (key, held, soft), PatchFigures::heldRenderSeconds });
        // Rendered for the whole promised tail like the phrase, because findFaults holds the tail
        // after a short hit to the same promise.
        jobs.push_back ({ file, AuditionPhrase::singleKey (key, hit, hard), renderSeconds (AuditionPhrase::singleKey (key, hit, hard), patch.tailSeconds) });
        // A bass is struck again at its low key, where it holds least above 2 kHz and a click shows most.
        const auto struckKey = withLowKey ? key - PatchFigures::lowKeyBelow : key;
        jobs.push_back ({ file, AuditionPhrase::struckAgain (struckKey, PatchFigures::strikeSeconds, 1.0f, PatchFigures::strikeVelocity),
                          PatchFigures::strikeRenderSeconds });
        // Same key, length and velocity as the second strike above, but with nothing sounding
        // before it. The two go to measureKey together, so they must be changed together.
        jobs.push_back ({ file, AuditionPhrase::singleKey (struckKey, PatchFigures::strikeSeconds, PatchFigures::strikeVelocity),
                          PatchFigures::strikeFromSilenceRenderSeconds });
        // The render is exactly as long as the key is held, so no release gets into the sound.
        jobs.push_back ({ file, AuditionPhrase::singleKey (PatchFigures::highKey, high, hard), high });
        // The yardstick for aliasing: at twice the rate the partials have twice the room before
        // they fold back, so what the standard rate adds between them can be told from what the
        // patch holds there anyway.
        jobs.push_back ({ file, AuditionPhrase::singleKey (PatchFigures::highKey, high, hard), high, 2.0 * PatchAudition::standardRate });
        // Must stay the last job of the block, since heldLowJob is the offset just past the fixed
        // ones.
        if (withLowKey)
            jobs.push_back ({ file, AuditionPhrase::singleKey (key - PatchFigures::lowKeyBelow, held, hard), PatchFigures::heldRenderSeconds });
    }

    // Costliest first, so the last renders to finish are short ones.
    const auto cost = [] (const ParallelAuditions::Job& job) { return job.seconds * job.sampleRate; };
    // order[i] is the index in jobs of the i-th job to render. Indices are sorted instead of the
    // jobs themselves, so that the sounds can find their way back to their blocks.
    std::vector<size_t> order (jobs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Jobs of equal cost keep their queue order. Costs of 3, 9 and 6 give the order 1, 2, 0.
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return cost (jobs[a]) > cost (jobs[b]); });

    std::vector<ParallelAuditions::Job> sorted;
    for (auto index : order)
        sorted.push_back (jobs[index]);

    // Holds positions in sorted, which is why they go through order before they mark a job in
    // loaded.
    std::vector<size_t> failed;
    auto rendered = ParallelAuditions::render (sorted, numThreads, failed);

    // Back in queue order, so firstJob plus a KeyJob finds a sound again. With the order 1, 2, 0
    // the first rendered sound belongs to job 1.
    std::vector<juce::AudioBuffer<float>> sounds (jobs.size());
    std::vector<bool> loaded (jobs.size(), true);
    for (size_t i = 0; i < order.size(); ++i)
        sounds[order[i]] = std::move (rendered[i]);
    for (auto index : failed)
        loaded[order[index]] = false;

    std::vector<PatchFigures> figures;
    for (const auto& entry : entries)
    {
        const auto first = loaded.begin() + (long) entry.firstJob;
        // One failed render drops the whole patch with a single line, as the figures draw on every
        // sound of the block. The range is one longer for a bass.
        if (! std::all_of (first, first + jobsPerPatch + (entry.withLowKey ? 1 : 0), [] (bool ok) { return ok; }))
        {
            errors.add (entry.patch->name + ": the patch file does not load");
            continue;
        }

        // The reference return type matters: pointers to these sounds are passed on below, and a
        // returned copy would have no lasting address. Ask for heldLowJob only when withLowKey is
        // set; for another patch that offset is the next patch's phrase or lies past the end.
        const auto sound = [&] (KeyJob job) -> const juce::AudioBuffer<float>& { return sounds[entry.firstJob + (size_t) job]; };
        auto patchFigures = PatchFigures::measure (entry.patch->name, entry.patch->category, entry.phrase, sound (phraseJob),
                                                   PatchAudition::standardRate, &sound (heldHardJob), &sound (heldSoftJob));
        // What the table says travels with the figures from here on, since findFaults and
        // formatReport never see the patch itself.
        patchFigures.promisedTailSeconds = entry.patch->tailSeconds;
        patchFigures.velocitySensitive = entry.patch->types.contains (velocityTag);
        patchFigures.pitchChecked = playsKeyAsOnePitch (*entry.patch);
        // Wider than the flag above: an effect without a generator has pitchChecked false but
        // keyUpPitchChecked true.
        patchFigures.keyUpPitchChecked = ! generatesNotes (*entry.patch);
        // The expected pitch includes the transposition, so key 60 in a patch transposed by 12 is
        // held to note 72, about 523.3 Hz. The low key's frequency is filled in for every patch,
        // but its sound is null unless the patch is a bass.
        patchFigures.measureKey ({ sound (heldHardJob), sound (hitJob), sound (highJob), sound (highDoubleRateJob),
                                   toHertz (entry.key + entry.patch->transpose), &sound (struckAgainJob), &sound (struckFromSilenceJob),
                                   entry.withLowKey ? &sound (heldLowJob) : nullptr,
                                   toHertz (entry.key - PatchFigures::lowKeyBelow + entry.patch->transpose) },
                                 PatchAudition::standardRate);
        figures.push_back (std::move (patchFigures));
    }

    return figures;
}

// The category Arpeggio is ruled out by name, even when none of the patch's settings turns a
// generator on.
bool CollectionCheck::playsKeyAsOnePitch (const FactoryPatchTable::Patch& patch)
{
    return patch.category != "Effects" && patch.category != "Arpeggio" && ! generatesNotes (patch);
}

// Compares only the end of each setting's id, so a prefix that tells layers apart does not matter
// and one layer with a generator on is enough. A setting that is absent counts as off.
bool CollectionCheck::generatesNotes (const FactoryPatchTable::Patch& patch)
{
    for (const auto& [id, value] : patch.settings)
        for (const auto* generator : { "ArpEnable", "ChordsEnable" })
            if (id.endsWith (generator) && value == "On")
                return true;

    return false;
}

// Twelve semitones double the frequency: 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220 Hz.
// Fractions work too, 69.5 giving about 452.9 Hz.
double CollectionCheck::toHertz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// Needs neither the patch file nor a render, so measure can call it before it knows whether the
// patch can be played. One patch can collect several faults.
juce::StringArray CollectionCheck::findTableFaults (const FactoryPatchTable::Patch& patch)
{
    juce::StringArray faults;
    const auto phraseCategory = patch.phrase.isNotEmpty() ? patch.phrase : patch.category;

    if (! AuditionPhrase::forCategory (phraseCategory))
        faults.add (patch.name + ": no phrase for the category \"" + phraseCategory + "\"");
    // The long-tail rule is only reached with a usable time, so a missing tail gives one fault and
    // not two. A tail of exactly 4.5 s needs no note; one of 6 s needs the word "second" in the
    // notes, which "seconds" satisfies as well.
    if (! (patch.tailSeconds > 0.0))
        faults.add (patch.name + ": the table gives no tail time (\"tailSeconds\")");
    else if (patch.tailSeconds > longTailSeconds && ! patch.notes.containsIgnoreCase ("second"))
        faults.add (patch.name + ": rings for up to " + format (patch.tailSeconds, 1) + " s but its notes do not say how long");

    // Either the tag or the word "velocity" in the notes is enough, and a category outside
    // playedCategories, such as Effects, needs neither.
    if (playedCategories.contains (patch.category) && ! patch.types.contains (velocityTag) && ! patch.notes.containsIgnoreCase ("velocity"))
        faults.add (patch.name + ": a " + patch.category.toLowerCase() + " patch that is not tagged \"" + velocityTag
                    + "\" and whose notes do not say why it ignores velocity");

    // Whole octaves in either direction leave no remainder: -12 and 24 ask for "octave", while 7
    // asks for "semitone". A transposition of 0 would pick "octave" too, but the condition below
    // leaves it out.
    const auto transposeWord = std::fmod (patch.transpose, 12.0) == 0.0 ? "octave" : "semitone";
    if (patch.transpose != 0.0 && ! patch.notes.containsIgnoreCase (transposeWord))
        faults.add (patch.name + ": sounds " + format (patch.transpose, 0) + " semitones from the key but its notes do not say so (no \""
                    + transposeWord + "\")");

    return faults;
}

// Sorts a copy, so the figures keep their order. For an even count it takes the mean of the two
// middle values: -20, -18, -16 and -10 give -17.
double CollectionCheck::getMedianLoudness (const std::vector<PatchFigures>& figures)
{
    std::vector<double> values;
    for (const auto& patch : figures)
        if (patch.loudness)
            values.push_back (*patch.loudness);

    // Avoids indexing an empty list. findFaults compares nothing with this 0, because it uses the
    // median only for patches that have a loudness.
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Judges each patch by itself and then the collection as a whole. The loudness window hangs on the
// median of all the figures, so changing one patch can push another out of it.
juce::StringArray CollectionCheck::findFaults (const std::vector<PatchFigures>& figures)
{
    juce::StringArray faults;
    const auto median = getMedianLoudness (figures);
    const auto highest = median + 0.5 * loudnessWindowLu;

    for (const auto& patch : figures)
    {
        const auto fault = [&faults, &patch] (const juce::String& what) { faults.add (patch.name + ": " + what); };
        // Only the lower edge differs for an effect. With a median of -18 LUFS the window is -21
        // to -15, and for an effect -30 to -15.
        const auto lowest = median - (patch.category == "Effects" ? effectsFloorLu : 0.5 * loudnessWindowLu);

        if (! patch.loudness)
            fault ("silent (no block passes the loudness gates)");
        else if (*patch.loudness > highest || *patch.loudness < lowest)
            fault ("loudness " + format (*patch.loudness, 1) + " LUFS lies outside " + format (lowest, 1) + " .. " + format (highest, 1)
                   + " (median " + format (median, 1) + ")");

        // Written as a negation so that a peak of exactly -1 dBFS fails, and so does one that is
        // not a number.
        if (! (patch.peakDb < peakCeilingDb))
            fault ("peak " + format (patch.peakDb, 2) + " dBFS, not below " + format (peakCeilingDb, 0) + " dBFS");
        if (patch.dcOffset > dcLimit)
            fault ("DC offset " + format (patch.dcOffset, 4) + ", above " + format (dcLimit, 3));
        // The shares are fractions from 0 to 1 and become per cent only in the message, so the
        // limit of 0.02 reads as 2 %.
        if (patch.shareBelow20Hz > subsonicShareLimit)
            fault (format (100.0 * patch.shareBelow20Hz, 1) + " % of the power below 20 Hz, above " + format (100.0 * subsonicShareLimit, 0) + " %");
        if (patch.category == "Bass" && patch.shareBelow120Hz < bassWeightShare)
            fault ("only " + format (100.0 * patch.shareBelow120Hz, 1) + " % of the power below 120 Hz, a bass holds at least "
                   + format (100.0 * bassWeightShare, 0) + " %");
        // A tail that had not ended when the render stopped fails whatever its figure, which is
        // then only a lower bound and is worded as "longer than". With 2.0 s promised, a tail that
        // ended after 2.3 s fails on its time instead.
        if (! patch.tailEnded || patch.tailSeconds > patch.promisedTailSeconds)
            fault ("tail " + (patch.tailEnded ? format (patch.tailSeconds, 2) + " s" : "longer than " + format (patch.tailSeconds, 2) + " s")
                   + " to -60 dB, the table promises " + format (patch.promisedTailSeconds, 2) + " s");
        if (patch.noteOffStepDb > noteOffStepLimitDb)
            fault ("the level falls " + format (patch.noteOffStepDb, 1) + " dB within 5 ms of a key's release ("
                   + patch.noteOffStepWhere + "), more than " + format (noteOffStepLimitDb, 0) + " dB");

        // The member of patch is the measured figure and the bare name is this class's limit; the
        // same goes for velocityBrightness below. A patch without the tag, or without a figure, is
        // passed over.
        if (patch.velocitySensitive && patch.velocityDifferenceDb && *patch.velocityDifferenceDb < velocityDifferenceDb)
            fault ("velocity 120 is only " + format (*patch.velocityDifferenceDb, 1) + " dB louder than 30, not "
                   + format (velocityDifferenceDb, 0) + " dB");
        if (patch.velocitySensitive && patch.velocityBrightness && *patch.velocityBrightness < velocityBrightness)
            fault ("velocity 120 is only " + format (*patch.velocityBrightness, 2) + " times as bright as 30, not "
                   + format (velocityBrightness, 1));

        // A missing pitch is a fault only where one pitch is expected. The tuning checks further
        // down apply to whatever pitch was found.
        if (patch.pitchChecked && ! patch.pitchCents)
            fault ("no steady pitch in the held key");
        if (patch.keySubsonicPeakDb > subsonicPeakLimitDb)
            fault ("peak " + format (patch.keySubsonicPeakDb, 1) + " dBFS below 20 Hz on the single key, above " + format (subsonicPeakLimitDb, 0) + " dBFS");
        // Judges the difference between the two rates, so a patch that is noisy between its
        // partials at both is not blamed. With -60 dB at 96 kHz, -40 dB at 48 kHz is 20 dB more
        // and fails.
        if (const auto aliasing = patch.getAliasingDb(); aliasing && *aliasing > aliasingLimitDb)
            fault ("C7 holds " + format (*aliasing, 1) + " dB more power between its partials at 48 kHz than at 96 kHz, more than "
                   + format (aliasingLimitDb, 0) + " dB");
        // Sharp and flat count alike: 15 cents either way passes, -16 fails.
        if (patch.pitchCents && std::abs (*patch.pitchCents) > pitchToleranceCents)
            fault ("the held key sounds " + format (*patch.pitchCents, 0) + " cents from its pitch, more than "
                   + format (pitchToleranceCents, 0) + " cents");
        if (patch.lowPitchCents && std::abs (*patch.lowPitchCents) > pitchToleranceCents)
            fault ("the held key an octave lower sounds " + format (*patch.lowPitchCents, 0) + " cents from its pitch, more than "
                   + format (pitchToleranceCents, 0) + " cents");
        if (patch.keyUpPitchMove && *patch.keyUpPitchMove > keyUpPitchMoveLimit)
            fault ("the pitch moves " + format (*patch.keyUpPitchMove, 1) + " semitones within 10 ms around the short hit's key-up, more than "
                   + format (keyUpPitchMoveLimit, 0));
        if (patch.strikeClickDb && *patch.strikeClickDb > strikeClickLimitDb)
            fault ("the key struck again softer while it sounds clicks: " + format (*patch.strikeClickDb, 1)
                   + " dB above 2 kHz over the sound's own, more than " + format (strikeClickLimitDb, 0) + " dB");
        if (! patch.shortHitTailEnded || patch.shortHitTailSeconds > patch.promisedTailSeconds)
            fault ("tail after a short hit " + (patch.shortHitTailEnded ? format (patch.shortHitTailSeconds, 2) + " s" : "longer than " + format (patch.shortHitTailSeconds, 2) + " s")
                   + " to -60 dB, the table promises " + format (patch.promisedTailSeconds, 2) + " s");

    }

    // Counts figures, not table rows. If one of 64 patches does not load, its own error is joined
    // by this line about 63.
    if ((int) figures.size() < minimumPatches)
        faults.add ("the collection holds " + juce::String ((int) figures.size()) + " patches, fewer than " + juce::String (minimumPatches));

    // Goes through the known categories and not those found in the figures, so a category with no
    // patch at all is reported too.
    for (const auto& category : AuditionPhrase::getCategories())
    {
        const auto count = std::count_if (figures.begin(), figures.end(), [&category] (const PatchFigures& patch) { return patch.category == category; });
        if (count < minimumPerCategory)
            faults.add ("the category " + category + " holds " + juce::String ((int) count) + " patches, fewer than " + juce::String (minimumPerCategory));
    }

    return faults;
}

// Uses the limit findFaults has for the single key, but on the phrase's peak. The program prints
// these lines without letting them change its exit code.
juce::StringArray CollectionCheck::findWatchedFigures (const std::vector<PatchFigures>& figures)
{
    juce::StringArray lines;
    for (const auto& patch : figures)
    {
        if (patch.subsonicPeakDb > subsonicPeakLimitDb)
            lines.add (patch.name + ": peak " + format (patch.subsonicPeakDb, 1) + " dBFS below 20 Hz in the phrase, above " + format (subsonicPeakLimitDb, 0) + " dBFS");
    }
    return lines;
}

// The header, the separator line and the cells of each row are written separately and must stay in
// step: a new column needs all three. A ">" marks a tail still sounding when its render ended, "-"
// a figure that was not measured, and "none" a pitch that was expected but not found.
juce::String CollectionCheck::formatReport (const std::vector<PatchFigures>& figures)
{
    juce::String report;
    report << "| patch | category | loudness LUFS | peak dBFS | centroid Hz | tail s (promised) | short-hit tail s | DC | below 20 Hz % "
              "| peak below 20 Hz dBFS: key (phrase) | below 120 Hz % | release step dB | velocity 120/30 dB (brightness) | pitch cents (an octave lower) "
              "| strike click dB | key-up pitch move semitones | C7 between partials 48k / 96k dB | C7 aliasing dB |\n"
           << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";

    // Starting at opposite infinities lets the first loudness replace both. quietest must be
    // declared first, as loudest is initialised from it.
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
               << (patch.shortHitTailEnded ? "" : ">") << format (patch.shortHitTailSeconds, 2) << " | "
               << format (patch.dcOffset, 4) << " | " << format (100.0 * patch.shareBelow20Hz, 2) << " | " << format (patch.keySubsonicPeakDb, 1) << " (" << format (patch.subsonicPeakDb, 1) << ") | "
               << format (100.0 * patch.shareBelow120Hz, 1) << " | " << format (patch.noteOffStepDb, 1)
               << " | "
               << (patch.velocityDifferenceDb ? format (*patch.velocityDifferenceDb, 1) + " (" + format (patch.velocityBrightness.value_or (0.0), 2) + ")"
                                              : juce::String ("-"))
               << (patch.velocitySensitive ? "" : " untagged") << " | "
               << (patch.pitchCents ? format (*patch.pitchCents, 1) : juce::String (patch.pitchChecked ? "none" : "-"))
               << (patch.lowPitchCents ? " (" + format (*patch.lowPitchCents, 1) + ")" : juce::String()) << " | "
               << (patch.strikeClickDb ? format (*patch.strikeClickDb, 1) : juce::String ("-")) << " | "
               << (patch.keyUpPitchMove ? format (*patch.keyUpPitchMove, 1) : juce::String ("-")) << " | "
               << (patch.betweenHarmonicsDb ? format (*patch.betweenHarmonicsDb, 1) : juce::String ("-")) << " / "
               << (patch.betweenHarmonicsDoubleRateDb ? format (*patch.betweenHarmonicsDoubleRateDb, 1) : juce::String ("-")) << " | "
               << (patch.getAliasingDb() ? format (*patch.getAliasingDb(), 1) : juce::String ("-")) << " |\n";
    }

    // The line break in front completes the report's last blank line. The program prints only what
    // follows that blank line, so another one inside or after this summary would cut its console
    // output short.
    report << "\n" << (int) figures.size() << " patches; loudness median " << format (getMedianLoudness (figures), 1) << " LUFS, spread "
           << format (loudest - quietest, 1) << " LU (" << format (quietest, 1) << " to " << format (loudest, 1) << ")\n";
    return report;
}
} // namespace osmira::factorycheck
