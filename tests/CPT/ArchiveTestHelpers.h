#pragma once

#include "CPTArchiveBuilder.h"
#include "HV_Shared_Lib/CPT/hvlException.h"
#include "HV_Shared_Lib/CPT/hvlPrivateTempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace osmira::testing
{
inline std::vector<std::uint8_t> bytesOf (const std::string& text) { return { text.begin(), text.end() }; }

/** Overwrites a little-endian number inside an archive image, as a damaged or hostile file would hold it. */
inline void putUInt32 (std::vector<std::uint8_t>& bytes, size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at (offset + size_t (i)) = static_cast<std::uint8_t> (value >> (8 * i));
}

inline void putUInt16 (std::vector<std::uint8_t>& bytes, size_t offset, std::uint16_t value)
{
    bytes.at (offset) = static_cast<std::uint8_t> (value);
    bytes.at (offset + 1) = static_cast<std::uint8_t> (value >> 8);
}

/** Scratch space of this test process: CTest runs test processes in parallel, and a shared
    folder would let them pick the same "nonexistent" file name. */
inline juce::File getScratchFolder()
{
    static const halvane::hvl::PrivateTempFolder folder ("osmira-cpt-tests");
    return folder.getFolder();
}

/** An archive image written to a file of its own in the temporary folder, deleted afterwards. */
class ArchiveOnDisk
{
public:
    explicit ArchiveOnDisk (const std::vector<std::uint8_t>& bytes)
        : file (getScratchFolder().getNonexistentChildFile ("archive", ".cpt5", false))
    {
        write (bytes);
    }

    ~ArchiveOnDisk() { file.deleteFile(); }

    void write (const std::vector<std::uint8_t>& bytes) const
    {
        juce::FileOutputStream stream (file);
        stream.setPosition (0);
        stream.truncate();

        if (! bytes.empty())
            stream.write (bytes.data(), bytes.size());
    }

    juce::String getPath() const { return file.getFullPathName(); }

private:
    juce::File file;
};

/** Runs the action and checks that it throws halvane::hvl::Exception with exactly these fields. */
inline void expectException (const std::function<void()>& action, const juce::String& message, const juce::String& sourceFile,
                             int line, int code)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    }
    catch (const halvane::hvl::Exception& e)
    {
        EXPECT_EQ (e.getMessage(), message);
        EXPECT_EQ (e.getSourceFile(), sourceFile);
        EXPECT_EQ (e.getLine(), line);
        EXPECT_EQ (e.getCode(), code);
    }
}

inline const juce::String archiveSource = "modules\\HV_Shared_Lib\\CPT\\hvlCPTFile";
inline const juce::String streamSource = "modules\\HV_Shared_Lib\\CPT\\hvlCPTFileInput";

} // namespace osmira::testing
