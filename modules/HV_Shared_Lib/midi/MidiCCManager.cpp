/*
 * Keeps controller mappings in a value tree and turns controller messages into parameter changes
 * or queued callbacks. Edits go to the tree, whose listener callbacks rebuild a snapshot and tell
 * the listeners; handleControllerMessage reads only that snapshot and does not touch the tree.
 * Learning runs the other way: processMidi queues controller numbers, and a timer drains them into
 * mappings. Stored map files are listed in a second tree, ccLayouts, which is rescanned after a
 * save or an import.
 */
#include "MidiCCManager.h"

#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"

namespace halvane
{
// saveMappingAs writes a copy of the tree, so these names end up in stored files; renaming one
// would separate the code from maps already saved.
const juce::Identifier MidiCCManager::mapType { "MIDICC" };
const juce::Identifier MidiCCManager::mappingType { "MAPPING" };
const juce::Identifier MidiCCManager::layoutsType { "CCLayouts" };
const juce::Identifier MidiCCManager::instrumentProperty { "instrument" };
const juce::Identifier MidiCCManager::learnProperty { "learn" };
const juce::Identifier MidiCCManager::paramProperty { "param" };
const juce::Identifier MidiCCManager::nameProperty { "name" };
const juce::Identifier MidiCCManager::idProperty { "id" };
const juce::Identifier MidiCCManager::ccProperty { "cc" };
const juce::String MidiCCManager::instrumentName { "Osmira" };
const juce::String MidiCCManager::invalidFileText { "Invalid mapping file." };
const juce::String MidiCCManager::importFailedText { "Failed to import file." };

MidiCCManager::MidiCCManager (juce::AudioProcessorValueTreeState& state, const juce::String& initialLearnParameter,
                              const juce::File& mapFolder)
    : valueTreeState (state), undoManager (state.undoManager), midiMapFolder (mapFolder)
{
    // Done before the listener is attached, so these first values do not set off learn callbacks.
    resetLearnState (initialLearnParameter);
    mappingTree.addListener (this);
    publishSnapshot();
    rescanMappingFiles();
}

MidiCCManager::~MidiCCManager()
{
    stopTimer();
    mappingTree.removeListener (this);
}

void MidiCCManager::beginTransaction()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}

// Gives an invalid tree when nothing matches. The id is compared as stored, so callers pass it
// through getMappingKey first.
juce::ValueTree MidiCCManager::findMapping (const juce::String& parameterId) const
{
    for (const auto& child : mappingTree)
        if (child.hasType (mappingType) && child[idProperty].toString() == parameterId)
            return child;

    return {};
}

// Gives the current learn parameter this controller, as one undo step. An id keeps a single
// mapping, which is changed if it exists. Mappings of other ids to the same controller are left in
// place, so one controller can drive several targets.
void MidiCCManager::learnController (int cc)
{
    beginTransaction();
    const auto target = getMappingKey (mappingTree[paramProperty].toString());

    if (auto mapping = findMapping (target); mapping.isValid())
    {
        mapping.setProperty (ccProperty, cc, undoManager);
        return;
    }

    juce::ValueTree mapping (mappingType);
    // Both properties are set before the child joins the tree, so listeners see a complete mapping
    // and undo has just the append to take back.
    mapping.setProperty (idProperty, target, nullptr);
    mapping.setProperty (ccProperty, cc, nullptr);
    mappingTree.appendChild (mapping, undoManager);
}

void MidiCCManager::removeMapping (const juce::String& parameterId)
{
    beginTransaction();

    if (auto mapping = findMapping (getMappingKey (parameterId)); mapping.isValid())
        mappingTree.removeChild (mapping, undoManager);
}

void MidiCCManager::clearMappings()
{
    beginTransaction();
    mappingTree.removeAllChildren (undoManager);
}

// Returns -1 when the parameter has no mapping, since 0 is a valid controller number.
int MidiCCManager::getMappedController (const juce::String& parameterId) const
{
    const auto mapping = findMapping (getMappingKey (parameterId));
    return mapping.isValid() ? (int) mapping[ccProperty] : -1;
}

void MidiCCManager::resetLearnState (const juce::String& parameterId)
{
    mappingTree.setProperty (instrumentProperty, instrumentName, nullptr);
    mappingTree.setProperty (learnProperty, false, nullptr);
    mappingTree.setProperty (paramProperty, parameterId, nullptr);
}

void MidiCCManager::setLearnEnabled (bool shouldLearn)
{
    beginTransaction();
    // The work of switching happens in valueTreePropertyChanged, so undoing or redoing this step
    // also starts or stops learning.
    mappingTree.setProperty (learnProperty, shouldLearn, undoManager);
}

void MidiCCManager::setLearnParameter (const juce::String& parameterId)
{
    mappingTree.setProperty (paramProperty, parameterId, nullptr);
}

bool MidiCCManager::isLearnParameter (const juce::String& parameterId) const
{
    return mappingTree[paramProperty].toString() == parameterId;
}

void MidiCCManager::addListener (Listener* listener)
{
    listeners.add (listener);
}

void MidiCCManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void MidiCCManager::replaceMappingTree (const juce::ValueTree& map)
{
    // With the listener detached, the copy causes no announcement and no snapshot for each
    // mapping. The calls at the end make up for it: learning is switched off explicitly and one
    // snapshot is published.
    mappingTree.removeListener (this);
    mappingTree.copyPropertiesAndChildrenFrom (map, nullptr);
    mappingTree.setProperty (learnProperty, false, nullptr);
    mappingTree.addListener (this);
    learnModeChanged (false);
    publishSnapshot();
}

//==============================================================================
void MidiCCManager::processMidi (const juce::MidiBuffer& midi) noexcept
{
    if (! learnActive.load())
        return;

    for (const auto metadata : midi)
    {
        // Masking off the low four bits ignores the channel: 0xb3 becomes 0xb0 and counts as a
        // controller message.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;

        // A full queue drops the controller: the last one moved wins anyway.
        const auto scope = learnFifo.write (1);
        // data[1] is the controller number; its value does not matter for learning.
        if (scope.blockSize1 > 0)
            learnControllers[(size_t) scope.startIndex1] = metadata.data[1];
    }
}

void MidiCCManager::handleControllerMessage (int /*channel*/, int controller, int value) noexcept
{
    // The count has to go up before the pointer is loaded. The publisher stores its new pointer
    // first and reads the count afterwards, so a reader it does not see can only load the new
    // snapshot.
    snapshotReaders.fetch_add (1);
    const auto* current = snapshot.load();

    if (current != nullptr)
    {
        for (int i = 0; i < current->numTargets; ++i)
        {
            const auto& target = current->targets[(size_t) i];
            if (target.cc != controller)
                continue;

            if (target.callbackIndex >= 0)
                queueCallback (target.callbackIndex, value);
            else if (! applyTarget (target, value))
                break;
        }
    }

    // Has to come after the last use of the snapshot, which may be freed as soon as the count is
    // zero.
    snapshotReaders.fetch_sub (1);
}

void MidiCCManager::queueCallback (int callbackIndex, int value) noexcept
{
    // A full ring drops the call: the callback runs on the message thread, never here.
    const auto scope = callbackFifo.write (1);
    if (scope.blockSize1 > 0)
        callbackSlots[(size_t) scope.startIndex1] = { callbackIndex, (float) value / 127.0f };
}

void MidiCCManager::registerParameterCallback (const juce::String& id, std::function<void (float)> callback)
{
    // The first callback registered for an id stays; an empty one or a second one for the same id
    // is ignored.
    if (callback == nullptr || findParameterCallback (id) >= 0)
        return;

    // Appending keeps existing indexes valid, and both snapshots and queued calls refer to
    // callbacks by index.
    parameterCallbacks.emplace_back (id, std::move (callback));
    callbackPump.start();
    publishSnapshot(); // a mapping of this id may be waiting for it
}

int MidiCCManager::findParameterCallback (const juce::String& id) const
{
    for (size_t i = 0; i < parameterCallbacks.size(); ++i)
        if (parameterCallbacks[i].first == id)
            return (int) i;

    return -1;
}

bool MidiCCManager::runPendingCallbacks()
{
    auto ran = false;

    // The count is taken once, so calls queued while callbacks run wait for the next pass and
    // cannot keep this loop going.
    for (auto waiting = callbackFifo.getNumReady(); waiting > 0; --waiting)
    {
        PendingCallback call;
        {
            // The inner scope ends the read before the callback runs, so its slot is free again
            // even if the callback takes long.
            const auto scope = callbackFifo.read (1);
            if (scope.blockSize1 == 0)
                break;
            call = callbackSlots[(size_t) scope.startIndex1];
        }

        if (juce::isPositiveAndBelow (call.callbackIndex, (int) parameterCallbacks.size()))
        {
            parameterCallbacks[(size_t) call.callbackIndex].second (call.value);
            ran = true;
        }
    }

    return ran;
}

// Maps 0 to 127 onto 0 to 1, with two special cases for switches and for ranges symmetric about
// zero.
float MidiCCManager::normalisedValueForController (const juce::NormalisableRange<float>& range, int value) noexcept
{
    const auto v = (float) value / 127.0f;

    // An on/off parameter switches at the middle: 63 gives 0 and 64 gives 1.
    if (juce::approximatelyEqual (range.start, 0.0f) && juce::approximatelyEqual (range.end, 1.0f)
        && juce::approximatelyEqual (range.interval, 1.0f))
        return value > 63 ? 1.0f : 0.0f;

    // In a range such as -12 to 12, 64 has to hit the centre exactly; 64 / 127 would give about
    // 0.504 and leave the parameter slightly off zero.
    if (juce::approximatelyEqual (range.start + range.end, 0.0f))
        return value == 64 ? 0.5f : v;

    return v;
}

//==============================================================================
std::vector<MidiCCManager::Target> MidiCCManager::resolveMappedId (const juce::String& id, int cc) const
{
    // An unknown id gives an empty list, which lets publishSnapshot look for a callback of that
    // name.
    if (auto* parameter = valueTreeState.getParameter (id))
        return { Target { cc, 0, { parameter, nullptr } } };

    return {};
}

bool MidiCCManager::applyTarget (const Target& target, int value) noexcept
{
    if (auto* parameter = target.parameters[0])
        setAndAnnounce (target, 0, normalisedValueForController (parameter->getNormalisableRange(), value));

    return true;
}

void MidiCCManager::setAndAnnounce (const Target& target, size_t index, float normalised) noexcept
{
    auto* parameter = target.parameters[index];

    // A locked parameter keeps its value, and nobody is told of a value it did not take.
    if (parameter == nullptr || (target.lockFlags[index] != nullptr && target.lockFlags[index]->isLocked()))
        return;

    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

// Builds a new snapshot from the whole tree and swaps it in with one pointer store, so a reader
// sees either the old set or the new one, never a mixture. Children of another type or with a
// controller outside 0 to 127 are left out.
void MidiCCManager::publishSnapshot()
{
    if (publishingDeferred)
        return;

    auto next = std::make_unique<Snapshot>();

    for (const auto& child : mappingTree)
    {
        const auto cc = (int) child[ccProperty];
        if (! child.hasType (mappingType) || cc < 0 || cc > 127)
            continue;

        const auto id = child[idProperty].toString();
        auto targets = resolveMappedId (id, cc);

        // An id that names no parameter may name a callback.
        if (const auto callback = findParameterCallback (id); targets.empty() && callback >= 0)
            targets.push_back (Target { cc, 0, {}, {}, callback });

        for (auto target : targets)
        {
            // Targets beyond the limit are left out of the snapshot, though their mappings stay in
            // the tree.
            if (next->numTargets >= maxTargetsPerSnapshot)
                break;

            // The cast is made here once for each target, so handling a message only has to test a
            // pointer. It is null for a parameter of another class, which then counts as unlocked.
            for (size_t i = 0; i < target.parameters.size(); ++i)
                target.lockFlags[i] = dynamic_cast<const ProcessorParameterBase*> (target.parameters[i]);

            next->targets[(size_t) next->numTargets++] = target;
        }
    }

    snapshot.store (next.get());

    // The previous snapshot may still be in use by a reader, so it is set aside rather than
    // deleted.
    if (ownedSnapshot != nullptr)
        retiredSnapshots.push_back (std::move (ownedSnapshot));

    ownedSnapshot = std::move (next);
    freeRetiredSnapshots();
}

void MidiCCManager::freeRetiredSnapshots()
{
    // After the new pointer is stored, a reader that is not inside handleControllerMessage can only
    // see the new snapshot, so the old ones may go.
    if (snapshotReaders.load() == 0)
        retiredSnapshots.clear();
}

void MidiCCManager::drainLearnQueue()
{
    for (;;)
    {
        int cc = -1;
        {
            // The read ends with this scope, before learnController changes the tree and calls
            // listeners. A cc left at -1 means the queue is empty.
            const auto scope = learnFifo.read (1);
            if (scope.blockSize1 > 0)
                cc = learnControllers[(size_t) scope.startIndex1];
        }

        if (cc < 0)
            break;

        // Learning may have been switched off by a listener during the previous pass. With several
        // controllers queued, each one replaces the mapping before it, so the last remains.
        if (learnActive.load())
            learnController (cc);
    }

    freeRetiredSnapshots();
}

void MidiCCManager::timerCallback()
{
    drainLearnQueue();
}

void MidiCCManager::learnModeChanged (bool learning)
{
    learnActive.store (learning);

    if (learning)
    {
        // Polls every millisecond, but only while learning is on.
        startTimer (1);
    }
    else
    {
        stopTimer();
        learnFifo.reset(); // captured but not yet drained: discarded
    }

    listeners.call ([learning] (Listener& l) { l.midiLearnModeChanged (learning); });
}

void MidiCCManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == mappingTree && property == learnProperty)
    {
        learnModeChanged ((bool) tree[learnProperty]);
    }
    else if (tree == mappingTree && property == paramProperty)
    {
        const auto id = tree[paramProperty].toString();
        listeners.call ([&id] (Listener& l) { l.midiLearnParameterChanged (id); });
    }
    else if (property == ccProperty || property == idProperty)
    {
        // Published before the announcement, so a listener that reacts to it finds the new mapping
        // already in effect.
        publishSnapshot();
        if (property == ccProperty)
            announceChanged (tree[idProperty].toString(), (int) tree[ccProperty]);
    }
}

void MidiCCManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != mappingTree)
        return;

    publishSnapshot();
    announceAssigned (child[idProperty].toString(), (int) child[ccProperty]);
}

void MidiCCManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != mappingTree)
        return;

    // The removed child still holds its properties, so its id can be read for the announcement.
    publishSnapshot();
    announceRemoved (child[idProperty].toString());
}

void MidiCCManager::announceAssigned (const juce::String& storedId, int cc)
{
    for (const auto& id : getAnnouncedIds (storedId))
        listeners.call ([&id, cc] (Listener& l) { l.midiCCAssigned (id, cc); });
}

void MidiCCManager::announceChanged (const juce::String& storedId, int cc)
{
    for (const auto& id : getAnnouncedIds (storedId))
        listeners.call ([&id, cc] (Listener& l) { l.midiCCChanged (id, cc); });
}

void MidiCCManager::announceRemoved (const juce::String& storedId)
{
    for (const auto& id : getAnnouncedIds (storedId))
        listeners.call ([&id] (Listener& l) { l.midiCCRemoved (id); });
}

//==============================================================================
juce::ValueTree MidiCCManager::readMappingFile (const juce::File& file) const
{
    return MidiMapFile::read (file, instrumentName);
}

// Rebuilds the list from the folder. Files that give no valid map go into skippedMapFiles with a
// reason instead of being dropped silently.
void MidiCCManager::rescanMappingFiles()
{
    ccLayouts.removeAllProperties (nullptr);
    ccLayouts.removeAllChildren (nullptr);
    skippedMapFiles.clear();

    for (const auto& file : MidiMapFile::findMapFiles (midiMapFolder))
    {
        if (auto map = readMappingFile (file); map.isValid())
        {
            // The list shows each map's name; a map from elsewhere may have none.
            if (map[nameProperty].toString().isEmpty())
                map.setProperty (nameProperty, file.getFileNameWithoutExtension(), nullptr);

            ccLayouts.appendChild (map, nullptr);
        }
        else
        {
            skippedMapFiles.push_back ({ file, ! isRegularFile (file) ? juce::String ("it is not a regular file")
                                                                      : "it is damaged or no controller map of " + instrumentName });
        }
    }
}

void MidiCCManager::loadMappingFromList (int index)
{
    // An index outside the current list changes nothing, not even the undo history.
    if (! juce::isPositiveAndBelow (index, ccLayouts.getNumChildren()))
        return;

    const auto entry = ccLayouts.getChild (index);

    // One step of its own, so an undo restores the previous mappings and nothing else.
    beginTransaction();
    mappingTree.setProperty (nameProperty, entry[nameProperty], nullptr);

    // Each removal and each append would otherwise publish a snapshot of a half-loaded map. Until
    // the single publish at the end, messages keep using the old mappings; listeners still hear of
    // each change.
    publishingDeferred = true;
    mappingTree.removeAllChildren (undoManager);

    for (const auto& mapping : entry)
        mappingTree.appendChild (mapping.createCopy(), undoManager);

    publishingDeferred = false;
    publishSnapshot();
}

juce::Result MidiCCManager::saveMappingAs (const juce::File& requestedTarget)
{
    const auto target = MidiMapFile::withMapExtension (requestedTarget);

    if (target == juce::File())
        return juce::Result::fail ("No file name given.");

    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return folder;

    const auto name = target.getFileNameWithoutExtension();
    // Name and instrument go into a copy first, so a failed write leaves the live tree as it was.
    auto map = mappingTree.createCopy();
    map.setProperty (nameProperty, name, nullptr);
    map.setProperty (instrumentProperty, instrumentName, nullptr);

    if (const auto written = MidiMapFile::write (map, target); written.failed())
        return written;

    mappingTree.setProperty (nameProperty, name, nullptr);
    mappingTree.setProperty (instrumentProperty, instrumentName, nullptr);
    rescanMappingFiles();
    return juce::Result::ok();
}

// Returns an empty string on success, otherwise the text to show. The file is only added to the
// list; the active mappings do not change.
juce::String MidiCCManager::importMappingFile (const juce::File& source)
{
    // Read before anything is copied, so an invalid file does not reach the map folder.
    const auto map = readMappingFile (source);

    if (! map.isValid())
        return invalidFileText;

    if (midiMapFolder == juce::File() || ! midiMapFolder.createDirectory().wasOk())
        return importFailedText;

    auto destination = midiMapFolder.getChildFile (source.getFileName());
    bool copied = false;

    // Importing a file from the folder itself, or one identical to the stored file of the same
    // name, succeeds without making a second copy.
    if (destination == source || (destination.existsAsFile() && destination.hasIdenticalContentTo (source)))
    {
        copied = true; // already there
    }
    else if (! destination.exists())
    {
        copied = MidiMapFile::copy (source, destination);
    }
    else
    {
        // Never replace a stored map: the copy gets a free name, and the list shows that name.
        destination = MidiMapFile::findFreeName (midiMapFolder, source);
        auto renamed = map.createCopy();
        renamed.setProperty (nameProperty, destination.getFileNameWithoutExtension(), nullptr);
        // An empty destination means no free name was found, and the import then fails without
        // writing.
        copied = destination != juce::File() && MidiMapFile::write (renamed, destination).wasOk();
    }

    if (! copied)
        return importFailedText;

    rescanMappingFiles();
    return {};
}
} // namespace halvane
