#include "EditorTestFixture.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"

using osmira::testing::EditorFixture;

namespace
{
std::vector<std::uint8_t> archiveWith (std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files)
{
    halvane::hvl::CPTArchiveBuilder builder;
    for (auto& [name, bytes] : files)
        builder.addFile (name, std::move (bytes));
    return builder.build();
}

std::vector<std::uint8_t> textBytes (const std::string& text)
{
    return {text.begin(), text.end()};
}
} // namespace

struct BrokenArchive
{
    const char* description;
    std::function<void (const juce::File&)> place;
};

class GuiResourcesBrokenArchive : public EditorFixture, public ::testing::WithParamInterface<BrokenArchive>
{
};

TEST_P (GuiResourcesBrokenArchive, CountsAsMissingAndTheEditorOpensAndTellsTheUserOnce)
{
    const auto file = getArchiveFile();
    file.deleteRecursively();
    GetParam().place (file);
    GuiResources::resetSharedSources();

    GuiResources resources (file.getFullPathName());
    EXPECT_TRUE (resources.isArchiveMissing());
    EXPECT_TRUE (resources.getProblem().isNotEmpty());
    EXPECT_FALSE (resources.loadImage ("backgrounds/main.png").isValid());
    EXPECT_EQ (resources.loadText ("keyboard/config.xml"), juce::File());
    EXPECT_FALSE (guiImageExists ("backgrounds/main.png"));

    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1300);
    EXPECT_EQ (editor->getPanel().getBackground().getWidth(), 0);
    EXPECT_TRUE (editor->getPanel().isAlertStanding());

    // Once per process: the next editor opens without the message.
    editor.reset();
    editor = openEditor();
    EXPECT_FALSE (editor->getPanel().isAlertStanding());
}

INSTANTIATE_TEST_SUITE_P (
    Cases, GuiResourcesBrokenArchive,
    ::testing::Values (BrokenArchive{"missing", [] (const juce::File&) {}},
                       BrokenArchive{"empty", [] (const juce::File& f) { f.create(); }},
                       BrokenArchive{"garbage", [] (const juce::File& f)
                                     { f.replaceWithText (juce::String::repeatedString ("not an archive ", 500)); }},
                       BrokenArchive{"truncated",
                                     [] (const juce::File& f)
                                     {
                                         const auto bytes = EditorFixture::backgroundArchive();
                                         f.replaceWithData (bytes.data(), bytes.size() / 2);
                                     }},
                       BrokenArchive{"header only",
                                     [] (const juce::File& f)
                                     {
                                         const auto bytes = EditorFixture::backgroundArchive();
                                         f.replaceWithData (bytes.data(), 24);
                                     }},
                       BrokenArchive{"folder", [] (const juce::File& f) { f.createDirectory(); }}),
    [] (const auto& info) { return juce::String (info.param.description).removeCharacters (" ").toStdString(); });

TEST_F (EditorFixture, ImagesComeFromTheArchiveAndBadEntriesAreNull)
{
    writeArchiveBytes (archiveWith ({{"misc/led.png", pngBytes (20, 40, juce::Colours::red)},
                                     {"misc/broken.png", textBytes ("PNG? no")},
                                     {"keyboard/config.xml", textBytes ("<keyboard/>")}}));
    auto& images = GuiResources::getImageSource();
    ASSERT_FALSE (images.isArchiveMissing());

    const auto led = loadGuiImage ("misc/led.png");
    ASSERT_TRUE (led.isValid());
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (0, 0, 20, 40));
    EXPECT_EQ (led.getPixelAt (5, 5), juce::Colours::red);

    EXPECT_FALSE (loadGuiImage ("misc/broken.png").isValid());
    EXPECT_FALSE (loadGuiImage ("misc/absent.png").isValid());
    EXPECT_FALSE (loadGuiImage ("").isValid());
    EXPECT_FALSE (GuiResources::takeProblemReport().has_value());
}

TEST_F (EditorFixture, HalfWrittenExtractedFilesAreWrittenAgainAndNeverSharedBetweenSources)
{
    writeArchiveBytes (archiveWith ({{"keyboard/config.xml", textBytes ("<keyboard><Key_1/></keyboard>")}}));
    auto& files = GuiResources::getFileSource();

    const auto first = files.loadText ("keyboard/config.xml");
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (first.loadFileAsString(), "<keyboard><Key_1/></keyboard>");

    // A crash or another writer leaves the file cut short: it is extracted again, whole.
    first.replaceWithText ("<keyb");
    EXPECT_EQ (files.loadText ("keyboard/config.xml").loadFileAsString(), "<keyboard><Key_1/></keyboard>");

    // A new source (as in a later process) never picks up an earlier extraction.
    GuiResources other (getArchiveFile().getFullPathName());
    const auto second = other.loadText ("keyboard/config.xml");
    EXPECT_NE (second, first);
    EXPECT_EQ (second.loadFileAsString(), "<keyboard><Key_1/></keyboard>");
}

TEST_F (EditorFixture, ImagesAreNeverReadBackFromExtractedFiles)
{
    writeArchiveBytes (archiveWith ({{"misc/led.png", pngBytes (8, 8, juce::Colours::green)}}));

    // Whatever lies in the temporary folder (a stale file of an earlier archive), the picture comes
    // from the archive's own bytes.
    auto extracted = GuiResources::getFileSource().loadText ("misc/led.png");
    const auto stale = EditorFixture::pngBytes (8, 8, juce::Colours::blue);
    extracted.replaceWithData (stale.data(), stale.size());

    EXPECT_EQ (loadGuiImage ("misc/led.png").getPixelAt (1, 1), juce::Colours::green);
}

TEST_F (EditorFixture, ExistenceIsExactAndLooseImagesCount)
{
    writeArchiveBytes (archiveWith ({{"buttons/xlfo-sine.png", pngBytes (4, 4, juce::Colours::white)},
                                     {"buttons/xlfo-left-arrow.png", pngBytes (4, 4, juce::Colours::white)},
                                     {"buttons/left-arrow-b.png", pngBytes (4, 4, juce::Colours::white)},
                                     {"misc/layer-a.svg", textBytes ("<svg/>")}}));

    EXPECT_TRUE (guiImageExists ("buttons/xlfo-sine.png"));
    EXPECT_FALSE (guiImageExists ("Buttons/xlfo-sine.png"));
    EXPECT_FALSE (guiImageExists (""));

    const auto loose = osmira::getDataFolders().getFactoryFolder().getChildFile ("Images/buttons/xlfo-sine-b.png");
    loose.create();
    EXPECT_TRUE (guiImageExists ("buttons/xlfo-sine-b.png"));

    EXPECT_EQ (getLayerBImageName ("buttons/xlfo-sine.png"), "buttons/xlfo-sine-b.png");
    EXPECT_EQ (getLayerBImageName ("buttons/xlfo-left-arrow.png"), "buttons/left-arrow-b.png");
    EXPECT_EQ (getLayerBImageName ("buttons/xlfo-square.png"), "");
    EXPECT_EQ (getLayerBImageName ("misc/layer-a.svg"), "misc/layer-a.svg");
}
