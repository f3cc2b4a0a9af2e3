#pragma once

#include "HV_Shared_Lib/utils/UserNotices.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <utility>
#include <vector>

namespace halvane
{
/** The standalone program's settings file: the framework's juce::PropertiesFile, with what it does
    not do for a file that is damaged or cannot be written.
    - Before the file is opened, one that cannot be used (a FIFO, device or link to one in its
      place, more than maximumFileBytes, not a settings document) is moved aside
      (UnusableFile::keepAside: "<name>.bak", numbered when an earlier backup is there), so its
      content is kept and a fresh file can be written; the user is told what was reset and where
      the old file went. A folder in its place stays; the settings then live for this session only.
    - A file the user marked read-only is never written; the user is told once.
    - A write that fails is reported once.
    - The file is never read by the framework's XML parser alone: its text goes through
      SafeXml::parse, so a file that declares entities is moved aside as damaged, and the values
      are those SafeXml read. Every value is kept safe for the framework, which parses each value
      as XML when it saves: characters XML does not allow become U+FFFD and a value that declares
      entities is left out, both told once. So every file written is one any XML reader accepts.
    It writes `millisecondsBeforeSaving` after the last change (as the framework would) and when
    saveIfNeeded() is called. What it has to tell waits until a notice target is set (the
    processor's notices, once the processor exists). Message thread only. */
class StandaloneSettingsFile : private juce::ChangeListener, private juce::Timer
{
public:
    /** The largest settings file read; real ones (device setup and a processor state) are far smaller. */
    static constexpr size_t maximumFileBytes = 16 * 1024 * 1024;

    explicit StandaloneSettingsFile (const juce::PropertiesFile::Options& options);
    ~StandaloneSettingsFile() override;

    juce::PropertiesFile& getProperties() noexcept { return *properties; }

    /** Writes pending changes now; false when they could not be written (reported once, with the
        file's path and the reason). */
    bool saveIfNeeded();

    /** The settings file's path, also while a folder or another unusable file stands in its place. */
    const juce::File& getFile() const noexcept { return file; }

    /** True once the user has been told that changes are not saved (a write failed, or the file
        cannot be used or is marked read-only). */
    bool hasToldChangesAreNotSaved() const noexcept { return readOnlyReported || writeFailureReported; }

    /** Why the last write failed, as the report gave it; empty while writes work. */
    const juce::String& getWriteProblem() const noexcept { return writeProblem; }

    /** Where problems go from now on; those found before are posted at once. Null keeps them
        waiting (set it to null before the target goes). */
    void setNoticeTarget (UserNotices* target);

    /** Problems waiting for a notice target, oldest first. */
    const std::vector<UserNotices::Notice>& getWaitingProblems() const noexcept { return waiting; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void report (const juce::String& title, const juce::String& message);
    juce::String describeWriteFailure() const;

    /** Makes every value safe for the framework's parser and writer; returns the characters
        replaced and the keys of the values left out. */
    std::pair<int, juce::StringArray> makeValuesSafe();

    juce::File file;
    int millisecondsBeforeSaving = 0;
    std::unique_ptr<juce::PropertiesFile> properties;
    UserNotices* noticeTarget = nullptr;
    std::vector<UserNotices::Notice> waiting;
    bool readOnlyReported = false;
    bool writeFailureReported = false;
    juce::String writeProblem;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSettingsFile)
};

} // namespace halvane
