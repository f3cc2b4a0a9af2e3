/*
 * Puts archives of known content, or broken things, where the editor looks for its pictures, and
 * checks what can be loaded and what the user is told. The tests write the archive first and then
 * load through the shared sources of GuiResources, or through a source of their own. Damage found
 * on the way is kept with the shared image source and ends in one problem report, which is gone
 * once taken. The order within a test therefore matters: archive, loads, list of damaged images,
 * report.
 */
#include "EditorTestFixture.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"
#include "HostileFiles.h"
#include "PngTestImages.h"
#include "Watchdog.h"

using osmira::testing::EditorFixture;

namespace
{
// `files` is taken by value so that its contents can be moved into the builder. Entries are added
// in the order of the list.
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

// One kind of broken archive. `place` runs after whatever stood at the archive's path is deleted,
// so a function that does nothing leaves the archive missing.
struct BrokenArchive
{
    const char* description;
    std::function<void (const juce::File&)> place;
};

class GuiResourcesBrokenArchive : public EditorFixture, public ::testing::WithParamInterface<BrokenArchive>
{
};

TEST_P (GuiResourcesBrokenArchive, CountsAsMissingTheEditorOpensAndTheUserIsToldOnceWhatRestoresIt)
{
    const auto file = getArchiveFile();
    file.deleteRecursively();
    GetParam().place (file);
    // Comes after the broken archive is in place, so that a shared source opened from here on
    // meets it.
    GuiResources::resetSharedSources();

    // Nothing in the archive's place can keep the editor from opening.
    const osmira::testing::ScopedWatchdog watchdog (20000, "opening the editor beside a broken archive");
    GuiResources resources (file.getFullPathName());
    EXPECT_TRUE (resources.isArchiveMissing());
    EXPECT_TRUE (resources.getProblem().isNotEmpty());
    EXPECT_FALSE (resources.loadImage ("backgrounds/main.png").isValid());
    EXPECT_EQ (resources.loadText ("keyboard/config.xml"), juce::File());
    EXPECT_FALSE (guiImageExists ("backgrounds/main.png"));

    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1300);
    // A null juce::Image has width 0: the panel has no background, yet the editor keeps its width
    // of 1300.
    EXPECT_EQ (editor->getPanel().getBackground().getWidth(), 0);

    // This editor is never on screen, so the notice waits for one that is (the window tests show it).
    EXPECT_FALSE (editor->getPanel().isAlertStanding());
    editor.reset();
    ASSERT_TRUE (GuiResources::hasProblemToReport());

    // Taking the report also clears it, so it is kept in a variable for the checks of its text.
    // The editor is gone by now, which shows that the problem outlives it.
    const auto report = GuiResources::takeProblemReport();
    ASSERT_TRUE (report.has_value());
    EXPECT_EQ (report->title, "ERROR");
    EXPECT_TRUE (report->message.contains (file.getFullPathName()));
    EXPECT_TRUE (report->message.contains ("without its pictures"));
    EXPECT_TRUE (report->message.contains ("bash scripts/install.sh"));

    // Once per process.
    EXPECT_FALSE (GuiResources::hasProblemToReport());
    EXPECT_FALSE (GuiResources::takeProblemReport().has_value());
}

// Test names may hold only letters, digits and underscores, so the spaces are removed: "cut inside
// its index" becomes "cutinsideitsindex". Descriptions must stay distinct without their spaces.
INSTANTIATE_TEST_SUITE_P (
    Cases, GuiResourcesBrokenArchive,
    ::testing::Values (BrokenArchive{"missing", [] (const juce::File&) {}},
                       BrokenArchive{"empty", [] (const juce::File& f) { f.create(); }},
                       BrokenArchive{"garbage", [] (const juce::File& f)
                                     { f.replaceWithText (juce::String::repeatedString ("not an archive ", 500)); }},
                       BrokenArchive{"cut inside its index",
                                     [] (const juce::File& f)
                                     {
                                         // An archive cut inside its images opens with those images named as damaged.
                                         const auto bytes = EditorFixture::backgroundArchive();
                                         // Keeps the first 4136 bytes. replaceWithData reads as
                                         // many bytes as it is told to, so the background archive
                                         // has to be at least that long.
                                         f.replaceWithData (bytes.data(), 4096 + 40);
                                     }},
                       BrokenArchive{"header only",
                                     [] (const juce::File& f)
                                     {
                                         const auto bytes = EditorFixture::backgroundArchive();
                                         f.replaceWithData (bytes.data(), 24);
                                     }},
                       BrokenArchive{"folder", [] (const juce::File& f) { f.createDirectory(); }},
                       // Opened without waiting: the editor opens at once, without pictures.
                       BrokenArchive{"FIFO", [] (const juce::File& f) { ASSERT_TRUE (osmira::testing::hostile::make (osmira::testing::hostile::Special::fifo, f)); }},
                       BrokenArchive{"link to dev zero", [] (const juce::File& f) { ASSERT_TRUE (osmira::testing::hostile::make (osmira::testing::hostile::Special::linkToZero, f)); }}),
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

    // Bad bytes, an absent entry and an empty name give the same null image. The list of damaged
    // images is what tells the first from the other two.
    EXPECT_FALSE (loadGuiImage ("misc/broken.png").isValid());
    EXPECT_FALSE (loadGuiImage ("misc/absent.png").isValid());
    EXPECT_FALSE (loadGuiImage ("").isValid());

    // The broken image is damage to tell the user of; an image the archive does not hold is not.
    EXPECT_EQ (images.getDamagedImages(), juce::StringArray ("misc/broken.png"));
}

// loadText gives a file on disk, not the text itself, so the test can change the content behind
// the source's back. A later call has to look at the content again instead of relying on the file
// being there.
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
    // Both sources are alive and read the same archive, so the differing paths come from the
    // sources and not from the content.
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
    // The stale picture has the size of the real one, so only the colour can show which was
    // loaded. loadText extracts a picture entry as it does a text, which is how the test gets the
    // path to overwrite.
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

    // File::create makes the missing parent folders and an empty file, so a loose image counts by
    // being there, not by its content. It must exist before the first layer B name is asked for,
    // as the archive holds no "xlfo-sine-b.png".
    const auto loose = osmira::getDataFolders().getFactoryFolder().getChildFile ("Images/buttons/xlfo-sine-b.png");
    loose.create();
    EXPECT_TRUE (guiImageExists ("buttons/xlfo-sine-b.png"));

    // The "-b" goes in before the extension. "xlfo-sine" finds "xlfo-sine-b"; "xlfo-left-arrow"
    // has no such partner, and "left-arrow-b", without the "xlfo-", is found instead;
    // "xlfo-square" has neither and gives an empty name. "misc/layer-a.svg" comes back unchanged.
    EXPECT_EQ (getLayerBImageName ("buttons/xlfo-sine.png"), "buttons/xlfo-sine-b.png");
    EXPECT_EQ (getLayerBImageName ("buttons/xlfo-left-arrow.png"), "buttons/left-arrow-b.png");
    EXPECT_EQ (getLayerBImageName ("buttons/xlfo-square.png"), "");
    EXPECT_EQ (getLayerBImageName ("misc/layer-a.svg"), "misc/layer-a.svg");
}

namespace
{
/** Two sound images and the keyboard layout, with the image under test, "misc/b.png", last. */
osmira::testing::Bytes archiveAround (const osmira::testing::Bytes& imageUnderTest)
{
    halvane::hvl::CPTArchiveBuilder builder;
    const auto misc = builder.addDirectory ("misc");
    builder.addFile ("misc/a.png", osmira::testing::frameworkPng (30, 20, true, 1), misc);
    builder.addFile ("misc/c.png", osmira::testing::frameworkPng (10, 12, false, 2), misc);
    builder.addFile ("keyboard/config.xml", textBytes ("<keyboard/>"));
    // Added last so that cutting or shifting bytes at the end of the archive touches this image
    // and leaves the others whole.
    builder.addFile ("misc/b.png", imageUnderTest, misc);
    return builder.build();
}

osmira::testing::Bytes soundImageUnderTest() { return osmira::testing::frameworkPng (24, 16, true, 5); }

/** Where the archive's index holds the size of the named entry (right after its name and offset). */
size_t sizeFieldOf (const osmira::testing::Bytes& archive, const std::string& name)
{
    // The name must be in the archive, and its first occurrence must be the one in the index. The
    // 4 skips the offset: for "misc/b.png", 10 characters found at p, the size begins at p + 14.
    const auto at = std::search (archive.begin(), archive.end(), name.begin(), name.end());
    return static_cast<size_t> (at - archive.begin()) + name.size() + 4;
}

// `make` is a function rather than the bytes, so an archive is built when its test runs and not
// when the cases are listed.
struct DamagedArchive
{
    std::string what;
    std::function<osmira::testing::Bytes()> make;
};

std::vector<DamagedArchive> damagedArchives()
{
    std::vector<DamagedArchive> cases;

    // The lambda keeps its own copy of the damage because it runs in the test, after this loop has
    // ended.
    for (const auto& damage : osmira::testing::pngDamages())
        cases.push_back ({std::string ("image ") + damage.what, [damage] { return archiveAround (damage.apply (soundImageUnderTest())); }});

    cases.push_back ({"entry size past the end of the archive",
                      []
                      {
                          auto bytes = archiveAround (soundImageUnderTest());
                          const auto at = sizeFieldOf (bytes, "misc/b.png");
                          // Two bytes of 0xff make the size at least 65535 in either byte order.
                          bytes[at] = 0xff;
                          bytes[at + 1] = 0xff;
                          return bytes;
                      }});
    cases.push_back ({"archive cut inside the image",
                      []
                      {
                          auto bytes = archiveAround (soundImageUnderTest());
                          // The image under test stands last, so these 40 bytes come off its end,
                          // while the size in the index still counts them.
                          bytes.resize (bytes.size() - 40);
                          return bytes;
                      }});
    cases.push_back ({"a byte inserted into the image",
                      []
                      {
                          auto bytes = archiveAround (soundImageUnderTest());
                          // One byte goes in 100 bytes before the end and the last one is dropped.
                          // The length stays the same and the sizes in the index still fit, but
                          // from there on the image's bytes are shifted by one.
                          bytes.insert (bytes.end() - 100, 0x42);
                          bytes.pop_back();
                          return bytes;
                      }});
    return cases;
}

// Gives true for an image without pixels, a null one included, so the caller asks isValid first.
bool isFullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

class GuiResourcesDamagedImage : public EditorFixture, public ::testing::WithParamInterface<DamagedArchive>
{
};

TEST_P (GuiResourcesDamagedImage, OnlyThatImageIsLeftOutAndTheUserIsToldItsNameOnce)
{
    writeArchiveBytes (GetParam().make());
    auto& images = GuiResources::getImageSource();
    ASSERT_FALSE (images.isArchiveMissing());

    // Damage to its chunks leaves it out at once; damage inside its compressed pixels is found when
    // it is decoded, and then it draws nothing.
    if (const auto damaged = loadGuiImage ("misc/b.png"); damaged.isValid())
        EXPECT_TRUE (isFullyTransparent (damaged));
    EXPECT_EQ (loadGuiImage ("misc/a.png").getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
    EXPECT_EQ (loadGuiImage ("misc/c.png").getBounds(), juce::Rectangle<int> (0, 0, 10, 12));
    EXPECT_EQ (GuiResources::getFileSource().loadText ("keyboard/config.xml").loadFileAsString(), "<keyboard/>");
    // However the damage was found, the name is listed once, and the two neighbours are not
    // blamed.
    EXPECT_EQ (images.getDamagedImages(), juce::StringArray ("misc/b.png"));

    // The editor opens over the damaged archive; the notice waits until one is on screen.
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->getPanel().isAlertStanding());
    editor.reset();

    const auto report = GuiResources::takeProblemReport();
    ASSERT_TRUE (report.has_value());
    // Damage inside an archive that opens is a warning; an archive that counts as missing is an
    // error.
    EXPECT_EQ (report->title, "WARNING");
    EXPECT_TRUE (report->message.startsWith ("One image of the editor is damaged and left out: misc/b.png\n")) << report->message;
    EXPECT_TRUE (report->message.contains (getArchiveFile().getFullPathName()));
    EXPECT_TRUE (report->message.contains ("bash scripts/install.sh"));
    EXPECT_FALSE (GuiResources::takeProblemReport().has_value());
}

// Descriptions may hold brackets, which test names cannot: "damaged compressed data (CRC right)"
// becomes "damagedcompresseddataCRCright".
INSTANTIATE_TEST_SUITE_P (Cases, GuiResourcesDamagedImage, ::testing::ValuesIn (damagedArchives()),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.what)
                                  .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  .toStdString();
                          });

TEST_F (EditorFixture, TheWholeCheckOfTheImagesRunsInTheBackgroundOnlyWhenAskedFor)
{
    // Damage only inflating finds: the chunks are whole, so loading takes the image.
    const auto damages = osmira::testing::pngDamages();
    // Found by its exact description, so rewording that in pngDamages fails the assertion below
    // instead of testing some other damage.
    const auto damage = std::find_if (damages.begin(), damages.end(),
                                      [] (const auto& d) { return std::string (d.what) == "damaged compressed data (CRC right)"; });
    ASSERT_NE (damage, damages.end());
    writeArchiveBytes (archiveAround (damage->apply (soundImageUnderTest())));
    EXPECT_TRUE (loadGuiImage ("misc/b.png").isValid());

    // An editor never shown starts no check.
    EXPECT_FALSE (GuiResources::isImageCheckFinished (false));
    EXPECT_FALSE (GuiResources::isImageCheckFinished (false));

    bool finished = false;
    // The assignment in the condition keeps the last answer and ends the loop at the first true.
    // The sleeps add up to 30 seconds at most (3000 x 10 ms). Every round passes true, so asking
    // again must not start the check over.
    for (int i = 0; i < 3000 && ! (finished = GuiResources::isImageCheckFinished (true)); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (finished);

    EXPECT_TRUE (GuiResources::hasProblemToReport());
    EXPECT_EQ (GuiResources::getImageSource().getDamagedImages(), juce::StringArray ("misc/b.png"));
}

TEST_F (EditorFixture, EveryDamagedImageIsNamedInIndexOrderAndALongListIsCut)
{
    halvane::hvl::CPTArchiveBuilder builder;
    const auto good = osmira::testing::frameworkPng (6, 6, true);
    auto bad = good;
    // Flips one bit of the middle byte and keeps the length. A load finds this damage at once, as
    // misc/8.png shows below.
    bad[bad.size() / 2] ^= 0x40;

    // Leaves 3, 7 and 11 good, so nine of the twelve are damaged.
    for (int i = 0; i < 12; ++i)
        builder.addFile ("misc/" + std::to_string (i) + ".png", i % 4 == 3 ? good : bad);
    writeArchiveBytes (builder.build());

    // One image loaded (and found damaged) before the whole archive is looked at.
    EXPECT_FALSE (loadGuiImage ("misc/8.png").isValid());
    EXPECT_TRUE (loadGuiImage ("misc/7.png").isValid());

    // misc/8.png was found first yet stands seventh, and misc/10.png follows misc/9.png: the list
    // goes neither by the time of finding nor by text order.
    EXPECT_EQ (GuiResources::getImageSource().getDamagedImages(),
               juce::StringArray ({"misc/0.png", "misc/1.png", "misc/2.png", "misc/4.png", "misc/5.png", "misc/6.png", "misc/8.png",
                                   "misc/9.png", "misc/10.png"}));

    const auto report = GuiResources::takeProblemReport();
    ASSERT_TRUE (report.has_value());
    // Four names are written out and the rest are counted: 9 - 4 = 5.
    EXPECT_TRUE (report->message.startsWith ("9 images of the editor are damaged and left out: misc/0.png, misc/1.png, misc/2.png, "
                                             "misc/4.png and 5 more\n"))
        << report->message;
}
