// The factory collection as the build installs it: complete metadata and a full bank in every category
// a musician looks for, and every patch loads, sounds, stays below full scale and stores back what it
// loaded. How each patch sounds against the collection's rules is measured at build time
// (tools/factorycheck).

#include "AudioAnalysis.h"
#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "PatchParameterValues.h"
#include "TestHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <map>

namespace
{
const juce::File collectionFolder { OSMIRA_FACTORY_COLLECTION };

// With these values one rendering asks for 1.3 s, or 62400 samples; that takes 122 blocks of 512,
// so 62464 samples come back.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double heldSeconds = 1.0;
constexpr double releasedSeconds = 0.3;

// Looks only at the folder itself, not below it, and sorts by path, because a directory listing
// has no fixed order and the playing test hands one processor all the patches in turn.
juce::Array<juce::File> findFactoryPatches()
{
    auto files = collectionFolder.findChildFiles (juce::File::findFiles, false, halvane::ptb::PatchFile::wildcard);
    files.sort();
    return files;
}

// A file that cannot be read gives an invalid tree rather than a failure here. Reading children or
// properties of such a tree yields empty values, so a caller has to check isValid() or fail on
// something else.
juce::ValueTree readPatch (const juce::File& file)
{
    const auto xml = halvane::ptb::PatchFile::readXml (file);
    return xml != nullptr ? halvane::ptb::PatchFile::toTree (*xml) : juce::ValueTree();
}

// "Warm, , Dark" gives the two tags Warm and Dark; a text of nothing but commas and blanks gives
// an empty array, which the metadata test treats as untagged.
juce::StringArray splitTags (const juce::String& text)
{
    juce::StringArray tags;
    tags.addTokens (text, ",", {});
    tags.trim();
    tags.removeEmptyStrings();
    return tags;
}

/** What a musician plays first: a chord on pads and strings, C2 on a bass, middle C on the rest. */
std::vector<int> auditionNotes (const juce::String& category)
{
    // An open C major chord, C G C E, starting one octave below middle C (60).
    if (category == "Pad" || category == "Strings")
        return { 48, 55, 60, 64 };
    if (category == "Bass")
        return { 36 };
    // Also the answer for a category that is empty or unknown, so the playing test still has a
    // note to send; the metadata test is the one that rejects such a category.
    return { 60 };
}

// Both channels grow by whole blocks and so have the same length, which runs a little past the
// requested end.
struct Rendering
{
    std::vector<float> left, right;

    // Index of the first sample after the keys are released, 48000 here. The note-offs are placed
    // on it and the level and bass checks cut the sound at it, so all of them must use this one
    // value.
    size_t heldEnd() const { return (size_t) (heldSeconds * sampleRate); }
};

/** Plays the notes for heldSeconds and lets them ring for releasedSeconds, after the fade that a
    patch load starts has opened both layers again. */
Rendering render (PluginProcessor& processor, const std::vector<int>& notes)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // True only when both layers have finished fading. A layer that the patch keeps silent is
    // waited for as well.
    const auto layersOpen = [&processor]
    {
        for (const auto layer : { osmira::Enums::layerA, osmira::Enums::layerB })
            if (processor.getSynth (layer).getLayerFade().getState() != osmira::synth::LayerFade::open)
                return false;
        return true;
    };

    // At least ten blocks run even when both layers already report open, and at most 187 (two
    // seconds), so a fade that never opens cannot hang the test. In that case the rendering goes
    // ahead anyway and the level check has to notice.
    for (int settled = 0; settled < (int) (2.0 * sampleRate / blockSize) && (settled < 10 || ! layersOpen()); ++settled)
    {
        block.clear();
        processor.processBlock (block, midi);
    }

    Rendering result;
    const auto total = (size_t) ((heldSeconds + releasedSeconds) * sampleRate);

    // The position counts samples from the first note-on. Each step renders a full block, so the
    // last one may overshoot the total.
    for (size_t position = 0; position < total; position += blockSize)
    {
        // The buffer still holds the events of the block before; without this the note-ons would
        // be sent again with every block.
        midi.clear();
        if (position == 0)
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        // The half-open range picks exactly one block, also when the release falls on a block
        // boundary. Here it is the block starting at 47616, and the note-offs land at offset 384
        // in it, which is sample 48000.
        if (position <= result.heldEnd() && result.heldEnd() < position + blockSize)
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), (int) (result.heldEnd() - position));

        // The same buffer is input and output, so the sound of the last block would otherwise be
        // handed in as input to this one.
        block.clear();
        processor.processBlock (block, midi);
        result.left.insert (result.left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        result.right.insert (result.right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
    }

    return result;
}

/** The power-weighted mean frequency of a stretch of sound, in Hz. */
double spectralCentroid (const std::vector<float>& samples)
{
    // 16384 samples are about 0.34 s at 48 kHz and give bins 2.93 Hz apart, fine enough to place
    // the 65 Hz of a C2 near bin 22. Anything beyond those samples is ignored.
    constexpr int order = 14;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann);
    // The transform works in place and needs room for twice its size. Samples that a short sound
    // does not fill stay zero.
    std::vector<float> data (2 * size, 0.0f);
    std::copy_n (samples.begin(), std::min<size_t> (size, samples.size()), data.begin());
    window.multiplyWithWindowingTable (data.data(), size);
    fft.performFrequencyOnlyForwardTransform (data.data());

    double weighted = 0.0, sum = 0.0;
    // Bin 0 is left out because a constant offset is no pitch, and the bins from half the size
    // upwards add nothing new for a real signal.
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const auto power = (double) data[(size_t) bin] * data[(size_t) bin];
        // The bin's frequency weighted by its power: equal power in bins 100 and 300 alone would
        // give bin 200, about 586 Hz.
        weighted += bin * sampleRate / size * power;
        sum += power;
    }
    // Silence has no centre and would divide by zero. It returns 0, which passes a check for a low
    // centre, so silence has to be caught by the level check.
    return sum > 0.0 ? weighted / sum : 0.0;
}
} // namespace

// Reads the files only, without a processor. Each patch is checked by itself and counted under its
// category, and the counts are judged after the loop.
TEST (FactoryCollection, OffersTaggedPatchesInEveryCategoryAMusicianLooksFor)
{
    const auto files = findFactoryPatches();
    // Stops here when too few files are found, since the loop below would pass without checking
    // anything in an empty folder.
    ASSERT_GE (files.size(), 64) << collectionFolder.getFullPathName();
    EXPECT_TRUE (collectionFolder.getSiblingFile ("Init.xml").existsAsFile()) << "the collection sits beside the Init patch";

    std::map<juce::String, int> categories;

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto patch = readPatch (file);
        ASSERT_TRUE (patch.isValid());
        EXPECT_FALSE (halvane::ptb::LibraryEntry::isInvalidPatch (patch, file.getFullPathName())) << "the library would skip it";

        const auto metadata = patch.getChildWithName ("metadata");
        // The playing test relies on this: it saves with this metadata and then looks for the
        // result under the original file name.
        EXPECT_EQ (metadata["name"].toString(), file.getFileNameWithoutExtension());
        EXPECT_EQ (metadata["collection"].toString(), "Factory");
        EXPECT_EQ (metadata["instrument"].toString(), "Osmira");
        EXPECT_TRUE (metadata["author"].toString().isNotEmpty());
        EXPECT_TRUE (metadata["notes"].toString().isNotEmpty());
        EXPECT_FALSE (metadata.hasProperty ("alpha")) << "only Init is the alpha patch";
        EXPECT_FALSE (splitTags (metadata["types"]).isEmpty());
        EXPECT_FALSE (splitTags (metadata["timbres"]).isEmpty());

        const auto category = metadata["category"].toString();
        EXPECT_TRUE (category.isNotEmpty());
        // A patch without a category is counted under the empty name, which then shows up as a
        // surplus category at the end.
        ++categories[category];

        // The layer library lists each layer the layer mode lets sound, under the patch's category.
        const auto parameterData = patch.getChildWithName ("parameter_data");
        const auto layerMode = (int) osmira::testing::collectParameterValues (parameterData)["LayerMode"];
        for (const auto& layer : parameterData)
        {
            if (! layer.hasType ("parameter_layer"))
                continue;

            // Layer mode 0 silences layer 2 and mode 1 silences layer 1; in the other modes both
            // layers sound and neither may be marked empty.
            const auto silent = ((int) layer["id"] == 1 && layerMode == 1) || ((int) layer["id"] == 2 && layerMode == 0);
            EXPECT_EQ ((bool) layer["empty"], silent) << "layer " << layer["id"].toString();
            EXPECT_EQ (layer["category"].toString(), category);
        }
    }

    // Looking up a category that no patch uses adds it with a count of 0, so it fails here.
    for (const auto* wanted : { "Bass", "Lead", "Pad", "Keys", "Brass", "Strings", "Arpeggio", "Effects" })
        EXPECT_GE (categories[wanted], 6) << "fewer than six " << wanted << " patches";
    // All eight wanted names are in the map by now, found or not, so this count fails only for an
    // extra category.
    EXPECT_EQ (categories.size(), 8u) << "a category the browser does not list";
}

// Each patch goes through load, save, comparison and rendering in that order. The processor is
// kept between patches, so each load has to replace whatever the previous patch left behind.
TEST (FactoryCollection, EveryPatchSoundsBelowFullScaleAndStoresBackWhatItLoaded)
{
    const auto files = findFactoryPatches();
    ASSERT_FALSE (files.isEmpty());

    // One instrument plays them all, one after the other, as a musician browsing the collection would.
    osmira::testing::ScopedTestHome home;
    // Built after the test home, so that it works in that folder and is destroyed before the
    // folder's guard.
    PluginProcessor processor;
    auto& manager = processor.getPatchManager();
    // prepareToPlay does not store the rate and block size in the JUCE base class, so they are set
    // first for code that asks the processor for them.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto stored = readPatch (file);
        const auto category = stored.getChildWithName ("metadata")["category"].toString();
        const auto storedValues = osmira::testing::collectParameterValues (stored.getChildWithName ("parameter_data"));

        // Going on after a failed load would save and play the previous patch under this one's
        // name.
        ASSERT_TRUE (manager.loadPatchFile (file.getFullPathName()));

        // Loaded, then saved again: every parameter holds the value the file gave it.
        const auto resaveFolder = home.getFolder().getChildFile ("Resaved").getChildFile (file.getFileNameWithoutExtension());
        ASSERT_TRUE (resaveFolder.createDirectory());
        // A ValueTree is a shared handle, so the save gets a copy of the metadata and cannot alter
        // the tree read from the file. It writes into the test home, never into the collection.
        ASSERT_TRUE (
            manager.savePatch (stored.getChildWithName ("metadata").createCopy(), resaveFolder.getFullPathName(), false));
        const auto resaved = readPatch (resaveFolder.getChildFile (file.getFileName()));
        const auto resavedValues = osmira::testing::collectParameterValues (resaved.getChildWithName ("parameter_data"));

        // Equal counts, together with each stored id being found below, mean that neither file
        // holds a parameter the other lacks.
        ASSERT_EQ (resavedValues.size(), storedValues.size());
        for (const auto& [id, value] : storedValues)
        {
            const auto found = resavedValues.find (id);
            ASSERT_NE (found, resavedValues.end()) << id;
            // The tolerance grows with the value: one millionth at 0, about 0.01 at 10000, where a
            // fixed margin would be too strict.
            EXPECT_NEAR (found->second, value, 1.0e-6 * (1.0 + std::abs (value))) << id;
        }

        const auto sound = render (processor, auditionNotes (category));
        // Each channel is judged alone, so a patch that is silent on one side fails even if the
        // other side is loud.
        for (const auto* channel : { &sound.left, &sound.right })
        {
            EXPECT_TRUE (osmira::test::isHealthy (*channel)) << "NaN, infinity or denormal";
            EXPECT_LT (osmira::test::toDecibels (osmira::test::peak (*channel)), -1.0) << "leaves headroom below full scale";
            // Only the held second counts, as the release would pull the average down. The limit
            // of -40 dB is an RMS of 0.01.
            EXPECT_GT (osmira::test::toDecibels (osmira::test::rms (osmira::test::slice (*channel, 0, sound.heldEnd()))), -40.0)
                << "sounds while the keys are held";
        }

        // A bass sits low: on C2 (65 Hz) its power centres below 500 Hz.
        if (category == "Bass")
            EXPECT_LT (spectralCentroid (osmira::test::slice (sound.left, (size_t) (0.1 * sampleRate), sound.heldEnd())), 500.0);
    }

    processor.releaseResources();
}
