#pragma once

// What the editor's picture tools share: writing a picture and setting the editor's layout and scale.

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace osmira::snapshots
{
/** Writes a PNG (replacing the file) and names it on the standard output; false, with a message,
    when it cannot be written. */
inline bool writePicture (const juce::Image& picture, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight() << ")\n";
    return true;
}

/** Copies the archive the user named into the tool's private data home. Only a regular file is read,
    without waiting (a FIFO named like the archive is refused at once); false, with a message, when it
    cannot be read or copied. */
inline bool copyArchive (const juce::File& archive, const juce::File& target, const char* tool)
{
    constexpr size_t maximumArchiveBytes = 512 * 1024 * 1024;
    const auto read = halvane::readRegularFile (archive, maximumArchiveBytes);

    if (!read.wasRead() || !target.replaceWithData (read.data.getData(), read.data.getSize()))
    {
        std::cerr << tool << ": the archive " << archive.getFullPathName() << " cannot be used ("
                  << (read.wasRead() ? juce::String ("it could not be copied") : read.error) << ")\n";
        return false;
    }

    return true;
}

/** The layout and scale the next editor opens with. */
inline void configure (PluginProcessor& processor, bool extended, double scale)
{
    auto& settings = processor.getUserSettings().getTree();
    settings.setProperty ("extendedMode", extended, nullptr);
    settings.setProperty ("scaleFactor", scale, nullptr);
}
} // namespace osmira::snapshots
