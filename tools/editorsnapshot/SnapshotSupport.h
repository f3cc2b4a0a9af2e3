#pragma once

// What the editor's picture tools share: writing a picture and setting the editor's layout and scale.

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

/** The layout and scale the next editor opens with. */
inline void configure (PluginProcessor& processor, bool extended, double scale)
{
    auto& settings = processor.getUserSettings().getTree();
    settings.setProperty ("extendedMode", extended, nullptr);
    settings.setProperty ("scaleFactor", scale, nullptr);
}
} // namespace osmira::snapshots
