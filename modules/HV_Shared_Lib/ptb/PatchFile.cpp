/*
 * Builds, names, writes and reads patch files, and trims metadata that came from outside. Reading
 * goes through readDocument, which bounds the file read, decodes the text and parses it; read()
 * then tests the root's tag, while readXml() leaves that test out. Writing runs the other way: a
 * tree becomes a separate XML element, is made fit for XML and then replaces the file. A name has
 * to pass isValidPatchName before a file is derived from it. The functions share no changing
 * state; what some of them alter is the tree handed to them.
 */
#include "HV_Shared_Lib/ptb/PatchFile.h"

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/SafeFileWriter.h"
#include "HV_Shared_Lib/utils/SafeXml.h"

#include <algorithm>
#include <array>

namespace halvane::ptb::PatchFile
{
namespace
{
    constexpr int numberOfTagSlots = 10; // the save dialog offers ten tags of each kind

    // Goes through the properties numbered 0 to 9 in order and skips gaps: types0 "Pad", types1
    // empty and types2 "Warm" give "Pad,Warm,", with the last comma kept. Each numbered property
    // is removed whether filled or not, so the caller's later copy into the metadata cannot carry
    // it along as a property of its own.
    juce::String joinNumberedTags (juce::ValueTree& typed, const juce::Identifier& tag)
    {
        juce::String joined;

        for (int i = 0; i < numberOfTagSlots; ++i)
        {
            const juce::Identifier slot (tag.toString() + juce::String (i));
            const auto text = typed[slot].toString();

            if (text.isNotEmpty())
                joined << text << ",";

            typed.removeProperty (slot, nullptr);
        }

        return joined;
    }

    /** The file's XML, or the reason there is none; the root's tag is not tested. */
    ReadResult readDocument (const juce::File& file)
    {
        ReadResult result;
        const auto content = readRegularFile (file, (size_t) maximumFileSize);

        if (! content.wasRead())
        {
            result.error = content.error;
            return result;
        }

        const auto* bytes = static_cast<const char*> (content.data.getData());
        const auto size = content.data.getSize();
        // The mark is FF FE or FE FF. Testing both bytes for either value and then for being
        // different accepts just these two orders; FF FF and FE FE are left to the UTF-8 branch.
        const bool isUtf16 = size >= 2 && ((juce::uint8) bytes[0] == 0xff || (juce::uint8) bytes[0] == 0xfe)
                             && ((juce::uint8) bytes[1] == 0xff || (juce::uint8) bytes[1] == 0xfe) && bytes[0] != bytes[1];

        // A UTF-16 file announces itself by its byte-order mark; everything else is read as UTF-8.
        const auto utf8 = isUtf16 ? juce::String::createStringFromData (bytes, (int) size) : juce::String();
        // The decoded text is encoded again as UTF-8, so the same parser serves both kinds of
        // file.
        auto parsed = isUtf16 ? SafeXml::parse (utf8.toRawUTF8(), utf8.getNumBytesAsUTF8()) : SafeXml::parse (bytes, size);
        result.xml = std::move (parsed.xml);
        result.error = parsed.error;
        result.replacedCharacters = parsed.replacedCharacters;
        return result;
    }
} // namespace

// Collects what stays in a new tree and swaps it in only when something was cut, so a tree within
// the limits keeps its identity. After a cut, `metadata` refers to the new tree, while handles
// taken earlier still refer to the old one, now detached.
juce::StringArray limitMetadata (juce::ValueTree& metadata)
{
    static const std::array<juce::Identifier, 13> known { ids::name,       ids::author,    ids::collection, ids::notes,
                                                          ids::category,   ids::types,     ids::timbres,    ids::favourite,
                                                          ids::instrument, ids::instrumentVersion, ids::alpha, ids::path,
                                                          juce::Identifier ("source_name") };

    const auto limitFor = [] (const juce::Identifier& key)
    {
        if (key == ids::notes)
            return maximumNotesCharacters;
        if (key == ids::types || key == ids::timbres)
            return maximumTagListCharacters;
        // known.back() is `source_name`, which has no constant in ids. It must stay the last entry
        // of `known`, or this limit would apply to another property.
        if (key == ids::name || key == ids::author || key == ids::collection || key == ids::category || key == known.back())
            return maximumNameCharacters;
        return maximumOtherCharacters;
    };

    // Built afresh: removing properties one by one from a tree of a hundred thousand takes minutes.
    juce::ValueTree kept (metadata.getType());
    juce::StringArray cut;
    int unknown = 0, dropped = 0;

    for (int i = 0; i < metadata.getNumProperties(); ++i)
    {
        const auto key = metadata.getPropertyName (i);

        // The && stops early for a known key, so `unknown` counts only the others. With a maximum
        // of 32, the 33rd unknown property is the first to be dropped; the earlier ones stay in
        // their order.
        if (std::find (known.begin(), known.end(), key) == known.end() && ++unknown > maximumUnknownMetadataProperties)
        {
            ++dropped;
            continue;
        }

        auto value = metadata.getProperty (key);
        const auto limit = limitFor (key);

        // Only texts can be long; a number or a flag stays as it is.
        if (value.isString() && value.toString().length() > limit)
        {
            value = value.toString().substring (0, limit);
            cut.add ("the " + key.toString() + " (cut to " + juce::String (limit) + " characters)");
        }

        kept.setProperty (key, value, nullptr);
    }

    if (dropped > 0)
        cut.add (juce::String (dropped) + " unknown metadata entr" + (dropped == 1 ? "y" : "ies"));

    if (cut.isEmpty())
        return cut;

    // A child tree belongs to one parent at a time, so copies are added here and the old tree
    // keeps its own children.
    for (const auto& child : metadata)
        kept.appendChild (child.createCopy(), nullptr);

    if (auto parent = metadata.getParent(); parent.isValid())
    {
        // The index is taken before the removal, so the new tree returns to the same place among
        // its siblings.
        const auto index = parent.indexOf (metadata);
        parent.removeChild (index, nullptr);
        parent.addChild (kept, index, nullptr);
    }

    metadata = kept;
    return cut;
}

juce::ValueTree createMetadataTree (const InstrumentIdentity& identity)
{
    // The favourite flag is the text "0", not a number: the form it also has after toTree, which
    // gives text properties.
    return juce::ValueTree (ids::metadata,
                            { { ids::name, "" },
                              { ids::author, "" },
                              { ids::collection, "" },
                              { ids::notes, "" },
                              { ids::category, "" },
                              { ids::types, "" },
                              { ids::timbres, "" },
                              { ids::favourite, "0" },
                              { ids::instrument, identity.name },
                              { ids::instrumentVersion, identity.version } });
}

juce::ValueTree createPatchTree (const InstrumentIdentity& identity)
{
    juce::ValueTree patch (ids::patch);
    patch.appendChild (createMetadataTree (identity), nullptr);
    patch.appendChild (juce::ValueTree (ids::parameterData), nullptr);
    return patch;
}

void parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree& typed)
{
    // The joined tags are set before the loop below, which then treats them like any typed
    // property. With no tags typed the joined text is empty, so the loop skips it and the patch
    // keeps its own tags.
    for (const auto& tag : { ids::types, ids::timbres })
        typed.setProperty (tag, joinNumberedTags (typed, tag), nullptr);

    auto metadata = patch.getOrCreateChildWithName (ids::metadata, nullptr);

    for (int i = 0; i < typed.getNumProperties(); ++i)
    {
        const auto property = typed.getPropertyName (i);
        const auto text = typed[property].toString();

        if (property != ids::path && text.isNotEmpty())
            metadata.setProperty (property, text, nullptr);
    }
}

bool isValidPatchName (const juce::String& name)
{
    if (name.trim().isEmpty() || name.startsWithChar ('.'))
        return false;

    // The limit counts bytes, not characters: 100 characters of two bytes each just pass, 101 do
    // not.
    if (name.getNumBytesAsUTF8() > size_t (maximumNameBytes))
        return false;

    if (name.containsAnyOf ("\\/:*?\"<>|"))
        return false;

    // Steps over whole characters, so the bytes inside a multi-byte character are not taken for
    // control characters.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 0x20 || c == 0x7f)
            return false;
    }

    return true;
}

juce::File getFileForName (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || ! isValidPatchName (name))
        return {};

    const auto file = folder.getChildFile (name + extension);

    // The rule above already excludes separators; this keeps the promise even if it is ever loosened.
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::File getUnusedFileForName (const juce::File& folder, const juce::String& name)
{
    const auto file = getFileForName (folder, name);

    // An invalid name leaves here as juce::File(), so the search for a free name below only sees
    // names that passed the rule.
    if (file == juce::File() || ! file.exists())
        return file;

    return folder.getNonexistentChildFile (name, extension, true);
}

bool write (const juce::ValueTree& tree, const juce::File& file, juce::String* failureReason)
{
    // createXml gives an element of its own, or null for an invalid tree. Replacements made by
    // prepareForWriting therefore stay out of the caller's tree.
    const auto xml = tree.createXml();

    if (xml == nullptr || ! SafeXml::prepareForWriting (*xml).rootWritable)
    {
        if (failureReason != nullptr)
            *failureReason = "the patch cannot be written as XML";

        return false;
    }

    return writeFileSafely (file,
                            [&xml] (juce::OutputStream& out)
                            {
                                xml->writeTo (out, juce::XmlElement::TextFormat());
                                return true;
                            },
                            failureReason);
}

ReadResult read (const juce::File& file)
{
    auto result = readDocument (file);

    if (result.xml != nullptr && ! result.xml->hasTagName (ids::patch.toString()))
    {
        // The message takes the tag name from the element, so it has to be composed before the
        // reset.
        result.error = "it is not a patch (its root element is <" + result.xml->getTagName() + ">)";
        result.xml.reset();
    }

    return result;
}

std::unique_ptr<juce::XmlElement> readXml (const juce::File& file)
{
    return readDocument (file).xml;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    return SafeXml::parse (text).xml;
}

juce::ValueTree toTree (const juce::XmlElement& xml) { return juce::ValueTree::fromXml (xml); }

} // namespace halvane::ptb::PatchFile
