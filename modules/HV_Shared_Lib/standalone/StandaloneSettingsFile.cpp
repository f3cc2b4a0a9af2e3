#include "HV_Shared_Lib/standalone/StandaloneSettingsFile.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/SafeXml.h"
#include "HV_Shared_Lib/utils/UnusableFile.h"

namespace halvane
{
namespace
{
    const juce::String resetSettings { "the audio and MIDI device choices and the window position" };

    const juce::String propertiesTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };

    /** What reading an existing settings file found: why it cannot be used, or (in the XML form)
        the document as SafeXml read it. */
    struct Inspection
    {
        juce::String problem;
        std::unique_ptr<juce::XmlElement> document;
        int replacedCharacters = 0;
    };

    Inspection inspect (const juce::File& file)
    {
        const auto read = readRegularFile (file, StandaloneSettingsFile::maximumFileBytes);

        if (! read.wasRead())
            return { read.error };

        // The framework's binary forms start with one of two magic numbers; its XML form is a
        // PROPERTIES document.
        if (read.data.getSize() >= 4)
        {
            const auto magic = juce::ByteOrder::littleEndianInt (read.data.getData());

            if (magic == juce::ByteOrder::littleEndianInt ("PROP") || magic == juce::ByteOrder::littleEndianInt ("CPRP"))
                return {};
        }

        if (read.data.isEmpty())
            return { "it is empty" };

        auto parsed = SafeXml::parse (static_cast<const char*> (read.data.getData()), read.data.getSize());

        if (parsed.declaresEntities)
            return { parsed.error };

        if (parsed.xml == nullptr || ! parsed.xml->hasTagName (propertiesTag))
            return { "it is damaged" };

        return { {}, std::move (parsed.xml), parsed.replacedCharacters };
    }

    /** Makes one value safe for the framework, which parses every value as XML when it saves and
        whenever a value is asked for as XML: a value holding XML becomes that XML as SafeXml reads
        it (no document type, only characters XML allows); any other value loses the characters XML
        does not allow. False for a value holding '<' that SafeXml refuses (one that declares
        entities, say), which must go. */
    bool makeValueSafe (juce::String& value, int& replacedCharacters)
    {
        if (! value.containsChar ('<'))
        {
            replacedCharacters += SafeXml::replaceDisallowedCharacters (value);
            return true;
        }

        const auto parsed = SafeXml::parse (value);

        if (parsed.xml == nullptr || ! SafeXml::prepareForWriting (*parsed.xml).rootWritable)
            return false;

        replacedCharacters += parsed.replacedCharacters;
        value = parsed.xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        return true;
    }
} // namespace

StandaloneSettingsFile::StandaloneSettingsFile (const juce::PropertiesFile::Options& options)
    : file (options.getDefaultFile()), millisecondsBeforeSaving (options.millisecondsBeforeSaving)
{
    auto fileToOpen = file;
    Inspection inspection;

    if (file.exists() || file.isSymbolicLink())
    {
        inspection = inspect (file);

        if (const auto& problem = inspection.problem; problem.isNotEmpty())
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

    // The values as SafeXml read them, in place of the framework's reading of the same text.
    if (inspection.document != nullptr)
    {
        auto& values = properties->getAllProperties();
        values.clear();

        for (const auto* element : inspection.document->getChildWithTagNameIterator (valueTag))
            if (const auto name = element->getStringAttribute (nameAttribute); name.isNotEmpty())
                values.set (name, element->getFirstChildElement() != nullptr
                                      ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                      : element->getStringAttribute (valueAttribute));
    }

    const auto [replaced, dropped] = makeValuesSafe();
    const auto replacedCharacters = replaced + inspection.replacedCharacters;

    if (replacedCharacters > 0 || ! dropped.isEmpty())
    {
        juce::StringArray found;

        if (replacedCharacters > 0)
            found.add (juce::String (replacedCharacters) + " character" + (replacedCharacters == 1 ? "" : "s")
                       + " that XML does not allow (read as U+FFFD, the replacement character)");

        if (! dropped.isEmpty())
            found.add ("settings that declare entities or are damaged (" + dropped.joinIntoString (", ") + ", left out)");

        report ("WARNING", "The program's settings file " + file.getFullPathName() + " held " + found.joinIntoString (" and ") + ".");
    }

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

    // Values set since (a device setup naming a device with a control character) are made safe too.
    makeValuesSafe();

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

std::pair<int, juce::StringArray> StandaloneSettingsFile::makeValuesSafe()
{
    // Changed in place: a change made through the framework would announce itself and save again.
    auto& values = properties->getAllProperties();
    int replacedCharacters = 0;
    juce::StringArray dropped;

    for (int i = values.size(); --i >= 0;)
    {
        const auto key = values.getAllKeys()[i];
        auto value = values.getAllValues()[i];

        if (! makeValueSafe (value, replacedCharacters))
        {
            dropped.insert (0, key);
            values.remove (i);
        }
        else if (value != values.getAllValues()[i])
        {
            values.set (key, value);
        }
    }

    return { replacedCharacters, dropped };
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
