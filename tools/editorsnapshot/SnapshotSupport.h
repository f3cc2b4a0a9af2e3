#pragma once

// What the editor's picture tools share: writing a picture and setting the editor's layout and scale.

#include "HV_Shared_Lib/CPT/hvlPrivateTempFolder.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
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

/** The run's own data home: a fresh private temporary folder (no other run shares it; removed with
    this object) holding a copy of the archive the tool was given as the factory archive, so the
    user's files are never touched. Only a regular file is read, without waiting (a FIFO named like the
    archive is refused at once). Messages name the given archive, never the copy. */
class PrivateDataHome
{
public:
    PrivateDataHome (const juce::File& givenArchive, const juce::String& namePrefix)
        : archive (givenArchive), home (namePrefix)
    {
        if (home.getFolder() == juce::File())
        {
            problem = "no temporary folder could be made for " + archive.getFullPathName();
            return;
        }

        constexpr size_t maximumArchiveBytes = 512 * 1024 * 1024;
        const auto read = halvane::readRegularFile (archive, maximumArchiveBytes);
        const auto target = home.getFolder().getChildFile ("share/Halvane/Osmira/data.cpt5");

        if (! read.wasRead() || ! target.getParentDirectory().createDirectory()
            || ! target.replaceWithData (read.data.getData(), read.data.getSize()))
        {
            problem = "the archive " + archive.getFullPathName() + " cannot be used ("
                      + (read.wasRead() ? juce::String ("it could not be copied") : read.error) + ")";
            return;
        }

        copy = target;
        setenv ("OSMIRA_HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
    }

    bool isReady() const { return problem.isEmpty(); }

    /** Why the home is not ready: names the given archive. */
    const juce::String& getProblem() const { return problem; }

    juce::String nameGivenArchive (const juce::String& message) const
    {
        return copy == juce::File() ? message : message.replace (copy.getFullPathName(), archive.getFullPathName());
    }

private:
    juce::File archive, copy;
    halvane::hvl::PrivateTempFolder home;
    juce::String problem;
};

/** The layout and scale the next editor opens with. */
inline void configure (PluginProcessor& processor, bool extended, double scale)
{
    auto& settings = processor.getUserSettings().getTree();
    settings.setProperty ("extendedMode", extended, nullptr);
    settings.setProperty ("scaleFactor", scale, nullptr);
}
} // namespace osmira::snapshots
