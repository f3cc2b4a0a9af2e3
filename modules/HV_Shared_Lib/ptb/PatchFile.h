#pragma once

#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** One patch is one XML file: root `patch` with the children `metadata` and `parameter_data`.
    These functions build, name, write and read such files. All of them may run on the message
    thread or a job thread, never on the audio thread. */
namespace halvane::ptb::PatchFile
{
/** The extension of every patch file, with its dot. */
inline const juce::String extension { ".xml" };

/** The search pattern of patch files in a folder. */
inline const juce::String wildcard { "*.xml" };

/** Longest accepted patch name, in UTF-8 bytes: leaves room under the usual 255-byte file-name
    limit for the extension, a " (n)" suffix and the temporary name used while writing. */
constexpr int maximumNameBytes = 200;

/** Largest file read as a patch, in bytes. Real patches are a few tens of kilobytes; the limit
    leaves room for hand-edited files with long notes and stops a huge or endless file (a link to a
    device) from filling memory. It holds while reading, not by asking the file's size. */
constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;

/** Longest texts a patch's metadata keeps, in characters: what the browser and the save dialog
    show at once. A longer text from a file is cut on load, so no widget ever lays out a text long
    enough to make it slow (a notes text of 100,000 characters without a space takes minutes). */
constexpr int maximumNameCharacters = 128;      // name, author, collection, category, a layer's source name
constexpr int maximumTagListCharacters = 1024;  // types, timbres: ten tags each, joined
constexpr int maximumNotesCharacters = 400;     // notes: the save dialog takes 200 when typed; a word this long
                                                // still lays out in a few tens of milliseconds
constexpr int maximumOtherCharacters = 4096;    // path and anything else

/** Most metadata properties a patch keeps beyond the ones the instrument knows (ids::name to
    ids::path); further ones are dropped on load, so that a file with a hundred thousand of them
    cannot make every later save of the state slow. */
constexpr int maximumUnknownMetadataProperties = 32;

/** Cuts a `metadata` tree (or a layer's description) read from outside to the limits above and says
    what was cut (a tree that was cut is replaced, also in its parent, by a new one), one item each ("the notes (cut to 400 characters)", "12 unknown
    metadata entries"); nothing when it was within them. */
juce::StringArray limitMetadata (juce::ValueTree& metadata);

/** What reading a patch file gave: the parsed `patch` element, or why there is none. */
struct ReadResult
{
    std::unique_ptr<juce::XmlElement> xml; // the root `patch` element; null when the file gave no patch
    juce::String error;                    // why not, fit to show the user after the file's name; empty when read
    int replacedCharacters = 0;            // characters XML does not allow, read as U+FFFD (see SafeXml::parse)

    bool wasRead() const noexcept { return xml != nullptr; }
};

/** A new `metadata` tree: name, author, collection, notes, category, types, timbres (all empty),
    favourite "0", instrument and instrument-version from `identity`, in that order. */
juce::ValueTree createMetadataTree (const InstrumentIdentity& identity);

/** A new `patch` tree with createMetadataTree() and an empty `parameter_data`, in that order. */
juce::ValueTree createPatchTree (const InstrumentIdentity& identity);

/** Merges the metadata typed in the save dialog into `patch`'s metadata.
    The numbered tags types0..types9 and timbres0..timbres9 of `typed` are joined into `types` and
    `timbres` (each non-empty tag followed by a comma) and removed from `typed`; then every non-empty
    property of `typed` except `path` is set on the metadata, in the order of `typed`. Empty typed
    values never overwrite what the patch holds. */
void parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree& typed);

/** The one rule for names that become file names. False for an empty or blank name, a name that
    starts with a dot (".", "..", hidden files), that holds a path separator or any of
    \ / : * ? " < > |, a control character, or more than maximumNameBytes UTF-8 bytes. */
bool isValidPatchName (const juce::String& name);

/** The file of a patch called `name` in `folder`: the name followed by ".xml" (so "Pad 1.5" is
    "Pad 1.5.xml" and never shares a file with "Pad 1"). Returns juce::File() when the name is not
    valid, so a name can never lead outside `folder`. */
juce::File getFileForName (const juce::File& folder, const juce::String& name);

/** Like getFileForName, but when that file exists already it picks a free one ("Pad (2).xml", ...). */
juce::File getUnusedFileForName (const juce::File& folder, const juce::String& name);

/** Writes the tree as XML in JUCE's default text format (UTF-8 declaration, attributes wrapped at
    60 characters, CR LF line ends) to a temporary file that then replaces `file`. The file is one
    every XML reader accepts: characters XML does not allow are written as U+FFFD, and properties or
    children whose names XML cannot hold are left out (SafeXml::prepareForWriting).
    Returns false, with the old file untouched, when anything failed. */
bool write (const juce::ValueTree& tree, const juce::File& file, juce::String* failureReason = nullptr);

/** Reads a patch file. Only a regular file is opened, without waiting (a FIFO or a device named
    like a patch is refused at once), and at most maximumFileSize bytes are read. The text must be
    UTF-8 (a UTF-16 file with its byte-order mark is read too) holding well-formed XML whose root is
    `patch`, without entities or an external document type. Otherwise `error` says why, for example
    "it is not a regular file", "it is empty", "it is not well-formed XML (unmatched tags)", "it
    declares entities or an external document type, which are never read" or "it is not a patch
    (its root element is <x>)". Characters XML does not allow are read as U+FFFD and counted in
    `replacedCharacters`. Any thread except audio. */
ReadResult read (const juce::File& file);

/** Parses the file as XML, read as read() does; null when it is missing, not a regular file, larger
    than maximumFileSize or not well-formed. The root's tag is not tested. */
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file);

/** Parses patch text as XML; null when it is not well-formed. readXml() reads files through it. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

/** Converts parsed XML to a tree the way a patch is read: element names become types, attributes
    text properties, child elements children. */
juce::ValueTree toTree (const juce::XmlElement& xml);

} // namespace halvane::ptb::PatchFile
