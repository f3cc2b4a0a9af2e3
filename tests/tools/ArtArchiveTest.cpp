// The factory archive holds every image of the art manifest, at the size the manifest gives, and
// the art generator draws the same bytes every time.

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace
{
struct ManifestEntry
{
    juce::String name;
    int frames = 1, frameWidth = 0, frameHeight = 0;
    bool horizontal = false, opaque = false;
};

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

juce::MemoryBlock readEntry (const halvane::hvl::CPTFile& archive, const juce::String& name)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (archive.readEntry (name, data)) << name;
    return data;
}

class ArtArchive : public ::testing::Test
{
protected:
    const std::vector<ManifestEntry> entries = readManifest();
    halvane::hvl::CPTFile archive{OSMIRA_FACTORY_ARCHIVE};
};
} // namespace

TEST_F (ArtArchive, HoldsEveryManifestImageAsAPngOfItsFramesTimesTheFrameSize)
{
    ASSERT_FALSE (entries.empty());
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.name.toStdString());
        ASSERT_TRUE (archive.exists (entry.name));
        const auto data = readEntry (archive, entry.name);
        juce::MemoryInputStream stream (data, false);
        const auto image = juce::PNGImageFormat().decodeImage (stream);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), entry.horizontal ? entry.frames * entry.frameWidth : entry.frameWidth);
        EXPECT_EQ (image.getHeight(), entry.horizontal ? entry.frameHeight : entry.frames * entry.frameHeight);
        EXPECT_EQ (image.hasAlphaChannel(), !entry.opaque);
    }
}

TEST_F (ArtArchive, EveryFrameOfAStripDiffersFromTheNext)
{
    // A painter that ignored the frame would give a control that never moves.
    for (const auto& entry : entries)
    {
        if (entry.frames < 2)
            continue;
        SCOPED_TRACE (entry.name.toStdString());
        const auto data = readEntry (archive, entry.name);
        const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        ASSERT_TRUE (image.isValid());

        auto frame = [&] (int index)
        {
            return image.getClippedImage (
                entry.horizontal ? juce::Rectangle<int> (index * entry.frameWidth, 0, entry.frameWidth, entry.frameHeight)
                                 : juce::Rectangle<int> (0, index * entry.frameHeight, entry.frameWidth, entry.frameHeight));
        };
        auto same = [] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        };
        for (int index = 0; index + 1 < entry.frames; ++index)
            EXPECT_FALSE (same (frame (index), frame (index + 1))) << "frames " << index << " and " << index + 1;
    }
}

TEST (ArtGenerator, DrawsTheSameBytesAsTheArchiveHolds)
{
    const juce::TemporaryFile folder;
    const juce::StringArray names{"misc/logo-halvane.png", "backgrounds/footer.png", "sliders/knob-silver.png"};
    juce::StringArray command{OSMIRA_ARTGEN,
                              "--manifest",
                              OSMIRA_ART_MANIFEST,
                              "--fonts",
                              OSMIRA_FONTS_FOLDER,
                              "--out",
                              folder.getFile().getFullPathName()};
    for (const auto& name : names)
        command.addArray ({"--only", name});

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (command));
    const auto output = generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (30000));
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    const halvane::hvl::CPTFile archive (OSMIRA_FACTORY_ARCHIVE);
    for (const auto& name : names)
    {
        juce::MemoryBlock drawn;
        ASSERT_TRUE (folder.getFile().getChildFile (name).loadFileAsData (drawn)) << name;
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
    EXPECT_NE (generator.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("no-such-kind")) << output;
    EXPECT_FALSE (folder.getFile().getChildFile ("misc/x.png").exists());
}
