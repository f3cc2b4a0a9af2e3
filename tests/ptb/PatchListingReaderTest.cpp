/*
 * Compares two ways of listing a patch file: read, which may take a short way through the usual
 * layout, and readWhole, which parses the document completely. Each text in the case table is
 * written to disk and listed both ways, and the results have to agree in error, metadata and
 * sections. The table also states which way read should have taken. Separate tests cover UTF-16,
 * the limit on sections, damage that the short way passes over, and paths that are not readable
 * files.
 */
#include "HV_Shared_Lib/ptb/PatchListingReader.h"

#include "PatchFixtures.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace osmira::testing;
namespace PatchListingReader = halvane::ptb::PatchListingReader;

// The tag name handed to both readers; elements of this name come back as the listing's sections.
const juce::StringArray layers { "parameter_layer" };

/** The instrument's own file of a patch with two layers (as a save writes it). */
std::string savedPatchText (int parametersPerLayer = 8)
{
    const auto xml = makePatch ("Pad", "Mine", parametersPerLayer).createXml();
    juce::MemoryOutputStream text;
    xml->writeTo (text, juce::XmlElement::TextFormat());
    return text.toString().toStdString();
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
const std::string goodMetadata = "<metadata name=\"Pad\" author=\"A\" collection=\"Mine\" notes=\"\" category=\"\" types=\"\" "
                                  "timbres=\"\" favourite=\"0\" instrument=\"Osmira\"/>";
// Holds both forms of a layer: one with an end tag and a parameter inside, and one closed within
// its own tag.
const std::string twoLayers = "<parameter_data><PARAM id=\"MasterVolume\" value=\"0.5\"/>"
                               "<parameter_layer id=\"1\" category=\"Bass\"><PARAM id=\"a\" value=\"1\"/></parameter_layer>"
                               "<parameter_layer id=\"2\" empty=\"1\"/></parameter_data>";

// The count must not exceed the length of the text: the unsigned subtraction would wrap and the
// text would come back uncut.
std::string withoutLast (size_t count, const std::string& text) { return text.substr (0, text.size() - count); }

// Ids run from 0 to count - 1, so an id also tells the layer's position in the file.
std::string manyLayers (int count)
{
    std::string layers;
    for (int i = 0; i < count; ++i)
        layers += "<parameter_layer id=\"" + std::to_string (i) + "\"/>";
    return layers;
}

// One row of the layout table. The description also becomes the test's name, and an unset
// readWhole leaves the chosen way unchecked.
struct Case
{
    const char* what;
    std::string text;
    std::optional<bool> readWhole; // the usual layout is not there (or not intact), so the whole document is parsed
};

class PatchListingReaderTest : public ::testing::Test
{
protected:
    // Writes the bytes as they are, without a conversion through juce::String, so that a case can
    // hold text that is not valid UTF-8. Each call replaces the same patch.xml.
    juce::File write (const std::string& text)
    {
        const auto file = home.getFolder().getChildFile ("patch.xml");
        file.replaceWithData (text.data(), text.size());
        return file;
    }

    ScopedTestHome home;
};

// Takes the whole parse as the reference. The ASSERT lines guard the pointer and the indices used
// after them; a failure there leaves only this function, not the calling test. Passing false to
// isEquivalentTo makes the order of the attributes count as well.
void expectSameListing (const PatchListingReader::Listing& listing, const PatchListingReader::Listing& whole)
{
    EXPECT_EQ (listing.error, whole.error);
    EXPECT_EQ (listing.hasParameters, whole.hasParameters);
    ASSERT_EQ (listing.metadata != nullptr, whole.metadata != nullptr);

    if (whole.metadata != nullptr)
        EXPECT_TRUE (listing.metadata->isEquivalentTo (whole.metadata.get(), false))
            << listing.metadata->toString() << "\nwhole: " << whole.metadata->toString();

    ASSERT_EQ (listing.sections.size(), whole.sections.size());

    for (size_t i = 0; i < whole.sections.size(); ++i)
        EXPECT_TRUE (listing.sections[i]->isEquivalentTo (whole.sections[i].get(), false)) << listing.sections[i]->toString();
}

class PatchListingReaderLayoutTest : public PatchListingReaderTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P (PatchListingReaderLayoutTest, ListsAFileExactlyAsTheWholeParseWould)
{
    const auto& c = GetParam();
    const auto file = write (c.text);
    const auto listing = PatchListingReader::read (file, layers);

    // Checks the way taken apart from the result, since equal listings alone would not show that
    // the short way was used.
    if (c.readWhole.has_value())
        EXPECT_EQ (listing.readWhole, *c.readWhole);

    expectSameListing (listing, PatchListingReader::readWhole (file, layers));
}

// The lambda at the end builds the test names from letters only, as GoogleTest accepts no spaces
// or punctuation there: "not UTF-8" becomes "notUTF". Two descriptions that differ only in other
// characters would give the same name, which is not allowed. The "cut off" case drops 30
// characters: the 17 of the closing parameter_data tag and 13 of the last layer, so the text stops
// inside the quotes of its id.
INSTANTIATE_TEST_SUITE_P (
    Layouts,
    PatchListingReaderLayoutTest,
    ::testing::Values (
        Case { "saved", savedPatchText (600), false },
        Case { "compact", declaration + "<patch>" + goodMetadata + twoLayers + "</patch>", false },
        Case { "no declaration, root attributes", "<patch version=\"2\">\n" + goodMetadata + "\n" + twoLayers + "\n</patch>\n\n", false },
        Case { "a quoted '>' and escapes in the metadata",
               "<patch><metadata name=\"a > b &amp; &#x41;\" author='x' collection=\"C\"/>" + twoLayers + "</patch>", false },
        Case { "metadata with content", "<patch><metadata name=\"M\"><tag value=\"1\"/></metadata>" + twoLayers + "</patch>", false },
        Case { "no layers", "<patch>" + goodMetadata + "<parameter_data/></patch>", false },
        Case { "parameters first", "<patch>" + twoLayers + goodMetadata + "</patch>", true },
        Case { "a comment between", "<patch>" + goodMetadata + "<!-- x -->" + twoLayers + "</patch>", true },
        Case { "no parameter data", "<patch>" + goodMetadata + "</patch>", true },
        Case { "no metadata", "<patch>" + twoLayers + "</patch>", true },
        Case { "metadata in a comment before the root", "<!-- <metadata name=\"x\"/> --><patch>" + twoLayers + "</patch>", true },
        Case { "another root", "<preset>" + goodMetadata + twoLayers + "</preset>", true },
        Case { "cut off in the parameters", withoutLast (30, "<patch>" + goodMetadata + twoLayers), true },
        Case { "text after the root", "<patch>" + goodMetadata + twoLayers + "</patch><patch/>", true },
        Case { "metadata tag not closed", "<patch><metadata name=\"x\" <parameter_data/></patch>", true },
        Case { "metadata end tag missing", "<patch><metadata name=\"x\">" + twoLayers + "</patch>", true },
        Case { "a layer tag cut short", "<patch>" + goodMetadata + "<parameter_data><parameter_layer id=\"1\" <PARAM/></parameter_data></patch>", true },
        Case { "entities declared before the root",
               "<!DOCTYPE patch [<!ENTITY n \"Named\">]><patch><metadata name=\"&n;\" collection=\"C\"/>" + twoLayers + "</patch>",
               std::nullopt }, // read or refused, by both ways alike
        Case { "not UTF-8", "<patch><metadata name=\"\xff\"/>" + twoLayers + "</patch>", true },
        Case { "empty", "", false },
        Case { "thousands of layers", "<patch>" + goodMetadata + "<parameter_data>" + manyLayers (5000) + "</parameter_data></patch>", false }),
    [] (const auto& info) { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST_F (PatchListingReaderTest, AFileInUtf16IsReadWhole)
{
    const auto file = home.getFolder().getChildFile ("utf16.xml");
    const auto text = juce::String ("<patch>" + goodMetadata + twoLayers + "</patch>");
    juce::MemoryOutputStream out;
    // The bytes FF FE are the byte order mark of little-endian UTF-16, and writeShort writes the
    // low byte first to match. One short per character is enough because the text is plain ASCII;
    // characters beyond 16 bits would need two.
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out.writeShort ((short) p.getAndAdvance());
    file.replaceWithData (out.getData(), out.getDataSize());

    const auto listing = PatchListingReader::read (file, layers);
    EXPECT_TRUE (listing.readWhole);
    ASSERT_NE (listing.metadata, nullptr);
    EXPECT_EQ (listing.metadata->getStringAttribute ("name"), "Pad");
    EXPECT_EQ (listing.sections.size(), 2u);
}

TEST_F (PatchListingReaderTest, AFileOfThousandsOfLayersGivesOnlyTheFirstFew)
{
    const auto listing = PatchListingReader::read (write ("<patch>" + goodMetadata + "<parameter_data>" + manyLayers (5000)
                                                          + "</parameter_data></patch>"),
                                                   layers);
    ASSERT_EQ (listing.sections.size(), (size_t) PatchListingReader::maximumSections);
    // Ids count from 0, so the last one being the maximum less one shows that the sections are the
    // first in the file, without gaps at the end.
    EXPECT_EQ (listing.sections.back()->getStringAttribute ("id"), juce::String (PatchListingReader::maximumSections - 1));
}

TEST_F (PatchListingReaderTest, TheLayersOfASavedPatchComeWithTheirAttributesOnly)
{
    const auto listing = PatchListingReader::read (write (savedPatchText (600)), layers);

    ASSERT_EQ (listing.sections.size(), 2u);
    EXPECT_EQ (listing.sections[0]->getStringAttribute ("id"), "1");
    EXPECT_EQ (listing.sections[1]->getStringAttribute ("id"), "2");
    // The saved layers hold 600 parameters each, yet none of them may appear as children.
    EXPECT_EQ (listing.sections[0]->getNumChildElements(), 0);
    EXPECT_EQ (listing.metadata->getStringAttribute ("collection"), "Mine");
}

/** What the short way does not see: damage inside the parameters of a file that is otherwise
    intact. It is listed; loading it says what is wrong (the whole parse refuses it). */
TEST_F (PatchListingReaderTest, DamageInsideTheParametersIsLeftToTheLoad)
{
    // The outer PARAM is never closed, so the end tag of parameter_data does not match it, while
    // the metadata and the outer frame are intact.
    const auto file = write ("<patch>" + goodMetadata + "<parameter_data><PARAM id=\"a\" value=\"1\"><PARAM/></parameter_data></patch>");

    const auto listing = PatchListingReader::read (file, layers);
    EXPECT_FALSE (listing.readWhole);
    EXPECT_NE (listing.metadata, nullptr);
    EXPECT_TRUE (halvane::ptb::PatchFile::read (file).error.startsWith ("it is not well-formed XML"));
}

TEST_F (PatchListingReaderTest, WhatCannotBeReadIsNamed)
{
    // Both failures come back as text in the listing's error, with different words for a missing
    // path and for a folder.
    EXPECT_EQ (PatchListingReader::read (home.getFolder().getChildFile ("missing.xml"), layers).error, "it does not exist");
    EXPECT_EQ (PatchListingReader::read (home.getFolder(), layers).error, "it is a folder, not a file");
}

} // namespace
