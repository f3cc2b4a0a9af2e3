#include "HV_Shared_Lib/standalone/StandaloneSettingsFile.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"

namespace halvane
{
namespace
{
    const juce::String resetSettings { "the audio and MIDI device choices and the window position" };

    /** Why an existing settings file cannot be used, or empty when the framework can read it. */
    juce::String findProblem (const juce::File& file)
    {
        const auto read = readRegularFile (file, StandaloneSettingsFile::maximumFileBytes);

        if (! read.wasRead())
            return read.error;

        // The framework's binary forms start with one of two magic numbers; its XML form is a
        // PROPERTIES document.
        if (read.data.getSize() >= 4)
        {
            const auto magic = juce::ByteOrder::littleEndianInt (read.data.getData());

            if (magic == juce::ByteOrder::littleEndianInt ("PROP") || magic == juce::ByteOrder::littleEndianInt ("CPRP"))
                return {};
        }

        if (read.data.isEmpty())
            return "it is empty";

        const auto text = juce::String::createStringFromData (read.data.getData(), (int) read.data.getSize());

        if (juce::parseXMLIfTagMatches (text, "PROPERTIES") == nullptr)
            return "it is damaged";

        return {};
    }
} // namespace

StandaloneSettingsFile::StandaloneSettingsFile (const juce::PropertiesFile::Options& options)
    : file (options.getDefaultFile()), millisecondsBeforeSaving (options.millisecondsBeforeSaving)
{
    auto fileToOpen = file;

    if (file.exists() || file.isSymbolicLink())
    {
        if (const auto problem = findProblem (file); problem.isNotEmpty())
        {
            const auto keptAs = file.isDirectory() ? juce::File() : UnusableFile::keepAside (file);

            if (keptAs != juce::File())
                report ("WARNING", "The program's settings file " + file.getFullPathName() + " could not be read (" + problem + "), so "
                                       + resetSettings + " start from their defaults. The unreadable file is kept as "
                                       + keptAs.getFullPathName() + ".");
            else
            {
                // Opening it would block (a FIFO) or fail: these settings live for this session only,
                // which this report already says.
                fileToOpen = juce::File();
                writeFailureReported = true;
                report ("ERROR", "The program's settings file " + file.getFullPathName() + " cannot be used (" + problem + "), so "
                                     + resetSettings + " start from their defaults and are not saved.");
            }
        }
    }

    // The framework never writes on its own: this class does, so that it can tell of failures.
    auto own = options;
    own.millisecondsBeforeSaving = -1;
    properties = std::make_unique<juce::PropertiesFile> (fileToOpen, own);
    properties->addChangeListener (this);

    if (UnusableFile::isMarkedReadOnly (file))
    {
        readOnlyReported = true;
        report ("WARNING", "The program's settings file " + file.getFullPathName() + " is marked read-only, so changes to "
                               + resetSettings + " are not saved.");
    }
}

StandaloneSettingsFile::~StandaloneSettingsFile()
{
    noticeTarget = nullptr;
    properties->removeChangeListener (this);
    saveIfNeeded();

    // The framework's own destructor would try again, over a file marked read-only too.
    properties->setNeedsToBeSaved (false);
}

bool StandaloneSettingsFile::saveIfNeeded()
{
    stopTimer();

    if (! properties->needsToBeSaved())
        return true;

    if (UnusableFile::isMarkedReadOnly (file))
    {
        writeProblem = "it is marked read-only";

        if (! std::exchange (readOnlyReported, true))
            report ("WARNING", "The program's settings file " + file.getFullPathName() + " is marked read-only, so changes to "
                                   + resetSettings + " are not saved.");
        return false;
    }

    if (properties->save())
    {
        writeProblem.clear();
        return true;
    }

    writeProblem = describeWriteFailure();

    if (! std::exchange (writeFailureReported, true))
        report ("ERROR", "The program's settings cannot be saved to " + file.getFullPathName() + " (" + writeProblem
                             + "). Changes to " + resetSettings + " are lost when the program ends.");
    return false;
}

juce::String StandaloneSettingsFile::describeWriteFailure() const
{
    if (file.getFullPathName().isEmpty() || properties->getFile() == juce::File())
        return "the file in its place cannot be used";

    if (file.isDirectory())
        return "a folder is in its place";

    if (const auto folder = file.getParentDirectory(); folder.exists() && ! folder.isDirectory())
        return "a file is in the place of its folder";

    // The system's own reason: a file made where the save writes its temporary copy fails the same way.
    const juce::TemporaryFile probe (file);

    if (const auto made = probe.getFile().create(); made.failed() && made.getErrorMessage().isNotEmpty())
        return made.getErrorMessage();

    return "the file or its folder cannot be written";
}

void StandaloneSettingsFile::setNoticeTarget (UserNotices* target)
{
    noticeTarget = target;

    if (noticeTarget != nullptr)
        for (const auto& notice : std::exchange (waiting, {}))
            noticeTarget->post (notice.title, notice.message);
}

void StandaloneSettingsFile::report (const juce::String& title, const juce::String& message)
{
    if (noticeTarget != nullptr)
        noticeTarget->post (title, message);
    else
        waiting.push_back ({ title, message });
}

void StandaloneSettingsFile::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
    else if (millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
}

void StandaloneSettingsFile::timerCallback()
{
    saveIfNeeded();
}

} // namespace halvane
