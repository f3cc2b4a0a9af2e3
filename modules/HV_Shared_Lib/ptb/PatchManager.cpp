#include "PatchManager.h"

#include "HV_Shared_Lib/parameters/ProcessorParameterBase.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"
#include "HV_Shared_Lib/ptb/LibraryScanner.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/ptb/PTB_Props.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"
#include "HV_Shared_Lib/utils/MessageThreadAccess.h"

#include <charconv>
#include <cmath>

namespace halvane::ptb
{
namespace
{
// Parameters being set from a patch on this thread (loads run on the message thread).
thread_local int settingFromPatchDepth = 0;

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

juce::ValueTree readStoredBrowserProperties (const juce::File& propsFile)
{
    // Only a regular file is opened: a FIFO in its place would block the construction.
    if (propsFile == juce::File() || ! isRegularFile (propsFile))
        return {};

    return halvane::loadCompressedValueTree (propsFile).getChildWithName (PTB_Props::type);
}

/** A path that may become the current patch file: absolute and naming a regular file (a path taken
    from a state may name a FIFO or a device, which must never be read or saved over). */
bool isExistingFilePath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && halvane::isRegularFile (juce::File (path));
}
} // namespace

PatchManager::PatchManager (juce::AudioProcessorValueTreeState& tree, InstrumentIdentity instrumentIdentity)
    : parameterTree (tree), identity (std::move (instrumentIdentity))
{
    browserProperties = std::make_shared<juce::ValueTree> (PTB_Props::createDefaults ({}));
    programChange.setBrowserProperties (browserProperties);
    installProgramChangeLoader();
}

PatchManager::PatchManager (juce::AudioProcessorValueTreeState& tree, InstrumentIdentity instrumentIdentity, juce::File props,
                            std::unique_ptr<MDL_Manager> libraryToOwn, Folders patchFolders)
    : parameterTree (tree), identity (std::move (instrumentIdentity)), propsFile (std::move (props)),
      folders (std::move (patchFolders)), factoryFolders (folders.factoryData), library (std::move (libraryToOwn))
{
    // A props file without a usable directory list still shows the factory and user patches.
    directoryList = PTB_Props::readDirectoryList (readStoredBrowserProperties (propsFile), { folders.factory, folders.user });
    replaceVanishedFactoryFolder();
    loadGuiProperties();
    installProgramChangeLoader();

    if (library != nullptr)
    {
        library->setDirectories (&directoryList);
        library->setFactoryFolders (factoryFolders);
        library->setProblemReporter ([this] (const juce::String& title, const juce::String& message) { reportProblem (title, message); });

        // The stored library only: whatever changed in the folders since is found in the background.
        library->loadLibrary();
        library->addListener (this);

        libraryUpdateStarter.start = [this] { updateLibraryInBackground(); };
        libraryUpdateStarter.triggerAsyncUpdate();
    }
}

void PatchManager::replaceVanishedFactoryFolder()
{
    // The stored factory row names where the factory patches were when the list was stored: in a
    // plug-in bundle since moved, or nowhere yet on a first run before the data was installed. Such
    // a row follows the factory patches found now; a row the user set to a folder of another name
    // stays as it is.
    if (directoryList.isEmpty() || folders.factory == juce::File())
        return;

    const auto stored = directoryList.getReference (0);

    if (! stored.isDirectory() && stored.getFileName() == folders.factory.getFileName())
        directoryList.set (0, folders.factory);
}

bool PatchManager::prepareFolderForWriting (const juce::File& folder) const
{
    if (folder == juce::File())
        return false;

    if (! folder.exists() && folder == folders.user)
        folder.createDirectory();

    return folder.isDirectory();
}

PatchManager::~PatchManager()
{
    stopLibraryUpdate();
    libraryUpdateStarter.cancelPendingUpdate();
    cancelPendingUpdate();

    if (library != nullptr)
        library->removeListener (this);
}

juce::ValueTree PatchManager::initialiseGuiProperties()
{
    return PTB_Props::createDefaults (folders.user);
}

void PatchManager::loadGuiProperties()
{
    auto props = initialiseGuiProperties();
    PTB_Props::completeFromStored (props, readStoredBrowserProperties (propsFile));
    browserProperties = std::make_shared<juce::ValueTree> (props);

    // The slots are read from the tree the browsers and the props file see, never a discarded one.
    programChange.setBrowserProperties (browserProperties);
}

void PatchManager::installProgramChangeLoader()
{
    programChange.setLoadCallback ([this] (const juce::String& path)
    {
        if (path.isEmpty() || path == currentPatchFile.getFullPathName())
            return;

        if (library != nullptr && library->getLibrary().getChildWithProperty (ids::path, path).isValid())
            selectPatchInLibrary (path);
        else
            loadPatchFile (path);
    });
}

void PatchManager::setPerInstanceState (std::shared_ptr<juce::ValueTree> state)
{
    perInstanceState = std::move (state);
    perInstanceFollower.attachTo (perInstanceState != nullptr ? *perInstanceState : juce::ValueTree());
    perInstanceFollower.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (property == GUIProperties::auditionModeActive && tree.hasType (GUIProperties::type))
            audition.setActive ((bool) tree[property]);
    };

    if (perInstanceState != nullptr)
        audition.setActive ((bool) perInstanceState->getProperty (GUIProperties::auditionModeActive));
}

std::shared_ptr<juce::ValueTree>& PatchManager::getGuiProperties()
{
    PTB_Props::writeDirectoryList (*browserProperties, directoryList);
    return browserProperties;
}

bool PatchManager::loadPatchFile (const juce::String& path)
{
    const juce::ScopedLock sl (loadLock);

    if (! isExistingFilePath (path))
        return false;

    const auto read = PatchFile::read (juce::File (path));

    if (! read.wasRead())
        return false;

    auto patch = PatchFile::toTree (*read.xml);
    applyPatchTree (patch, path, read.replacedCharacters);

    if (audition.isActive())
        audition.play();

    return true;
}

void PatchManager::loadAlphaPatch()
{
    if (library == nullptr)
        return;

    const auto entry = library->getLibrary().getChildWithProperty (ids::alpha, 1);
    const auto path = entry.getProperty (ids::path).toString();

    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && isRegularFile (juce::File (path)))
    {
        // Mark it without the selection notice, then load once here, whatever the entry's old mark was.
        library->setSelected (path, false);
        loadPatchFile (path);
        return;
    }

    // No listed alpha patch yet: the factory's Init patch is found directly, with no scan.
    const auto init = getInitPatchFile();

    if (const auto parsed = LibraryScanner::readPatchFile (init); parsed.isPatch && parsed.metadata[ids::alpha].toString() == "1")
        loadPatchFile (init.getFullPathName());
}

const juce::Image& PatchManager::getIcon (int index)
{
    static const juce::Image none;

    if (! juce::isPositiveAndBelow (index, PatchIcons::numIcons))
        return none;

    if (! icons[(size_t) index].isValid())
        createIcons();

    return icons[(size_t) index];
}

void PatchManager::createIcons()
{
    icons = PatchIcons::render();
}

void PatchManager::rescanLibrary (halvane::BackgroundJob* job)
{
    if (library == nullptr)
        return;

    // A full rescan makes a running update pointless (the rescan's first step keeps what it listed).
    libraryJob.stop (-1);

    // A Refresh while the rescan of a closed import report still runs waits for it.
    const halvane::JobTurn::Holder turn (libraryTurn, job);

    if (! turn.isHeld())
        return;

    if (recoveryTask)
        recoveryTask (job);

    juce::Array<juce::File> files;
    library->rescanFromPatchFiles (job, files, scanFilter);
}

void PatchManager::updateLibraryInBackground()
{
    if (library == nullptr)
        return;

    libraryUpdateStarter.cancelPendingUpdate();

    if (libraryJob.isRunning())
    {
        libraryUpdateAgain = true;
        return;
    }

    libraryJob.start (
        [this] (halvane::BackgroundJob& job)
        {
            const halvane::JobTurn::Holder turn (libraryTurn, &job);

            if (! turn.isHeld())
                return;

            if (recoveryTask)
                recoveryTask (&job);

            if (! job.threadShouldExit())
                library->updateFromPatchFolders (&job);
        },
        [this]
        {
            if (std::exchange (libraryUpdateAgain, false))
                updateLibraryInBackground();
        });
}

bool PatchManager::isUpdatingLibrary() const
{
    return libraryUpdateStarter.isUpdatePending() || libraryJob.isRunning() || libraryUpdateAgain;
}

int PatchManager::getNumFilesLookedAt() const
{
    return library != nullptr ? library->getNumFilesLookedAt() : 0;
}

void PatchManager::stopLibraryUpdate()
{
    libraryJob.stop (-1);

    // What the update had listed is stored, so a quit during a long first listing loses nothing
    // and the next start goes on from there.
    if (library != nullptr && library->hasInterruptedListing())
        halvane::MessageThreadAccess::callOnMessageThread ([this] { library->keepInterruptedListing(); });
}

void PatchManager::setProblemHandler (MDL_Manager::ProblemReporter handler)
{
    problemHandler = std::move (handler);

    if (problemHandler)
        for (const auto& [title, message] : std::exchange (unreportedProblems, {}))
            problemHandler (title, message);
}

void PatchManager::reportProblem (const juce::String& title, const juce::String& message)
{
    if (problemHandler)
        problemHandler (title, message);
    else
        unreportedProblems.emplace_back (title, message);
}

void PatchManager::selectPatchInLibrary (const juce::String& path)
{
    if (library != nullptr)
        library->setSelected (path, true);
}

void PatchManager::libraryEntryChanged (juce::ValueTree& entry)
{
    if (ignoreLibrarySelection)
        return;

    if (const auto path = entry.getProperty (ids::path).toString(); ! loadPatchFile (path))
        reportUnloadablePatch (path);
}

void PatchManager::reportUnloadablePatch (const juce::String& path)
{
    if (path.isEmpty())
        return;

    const auto reason = juce::File::isAbsolutePath (path) ? PatchFile::read (juce::File (path)).error : juce::String ("it is no full path");

    if (reason.isNotEmpty())
        reportProblem ("WARNING", "The patch " + path + " could not be loaded: " + reason + ". The sound stays as it was.");
}

void PatchManager::libraryUpdated()
{
    auto& entries = library->getLibrary();

    if (currentPatchFile == juce::File() || entries.getChildWithProperty (ids::selected, true).isValid())
        return;

    // Not an undoable step and no load: the patch is loaded already.
    if (auto entry = entries.getChildWithProperty (ids::path, currentPatchFile.getFullPathName()); entry.isValid())
        entry.setPropertyExcludingListener (library.get(), ids::selected, true, nullptr);
}

bool PatchManager::savePatch (const juce::ValueTree& metadata, const juce::String& folder, bool replaceExisting)
{
    const juce::ScopedLock sl (loadLock);

    lastSaveProblem.clear();

    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
    {
        lastSaveProblem = "the save folder \"" + folder + "\" is no full path";
        return false;
    }

    const auto target = PatchFile::getFileForName (juce::File (folder), metadata.getProperty (ids::name).toString());

    if (target == juce::File())
    {
        lastSaveProblem = "\"" + metadata.getProperty (ids::name).toString() + "\" is no usable file name";
        return false;
    }

    return savePatchToFile (metadata, target, replaceExisting);
}

bool PatchManager::savePatchToFile (const juce::ValueTree& metadata, const juce::File& target, bool replaceExisting)
{
    const juce::ScopedLock sl (loadLock);
    lastSaveProblem.clear();

    if (target == juce::File() || target.isDirectory() || isFactoryFile (target))
    {
        lastSaveProblem = target == juce::File() ? juce::String ("no file name")
                        : target.isDirectory()   ? target.getFullPathName() + ": a folder is in its place"
                                                 : target.getFullPathName() + ": factory patches are never written";
        return false;
    }

    const bool isQuickSave = target == currentPatchFile;

    auto patch = PatchFile::createPatchTree (identity);
    auto typed = metadata.createCopy();
    PatchFile::parseUserInputtedMetadata (patch, typed);

    if (! replaceExisting)
        patch.getChildWithName (ids::metadata).removeProperty (ids::alpha, nullptr);

    patch.getChildWithName (ids::parameterData).copyPropertiesAndChildrenFrom (getState(), nullptr);
    aboutToSavePatch (patch, metadata);

    // The old file is replaced only by a complete new one; nothing changes when the write fails.
    if (juce::String reason; ! PatchFile::write (patch, target, &reason))
    {
        lastSaveProblem = target.getFullPathName() + ": " + reason;
        return false;
    }

    if (library != nullptr)
    {
        const juce::ScopedValueSetter<bool> noReload (ignoreLibrarySelection, true);
        library->removePatch (target.getFullPathName(), false, false);
        library->addPatchFile (target);
    }

    setCurrentPatchTree (patch);

    if (isQuickSave)
    {
        cancelPendingUpdate();
        listeners.call ([this] (Listener& l) { l.patchQuickSaved (*this); });
    }
    else
    {
        currentPatchFile = target;
    }

    return true;
}

bool PatchManager::renamePatch (const juce::ValueTree& metadata, const juce::String& folder, const juce::String& oldPath)
{
    if (! isExistingFilePath (oldPath) || folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return false;

    const juce::File oldFile (oldPath);

    if (isFactoryFile (oldFile) || isFactoryFile (juce::File (folder)))
        return false;

    const auto xml = PatchFile::readXml (oldFile);

    if (xml == nullptr)
        return false;

    auto tree = PatchFile::toTree (*xml);
    const auto newName = metadata.getProperty (ids::name).toString();
    const auto newFile = PatchFile::getFileForName (juce::File (folder), newName);

    // Another patch's file is never overwritten by a rename.
    if (newFile == juce::File() || (newFile != oldFile && newFile.exists()))
        return false;

    tree.getOrCreateChildWithName (ids::metadata, nullptr).setProperty (ids::name, newName, nullptr);

    // The new file is complete before the old one goes, so a failed write never loses the patch.
    if (! PatchFile::write (tree, newFile))
        return false;

    if (newFile != oldFile)
        oldFile.deleteFile();

    if (oldFile == currentPatchFile)
        currentPatchFile = newFile;

    return true;
}

bool PatchManager::movePatchToCollection (const juce::ValueTree& entry, const juce::String& folder)
{
    const auto path = entry.getProperty (ids::path).toString();

    if (! isExistingFilePath (path) || folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return false;

    const juce::File file (path);
    const auto xml = PatchFile::readXml (file);

    if (xml == nullptr)
        return false;

    auto tree = PatchFile::toTree (*xml);
    tree.getOrCreateChildWithName (ids::metadata, nullptr).setProperty (ids::collection, entry.getProperty (ids::collection), nullptr);

    // A name read from a scanned file never chooses where a file is written: in its own folder the
    // file is rewritten in place, elsewhere its name must be a valid patch name.
    const juce::File targetFolder (folder);
    const auto target = file.getParentDirectory() == targetFolder ? file
                                                                  : PatchFile::getFileForName (targetFolder, entry.getProperty (ids::name).toString());

    return target != juce::File() && ! isFactoryFile (file) && ! isFactoryFile (target) && PatchFile::write (tree, target);
}

juce::ValueTree PatchManager::getState()
{
    return parameterTree.copyState();
}

void PatchManager::createCurrentPatchTree (juce::ValueTree& target)
{
    if (const auto metadata = currentPatch.getChildWithName (ids::metadata); metadata.isValid())
    {
        auto copy = metadata.createCopy();
        copy.setProperty (ids::path, currentPatchFile.getFullPathName(), nullptr);
        target.appendChild (copy, nullptr);
    }

    target.appendChild (getState(), nullptr);
}

void PatchManager::loadParameterData (juce::ValueTree& parameterData)
{
    if (auto* undo = getUndoManager(); undo != nullptr && undo->isPerformingUndoRedo())
        return;

    for (const auto& child : parameterData)
        setParameterValue (child.getProperty (idProperty).toString(), child.getProperty (valueProperty));
}

std::optional<float> PatchManager::readStoredValue (const juce::var& stored)
{
    double number = 0.0;

    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
    {
        number = (double) stored;
    }
    else if (stored.isString())
    {
        // The whole text must be the number: "0.5x" or a byte flipped into a digit's place is not 0.5.
        auto text = stored.toString().trim();

        if (text.startsWithChar ('+'))
            text = text.substring (1);

        const auto* begin = text.toRawUTF8();
        const auto* end = begin + text.getNumBytesAsUTF8();
        const auto parsed = std::from_chars (begin, end, number);

        if (text.isEmpty() || parsed.ec != std::errc() || parsed.ptr != end)
            return std::nullopt;
    }
    else
    {
        return std::nullopt;
    }

    // Finite as a float too: 1e39 is a double but not a float.
    if (! std::isfinite (number) || ! std::isfinite ((float) number))
        return std::nullopt;

    return (float) number;
}

void PatchManager::loadPatch (juce::ValueTree& patch)
{
    const auto path = patch.getChildWithName (ids::metadata).getProperty (ids::path).toString();
    const bool isFile = isExistingFilePath (path);

    if (isFile && library != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        library->setSelected (path, false);

    applyPatchTree (patch, isFile ? path : juce::String());
}

void PatchManager::applyPatchTree (juce::ValueTree& patch, const juce::String& path, int replacedCharacters)
{
    const juce::ScopedLock sl (loadLock);
    cancelPendingUpdate();

    // Texts from outside are cut before anyone shows them (a notice, the header, the save dialog).
    auto metadata = patch.getChildWithName (ids::metadata);
    const auto cutTexts = PatchFile::limitMetadata (metadata);

    if (loadDepth == 0)
        loadReport = { metadata.getProperty (ids::name).toString(), {}, {}, {}, {} };

    reportCutTexts (cutTexts);
    reportReplacedCharacters (replacedCharacters);

    const juce::ScopedValueSetter<int> nested (loadDepth, loadDepth + 1);
    listeners.call ([&] (Listener& l) { l.patchLoadStarted (patch, path); });

    const auto* undo = getUndoManager();

    if (undo == nullptr || ! undo->isPerformingUndoRedo())
    {
        auto parameterData = patch.getChildWithName (ids::parameterData);
        loadParameterData (parameterData);

        // Told before the load's end, so a listener that reports the end can say what was replaced.
        if (loadDepth == 1 && loadReport.hasProblems())
            listeners.call ([this] (Listener& l) { l.patchValuesReplaced (loadReport); });

        setCurrentPatchTree (patch);
    }

    currentPatchFile = path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void PatchManager::setCurrentPatchTree (const juce::ValueTree& patch)
{
    if (! currentPatch.isValid())
        currentPatch = PatchFile::createPatchTree (identity);

    currentPatch.copyPropertiesAndChildrenFrom (patch, getUndoManager());

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

bool PatchManager::isSettingParameterFromPatch() noexcept
{
    return settingFromPatchDepth > 0;
}

PatchManager::ScopedSettingFromPatch::ScopedSettingFromPatch() noexcept
{
    ++settingFromPatchDepth;
}

PatchManager::ScopedSettingFromPatch::~ScopedSettingFromPatch() noexcept
{
    --settingFromPatchDepth;
}

void PatchManager::setParameterFromPatch (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const juce::var& storedValue)
{
    auto* parameter = tree.getParameter (id);

    if (parameter == nullptr)
    {
        loadReport.unknownIds.add (id);
        return;
    }

    auto value = 0.0f;

    if (const auto read = readStoredValue (storedValue))
    {
        value = *read;
    }
    else
    {
        // What cannot be read names no value: the parameter takes its default, and the load says so.
        value = parameter->convertFrom0to1 (parameter->getDefaultValue());
        reportReplacedValue (*parameter);
    }

    const juce::ScopedValueSetter<int> settingFromPatch (settingFromPatchDepth, settingFromPatchDepth + 1);
    auto stored = tree.getParameterAsValue (id);
    const bool treeHoldsValue = (double) stored.getValue() == (double) value;
    const bool parameterHoldsValue = std::abs (parameter->getValue() - parameter->convertTo0to1 (value)) < 1.0e-6f;

    if (treeHoldsValue && parameterHoldsValue)
    {
        // Same value: tell the parameter's listeners and the host again, change nothing.
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        return;
    }

    if (const auto* flags = dynamic_cast<const halvane::ProcessorParameterBase*> (parameter))
        if (flags->isLocked() || ! flags->shouldRestoreFromPatch())
            return;

    // A parameter set on another thread reaches its tree only later; the tree may still hold the
    // value the patch asks for while the parameter holds another.
    if (treeHoldsValue)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    else
        stored.setValue (value);
}

void PatchManager::applyAsReportedLoad (const juce::String& patchName, const std::function<void()>& apply)
{
    const juce::ScopedLock sl (loadLock);
    const auto outermost = loadDepth == 0;

    if (outermost)
        loadReport = { patchName, {}, {}, {}, {} };

    {
        const juce::ScopedValueSetter<int> nested (loadDepth, loadDepth + 1);
        apply();
    }

    if (outermost && loadReport.hasProblems())
        listeners.call ([this] (Listener& l) { l.patchValuesReplaced (loadReport); });
}

void PatchManager::reportReplacedValue (const juce::RangedAudioParameter& parameter)
{
    loadReport.replacedValues.addIfNotAlreadyThere (parameter.getName (128));
}

void PatchManager::reportUnusedPart (const juce::String& description)
{
    loadReport.unusedParts.addIfNotAlreadyThere (description);
}

void PatchManager::reportCutTexts (const juce::StringArray& descriptions)
{
    // A patch carries its description twice (the patch's and the parameter data's copy): one cut is told once.
    for (const auto& description : descriptions)
        loadReport.cutTexts.addIfNotAlreadyThere (description);
}

void PatchManager::setParameterValue (const juce::String& id, const juce::var& storedValue)
{
    setParameterFromPatch (parameterTree, id, storedValue);
}

void PatchManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void PatchManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

juce::String PatchManager::getCurrentPatchName() const
{
    return currentPatch.getChildWithName (ids::metadata).getProperty (ids::name).toString();
}

void PatchManager::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.patchLoadFinished(); });
}
} // namespace halvane::ptb
