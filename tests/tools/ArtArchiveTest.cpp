// The factory archive holds every image of the art manifest, at the size the manifest gives, and
// the art generator draws the same bytes every time.

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <memory>

namespace
{
// One image of the manifest. The defaults describe a single still frame, stacked vertically and
// with an alpha channel, which is what an entry gets when it leaves those properties out.
struct ManifestEntry
{
    juce::String name;
    int frames = 1, frameWidth = 0, frameHeight = 0;
    bool horizontal = false, opaque = false;
};

// Non-fatal EXPECTs are used because a function that returns a value cannot contain a fatal gtest
// assertion. A manifest that fails to parse, or whose "entries" is not an array, therefore gives
// an empty vector, and the first test has to reject that itself.
std::vector<ManifestEntry> readManifest()
{
    juce::var root;
    EXPECT_TRUE (juce::JSON::parse (juce::File (OSMIRA_ART_MANIFEST).loadFileAsString(), root).wasOk());
    std::vector<ManifestEntry> entries;
    if (const auto* list = root["entries"].getArray())
        for (const auto& item : *list)
            entries.push_back ({item["name"].toString(), static_cast<int> (item.getProperty ("frames", 1)),
                                static_cast<int> (item["frameWidth"]), static_cast<int> (item["frameHeight"]),
                                item.getProperty ("orientation", "vertical").toString() == "horizontal",
                                static_cast<bool> (item.getProperty ("opaque", false))});
    return entries;
}

// Reports a failed read but still returns the block, so the caller goes on with whatever it holds.
// That is why the image tests assert isValid() on the decoded image before they look at its
// pixels.
juce::MemoryBlock readEntry (const halvane::hvl::CPTFile& archive, const juce::String& name)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (archive.readEntry (name, data)) << name;
    return data;
}

class ArtArchive : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so every TEST_F reads the manifest and opens the
    // archive afresh and no state passes between tests.
    const std::vector<ManifestEntry> entries = readManifest();
    halvane::hvl::CPTFile archive{OSMIRA_FACTORY_ARCHIVE};
};
} // namespace

TEST_F (ArtArchive, HoldsEveryManifestImageAsAPngOfItsFramesTimesTheFrameSize)
{
    // With no entries the loop below would check nothing and the test would pass.
    ASSERT_FALSE (entries.empty());
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.name.toStdString());
        ASSERT_TRUE (archive.exists (entry.name));
        const auto data = readEntry (archive, entry.name);
        // The stream refers to the block without copying it (false), so data has to stay alive
        // until the decoding is done.
        juce::MemoryInputStream stream (data, false);
        const auto image = juce::PNGImageFormat().decodeImage (stream);
        ASSERT_TRUE (image.isValid());
        // Only the axis along which the frames are laid out is multiplied. Three frames of 40 x 20
        // make an image of 40 x 60 when vertical and of 120 x 20 when horizontal.
        EXPECT_EQ (image.getWidth(), entry.horizontal ? entry.frames * entry.frameWidth : entry.frameWidth);
        EXPECT_EQ (image.getHeight(), entry.horizontal ? entry.frameHeight : entry.frames * entry.frameHeight);
        // An entry marked opaque must be stored without an alpha channel, and any other entry must
        // have one, even if all its pixels happen to be solid.
        EXPECT_EQ (image.hasAlphaChannel(), !entry.opaque);
    }
}

TEST_F (ArtArchive, EveryFrameOfAStripDiffersFromTheNext)
{
    // A painter that ignored the frame would give a control that never moves.
    for (const auto& entry : entries)
    {
        // A single image has no next frame to compare with.
        if (entry.frames < 2)
            continue;
        SCOPED_TRACE (entry.name.toStdString());
        const auto data = readEntry (archive, entry.name);
        const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        ASSERT_TRUE (image.isValid());

        // Cuts out one frame by its offset along the strip: with a frame width of 40, frame 2 of a
        // horizontal strip starts at x = 80. The clipped image refers to the strip's pixels
        // instead of copying them.
        auto frame = [&] (int index)
        {
            return image.getClippedImage (
                entry.horizontal ? juce::Rectangle<int> (index * entry.frameWidth, 0, entry.frameWidth, entry.frameHeight)
                                 : juce::Rectangle<int> (0, index * entry.frameHeight, entry.frameWidth, entry.frameHeight));
        };
        // Stops at the first pixel that differs. The loops take their bounds from a alone, so both
        // frames need the same size, as they have when the strip is as large as its entry says.
        auto same = [] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        };
        // Compares neighbours only: 4 frames give the pairs 0-1, 1-2 and 2-3. The last frame is
        // not compared with the first, nor are frames further apart.
        for (int index = 0; index + 1 < entry.frames; ++index)
            EXPECT_FALSE (same (frame (index), frame (index + 1))) << "frames " << index << " and " << index + 1;
    }
}

TEST_F (ArtArchive, EveryLayerBImageMatchesItsLayerAImageInFramesAndSize)
{
    // The widgets swap between the two images in place, keeping the frame count and their bounds.
    const std::pair<const char*, const char*> pairs[] = {
        {"buttons/one-led-black.png", "buttons/one-led-black-b.png"},
        {"buttons/one-led-white.png", "buttons/one-led-white-b.png"},
        {"buttons/arp-chord-enable.png", "buttons/arp-chord-enable-b.png"},
        {"misc/led.png", "misc/led-b.png"},
        {"misc/octave-leds.png", "misc/octave-leds-layerb.png"},
        {"displays/polyphony.png", "displays/polyphony-layerb.png"},
        {"displays/pitch-bend-range.png", "displays/pitch-bend-range-layerb.png"},
    };
    // Gives entries.end() for a name the manifest lacks, so both results are asserted before they
    // are dereferenced.
    auto find = [&] (const juce::String& name)
    { return std::find_if (entries.begin(), entries.end(), [&] (const ManifestEntry& e) { return e.name == name; }); };
    for (const auto& [a, b] : pairs)
    {
        SCOPED_TRACE (b);
        const auto layerA = find (a), layerB = find (b);
        ASSERT_NE (layerA, entries.end());
        ASSERT_NE (layerB, entries.end());
        EXPECT_EQ (layerA->frames, layerB->frames);
        EXPECT_EQ (layerA->frameWidth, layerB->frameWidth);
        EXPECT_EQ (layerA->frameHeight, layerB->frameHeight);
    }
}

namespace
{
// Takes the position within the octave, counted from C = 0: 37 % 12 is 1, a black key, and 36 % 12
// is 0, a white one. The note must not be negative, as the remainder would be too.
bool isBlackNote (int note)
{
    const auto n = note % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

/** The keyboard as the editor builds it: per key its asset bounds, images and the hit mask made
    from asset 0's solid area shifted by its x. */
struct LoadedKey
{
    int note = 0;
    // The index is the number in the image's file name: assets[m] belongs to "<key
    // number>_<m>.png".
    std::vector<juce::Rectangle<int>> assets;
    // In keyboard coordinates, not those of the key's own image, so one point can be tested
    // against all keys.
    juce::RectangleList<int> hitMask;
};

// Returns one key per note in ascending order, which noteAt relies on. A key missing from the XML
// is still added, with no assets and an empty mask, so a size of 61 shows only that the XML was
// parsed; the asset counts are checked per key.
std::vector<LoadedKey> loadKeyboard (const halvane::hvl::CPTFile& archive)
{
    std::vector<LoadedKey> keys;
    const auto text = readEntry (archive, "keyboard/config.xml").toString();
    const auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr);
    if (xml == nullptr)
        return keys;
    for (int note = 36; note <= 96; ++note)
    {
        LoadedKey key;
        key.note = note;
        // Files and XML tags count keys from 1, so note 36 is key 1 and note 96 is key 61.
        const auto number = note - 35;
        if (const auto* element = xml->getChildByName ("Key_" + juce::String (number)))
            for (int m = 0; m < element->getNumChildElements(); ++m)
            {
                // Assets are looked up by name, so their order in the XML does not matter, but the
                // numbering must start at 0 and have no gap: reading stops at the first number
                // that is missing.
                const auto* asset = element->getChildByName ("Asset_" + juce::String (m));
                if (asset == nullptr)
                    break;
                key.assets.emplace_back (asset->getIntAttribute ("x"), asset->getIntAttribute ("y"),
                                         asset->getIntAttribute ("width"), asset->getIntAttribute ("height"));
                if (m == 0)
                {
                    const auto data = readEntry (archive, "keyboard/" + juce::String (number) + "_0.png");
                    const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
                    // The very low alpha threshold lets faint edge pixels count as part of the
                    // key, while fully transparent ones, such as a notch, stay outside the mask.
                    image.createSolidAreaMask (key.hitMask, 0.01f);
                    // The mask comes out relative to the image's own corner, so it is moved to
                    // where the key sits. Without this all keys would overlap at the left edge.
                    key.hitMask.offsetAll (key.assets.front().getX(), 0);
                }
            }
        keys.push_back (key);
    }
    return keys;
}

// Where masks overlap, the lower note wins, because the keys are searched in note order. -1 means
// that no key covers the point.
int noteAt (const std::vector<LoadedKey>& keys, juce::Point<int> point)
{
    for (const auto& key : keys)
        if (key.hitMask.containsPoint (point))
            return key.note;
    return -1;
}
} // namespace

TEST_F (ArtArchive, TheKeyboardLayoutPlacesSixtyOneKeysWithAnImageForEveryState)
{
    const auto keys = loadKeyboard (archive);
    ASSERT_EQ (keys.size(), 61u);
    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.note);
        // Black keys need 2 images, the two outermost keys 4 and the other white keys 8.
        const auto expected = isBlackNote (key.note) ? 2u : (key.note == 36 || key.note == 96 ? 4u : 8u);
        ASSERT_EQ (key.assets.size(), expected);
        for (size_t m = 0; m < key.assets.size(); ++m)
        {
            const auto data = readEntry (archive, "keyboard/" + juce::String (key.note - 35) + "_" + juce::String (m) + ".png");
            const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
            ASSERT_TRUE (image.isValid()) << m;
            // Width and height must both agree with the layout. The origin is dropped because an
            // image always starts at 0, 0.
            EXPECT_EQ (image.getBounds(), key.assets[m].withZeroOrigin()) << m;
            EXPECT_EQ (key.assets[m].getY(), 0) << m; // the hit mask is shifted by x only
        }
    }
    // white keys side by side from the left edge, in order, without gaps
    int right = 0;
    // Each white key has to start exactly where the previous one ended, so one pixel of gap or
    // overlap fails here. Black keys lie across these borders and are skipped.
    for (const auto& key : keys)
        if (!isBlackNote (key.note))
        {
            EXPECT_EQ (key.assets.front().getX(), right) << key.note;
            right = key.assets.front().getRight();
        }
    EXPECT_LE (right, 2223);
}

TEST_F (ArtArchive, AClickOnABlackKeyPlaysTheBlackKeyAndBelowItTheWhiteKey)
{
    const auto keys = loadKeyboard (archive);
    ASSERT_EQ (keys.size(), 61u);
    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.note);
        const auto bounds = key.assets.front();
        // A black key is probed near both sides and in the middle at half its height, then close
        // to its top. A white key is probed at y = 380, where the click must reach it and no black
        // key.
        if (isBlackNote (key.note))
        {
            // the white key beneath comes first in note order: its notch must let the click through
            for (const auto x : {bounds.getX() + 1, bounds.getCentreX(), bounds.getRight() - 2})
                EXPECT_EQ (noteAt (keys, {x, bounds.getHeight() / 2}), key.note) << x;
            EXPECT_EQ (noteAt (keys, {bounds.getCentreX(), 10}), key.note);
        }
        else
        {
            EXPECT_EQ (noteAt (keys, {bounds.getCentreX(), 380}), key.note);
        }
    }
}

TEST_F (ArtArchive, EveryPointOfTheKeyboardBelongsToAKeyEvenRightInFrontOfTheBlackKeys)
{
    const auto keys = loadKeyboard (archive);
    ASSERT_EQ (keys.size(), 61u);
    // keys[1] is note 37, the first black key, and its height stands for that of all black keys.
    // The last key, note 96, is white, so its right edge is the end of the keyboard.
    const auto blackLength = keys[1].assets.front().getHeight();
    const auto right = keys.back().assets.front().getRight();
    // The rows lie close around the front edge of the black keys, where a white key's notch ends
    // and a gap between the masks would show. The fatal assertion stops at the first uncovered
    // point instead of reporting each one.
    for (const auto y : {0, blackLength / 2, blackLength - 1, blackLength, blackLength + 1, blackLength + 2, 405})
        for (int x = 0; x < right; ++x)
            ASSERT_NE (noteAt (keys, {x, y}), -1) << x << ", " << y;
}

TEST_F (ArtArchive, WheelsLeaveTheirFirst26ColumnsTransparentInEveryFrame)
{
    for (const auto* name : {"misc/wheel-pitch.png", "misc/wheel-mod.png"})
    {
        SCOPED_TRACE (name);
        const auto data = readEntry (archive, name);
        const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        ASSERT_TRUE (image.isValid());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int opaqueInMargin = 0;
        // Running over the full image height covers all frames of a vertical strip. Any alpha
        // above 0 counts, and the sum gives one failure with the number of pixels instead of one
        // per pixel.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < 26; ++x)
                opaqueInMargin += pixels.getPixelColour (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_EQ (opaqueInMargin, 0);
    }
}

TEST (ArtGenerator, DrawsTheSameBytesAsTheArchiveHolds)
{
    // Only reserves a unique path. The generator gets it as its output folder, and the folder is
    // removed with its contents at the end.
    const juce::TemporaryFile folder;
    const juce::StringArray names{"misc/logo-halvane.png", "backgrounds/footer.png", "sliders/knob-silver.png"};
    juce::StringArray command{OSMIRA_ARTGEN,
                              "--manifest",
                              OSMIRA_ART_MANIFEST,
                              "--fonts",
                              OSMIRA_FONTS_FOLDER,
                              "--out",
                              folder.getFile().getFullPathName()};
    // Limits the run to these three images, with one "--only" pair for each name.
    for (const auto& name : names)
        command.addArray ({"--only", name});

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (command));
    // Reading until the output ends comes before the wait, since a child that fills the pipe would
    // otherwise block and never exit.
    const auto output = generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (30000));
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    const halvane::hvl::CPTFile archive (OSMIRA_FACTORY_ARCHIVE);
    for (const auto& name : names)
    {
        juce::MemoryBlock drawn;
        ASSERT_TRUE (folder.getFile().getChildFile (name).loadFileAsData (drawn)) << name;
        // Compares the encoded files, not the decoded pixels, so the PNG compression has to be
        // repeatable as well as the drawing.
        EXPECT_EQ (drawn, readEntry (archive, name)) << name;
    }
    folder.getFile().deleteRecursively();
}

TEST (ArtGenerator, RefusesAManifestWithAnUnknownPainter)
{
    const juce::TemporaryFile manifest (".json");
    ASSERT_TRUE (manifest.getFile().replaceWithText (
        R"({ "entries": [ { "name": "misc/x.png", "frameWidth": 4, "frameHeight": 4, "painter": "no-such-kind" } ] })"));
    const juce::TemporaryFile folder;

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray{OSMIRA_ARTGEN, "--manifest", manifest.getFile().getFullPathName(), "--fonts",
                                                    OSMIRA_FONTS_FOLDER, "--out", folder.getFile().getFullPathName()}));
    const auto output = generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (30000));
    // A refusal has three signs: an exit code other than 0, a message that names the painter, and
    // no image left in the output folder.
    EXPECT_NE (generator.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("no-such-kind")) << output;
    EXPECT_FALSE (folder.getFile().getChildFile ("misc/x.png").exists());
}

TEST (ArtGenerator, RefusesADropdownWhoseValueTextsItWasNotGiven)
{
    // Dropdown frames carry the parameter's own texts; without them the strip would be wrong.
    const juce::TemporaryFile manifest (".json");
    ASSERT_TRUE (manifest.getFile().replaceWithText (
        R"({ "entries": [ { "name": "dropdowns/x.png", "frames": 2, "frameWidth": 40, "frameHeight": 20, "painter": "dropdown",
                            "options": { "choices": "PhaserPoles" } } ] })"));
    const juce::TemporaryFile texts (".json");
    // The list is present under its name but holds three texts, while the entry asks for two
    // frames, so the counts do not agree.
    ASSERT_TRUE (texts.getFile().replaceWithText (R"({ "PhaserPoles": [ "6", "12", "24" ] })"));
    const juce::TemporaryFile folder;

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray{OSMIRA_ARTGEN, "--manifest", manifest.getFile().getFullPathName(), "--fonts",
                                                    OSMIRA_FONTS_FOLDER, "--texts", texts.getFile().getFullPathName(), "--out",
                                                    folder.getFile().getFullPathName()}));
    const auto output = generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (30000));
    EXPECT_NE (generator.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("PhaserPoles")) << output;
    EXPECT_FALSE (folder.getFile().getChildFile ("dropdowns/x.png").exists());
    folder.getFile().deleteRecursively();
}

TEST_F (ArtArchive, HoldsTheLayerBadgesAsSvgDrawnInBlack)
{
    // The layer display recolours opaque black to its text colour.
    for (const auto* name : {"misc/layer-a.svg", "misc/layer-b.svg"})
    {
        SCOPED_TRACE (name);
        const auto svg = juce::parseXML (readEntry (archive, name).toString());
        ASSERT_NE (svg, nullptr);
        EXPECT_TRUE (svg->hasTagName ("svg"));
        // The serialised text is searched for this exact spelling, so black written as "black" or
        // "#000" would not pass.
        EXPECT_TRUE (svg->toString().contains ("#000000"));
    }
}
