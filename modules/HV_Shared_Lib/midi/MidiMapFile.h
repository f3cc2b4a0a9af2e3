#pragma once

#include "HV_Shared_Lib/platform/SpecialFolders.h"

#include <juce_data_structures/juce_data_structures.h>

namespace halvane
{
/** Controller map files (".hvcc"): a zlib stream of the framework's binary value tree holding one
    "MIDICC" map with "MAPPING" children. Maps come from other machines and other people, so reading
    is bounded (compressed and decompressed size, depth, counts) and validated before anything uses
    the tree. All functions run on the message thread (or any thread but audio) and touch no state. */
class MidiMapFile
{
public:
    static constexpr const char* fileExtension = ".hvcc";

    /** Largest map file accepted, compressed or not; real maps are a few kilobytes. */
    static constexpr size_t maxFileSize = 1024 * 1024;

    /** Most mappings a map may hold; a map has at most one per parameter and maps are written by
        this system. */
    static constexpr int maxMappings = 16384;

    /** True when `map` is a "MIDICC" tree of the given instrument whose children are all "MAPPING"
        trees with a non-empty text "id" and a whole-number "cc" in 0..127, without children. */
    static bool isValidMap (const juce::ValueTree& map, const juce::String& instrument);

    /** The valid map in a file with the ".hvcc" extension (any letter case), else an invalid tree. */
    static juce::ValueTree read (const juce::File& file, const juce::String& instrument);

    /** The files with the ".hvcc" extension (any letter case, also on case-sensitive file systems)
        directly inside `folder`, sorted by full path without regard to letter case. */
    static juce::Array<juce::File> findMapFiles (const juce::File& folder);

    /** `file` when it has the ".hvcc" extension, else the same name with ".hvcc" added. */
    static juce::File withMapExtension (const juce::File& file);

    /** A file in `folder` named like `file` that does not exist yet: "Set.hvcc", then "Set (2).hvcc",
        "Set (3).hvcc" and so on; a non-existent juce::File when none of the first thousand is free. */
    static juce::File findFreeName (const juce::File& folder, const juce::File& file);

    /** Writes `map` to `target` through a temporary file that then replaces the target, so a failed
        write leaves any earlier file intact. Creates missing parent folders. */
    static juce::Result write (const juce::ValueTree& map, const juce::File& target);

    /** Copies the bytes of `source` to `target` in the same safe way. */
    static bool copy (const juce::File& source, const juce::File& target);
};

/** The folder of the stored controller maps: "CC" inside the factory data folder. */
juce::File getMidiMapFolder (const SpecialFolders& folders);

} // namespace halvane
