#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Reads what a library listing needs of a patch file, without parsing its parameters: a patch is
    about 130 kB, nearly all of it parameter values, while the listing needs only the `metadata`
    element and the start tags of a few children of `parameter_data`.

    A file laid out as the instrument writes it (root `patch`, first `metadata`, then
    `parameter_data`, nothing after the root's end tag but white space) is read by parsing the text
    up to the end of `metadata` and each wanted start tag on its own, strictly (SafeXml::parse);
    anything else, and any part that does not parse, makes the whole document be parsed instead, so
    that every file is either listed as the whole parse would list it or refused with the whole
    parse's reason. What the short way does not see is damage inside the parameters: such a file is
    listed, and its load says what is wrong with it.

    Any thread except audio. */
namespace halvane::ptb::PatchListingReader
{
/** Most sections a listing keeps of one file, the first in file order: the instrument's patches
    have two layers, and a hostile file with a million such tags must not cost a million trees. */
constexpr int maximumSections = 16;

/** What a listing read of one patch file. */
struct Listing
{
    std::unique_ptr<juce::XmlElement> metadata;            // the `metadata` element; null when the file gave none
    bool hasParameters = false;                            // the root has a `parameter_data` child
    std::vector<std::unique_ptr<juce::XmlElement>> sections; // wanted children of `parameter_data`, attributes only, in file order
    juce::String error;                                    // why there is no metadata, fit to show after the file's name
    bool readWhole = false;                                // the whole document was parsed (the layout was not the usual one)
};

/** Reads the file (at most PatchFile::maximumFileSize bytes, a regular file only, as PatchFile::read)
    and takes the metadata and the start tags of the `parameter_data` children named in `sections`. */
Listing read (const juce::File& file, const juce::StringArray& sections);

/** The same from the whole parsed document, whatever its layout: what read() falls back to. */
Listing readWhole (const juce::File& file, const juce::StringArray& sections);

} // namespace halvane::ptb::PatchListingReader
