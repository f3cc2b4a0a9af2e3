// The collection operations of MDL_Manager: export, import and removal of whole collections.

#include "HV_Shared_Lib/ptb/CollectionChangeRecord.h"
#include "HV_Shared_Lib/ptb/CollectionFile.h"
#include "HV_Shared_Lib/ptb/LibraryEntry.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"
#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BackgroundJob.h"
#include "HV_Shared_Lib/utils/CompressedValueTree.h"

#include <string>
#include <unordered_set>

namespace halvane::ptb
{
namespace
{
    // Every user's own collection, the one the save dialog's "NO TAG" files a patch under.
    const juce::String userOwnCollection { "User" };

    /** A tree that XML can hold: every type and property name a valid XML name (a hostile collection
        could otherwise make us write a patch file nobody can read back). */
    bool hasOnlyXmlNames (const juce::ValueTree& tree)
    {
        if (! juce::XmlElement::isValidXmlName (tree.getType().toString()))
            return false;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (! juce::XmlElement::isValidXmlName (tree.getPropertyName (i).toString()))
                return false;

        for (const auto& child : tree)
            if (! hasOnlyXmlNames (child))
                return false;

        return true;
    }

    // The name walk comes last and covers the whole tree, metadata included, so one bad name in a
    // nested child rejects the patch.
    bool isImportablePatch (const juce::ValueTree& patch)
    {
        return patch.hasType (ids::patch) && ! LibraryEntry::isInvalidPatch (patch, {}) && hasOnlyXmlNames (patch);
    }
} // namespace

// Must run before exportCollection, which writes whatever this leaves in exportFiles. The list is
// cleared first, so files of a collection gathered earlier are not exported with this one.
void MDL_Manager::gatherCollectionFiles (juce::String collection)
{
    exportFiles.clear();

    for (const auto& entry : library)
    {
        // A path that is not absolute becomes an empty File, which fails existsAsFile below, so
        // such an entry is skipped.
        const auto file = juce::File::isAbsolutePath (entry[ids::path].toString()) ? juce::File (entry[ids::path].toString()) : juce::File();

        if (entry[ids::collection].toString() == collection && file.existsAsFile())
            exportFiles.add (file);
    }
}

// The exported collection takes its name from the target file, not from the gathered collection.
// Files that cannot be loaded, or whose root is not a patch, are left out, so true means the file
// was written, not that it holds every gathered patch.
bool MDL_Manager::exportCollection (juce::File target)
{
    auto collection = CollectionFile::create (target.getFileNameWithoutExtension(), instrument.name);

    for (const auto& file : exportFiles)
    {
        const auto xml = loadTreeFromFile (file);

        if (xml != nullptr && xml->hasTagName (ids::patch.toString()))
            collection.appendChild (PatchFile::toTree (*xml), nullptr);
    }

    return saveCompressedValueTree (collection, target).wasOk();
}

std::vector<MDL_Manager::KeptFile> MDL_Manager::removeCollection (juce::String collection)
{
    juce::StringArray paths;

    for (const auto& entry : library)
        if (entry[ids::collection].toString() == collection)
            paths.add (entry[ids::path].toString());

    // Recorded first, so a deletion cut short is finished rather than left half done. Without a
    // writable data folder it runs unrecorded.
    auto record = paths.isEmpty() ? CollectionChangeRecord()
                                  : CollectionChangeRecord::begin (getChangeRecordFolder(),
                                                                   { CollectionChangeRecord::Kind::removal, collection, {}, paths });
    // The record is finished only once removePatches has returned, so it spans the whole deletion.
    auto kept = removePatches (paths, true, true);
    record.finish();
    return kept;
}

// One factory entry is enough, so a collection that also holds the user's own patches counts. The
// user's own collection is not exempt here, unlike in isFactoryCollection.
bool MDL_Manager::holdsFactoryPatches (const juce::String& collection) const
{
    for (const auto& entry : library)
        if (entry[ids::collection].toString() == collection && isFactoryEntry (entry))
            return true;

    return false;
}

// Leaving out the user's own collection matters to listStrayFactoryClaimsUnderUser: with it in the
// list, that method would move entries from "User" to "User" and report a change each time.
juce::StringArray MDL_Manager::getFactoryCollections() const
{
    juce::StringArray collections;

    for (const auto& entry : library)
        if (isFactoryEntry (entry) && entry[ids::collection].toString() != userOwnCollection)
            collections.addIfNotAlreadyThere (entry[ids::collection].toString());

    return collections;
}

bool MDL_Manager::isFactoryCollection (const juce::String& collection) const
{
    return collection != userOwnCollection && holdsFactoryPatches (collection);
}

// The first match in library order wins. The result is a handle to the live entry, so setting a
// property on it changes the library; without a match it is an invalid tree.
juce::ValueTree MDL_Manager::findFactoryPatchNamed (const juce::String& name) const
{
    for (const auto& entry : library)
        if (entry[ids::name].toString() == name && isFactoryEntry (entry))
            return entry;

    return {};
}

// Moves user patches that claim a factory collection to "User" in the library. If a factory entry
// is in "Keys", a user file also tagged "Keys" is listed under "User"; only the entry's property
// is set here. The result tells the caller whether the library changed.
bool MDL_Manager::listStrayFactoryClaimsUnderUser()
{
    const auto factoryCollections = getFactoryCollections();
    bool changed = false;

    if (factoryCollections.isEmpty())
        return false;

    // The copy made by the loop is a handle to the same node, so setProperty below reaches the
    // library itself.
    for (auto entry : library)
        if (factoryCollections.contains (entry[ids::collection].toString()) && ! isFactoryEntry (entry))
        {
            entry.setProperty (ids::collection, "User", nullptr);
            changed = true;
        }

    return changed;
}

// Decided by where the file lies, not by its metadata, so a patch cannot become a factory one by
// naming a factory collection.
bool MDL_Manager::isFactoryEntry (const juce::ValueTree& entry) const
{
    const auto path = entry[ids::path].toString();
    return juce::File::isAbsolutePath (path) && isFactoryFile (juce::File (path));
}

// Checks the whole collection file first and writes patches only when nothing refuses it. The four
// counters are only added to, so the caller sets their starting values and can sum over several
// files.
int MDL_Manager::importPatches (BackgroundJob* job, juce::File collectionFile, int& imported, int& invalid, int& duplicates, int& failed)
{
    const auto refuse = [job] (ImportResult code)
    {
        if (job != nullptr)
            job->signalThreadShouldExit();

        return int (code);
    };

    const auto collection = CollectionFile::read (collectionFile).tree;

    if (! collection.isValid())
        return refuse (importCorrupt);

    if (collection[ids::instrument].toString() != instrument.name)
        return refuse (importOtherInstrument);

    // The live library belongs to the message thread: take what the tests below need from there.
    std::unordered_set<std::string> listed;
    bool collectionExists = false;
    juce::File userFolder;

    const bool gotSnapshot = BackgroundJob::runOnMessageThread (
        job,
        [&]
        {
            for (const auto& entry : library)
            {
                // The same key function is applied to each patch's metadata in the import loop, so
                // both sides of the duplicate test are built alike.
                listed.insert (LibraryEntry::makeNameAndCollectionKey (entry));
                collectionExists = collectionExists || entry[ids::collection].toString() == collection[ids::name].toString();
            }

            // The second folder receives the imports. With fewer than two folders userFolder stays
            // empty and the import is refused below.
            if (directories != nullptr && directories->size() > 1)
                userFolder = directories->getReference (1);
        });

    if (! gotSnapshot)
        return importDone; // stopped before anything was written

    // This compares the name stored on the collection file, while each patch's key comes from its
    // own metadata, so the loop still has to test for duplicates.
    if (collectionExists)
        return refuse (importCollectionExists);

    if (userFolder.getFullPathName().isEmpty() || ! userFolder.isDirectory())
        return refuse (importNoUserFolder);

    const int numPatches = collection.getNumChildren();
    int failedHere = 0;

    for (int i = 0; i < numPatches; ++i)
    {
        if (job != nullptr)
        {
            // Patches written before a stop stay on disk and stay counted.
            if (job->threadShouldExit())
                break;

            // Counts the patch about to be handled: the third of 12 gives 0.25, and the last gives
            // 1.0.
            job->setProgress (double (i + 1) / double (numPatches));
        }

        const auto patch = collection.getChild (i);
        const auto metadata = patch.getChildWithName (ids::metadata);
        const auto key = LibraryEntry::makeNameAndCollectionKey (metadata);

        // Each patch handled raises exactly one counter. The duplicate test precedes the name
        // test, so an already listed patch with an unacceptable name counts as a duplicate, not as
        // invalid.
        if (! isImportablePatch (patch))
            ++invalid;
        else if (listed.count (key) > 0)
            ++duplicates;
        else if (! isValidPatchName (metadata[ids::name].toString()))
            ++invalid;
        else
        {
            // Never over an existing file: a clash (a patch of that name in another collection, say)
            // gets a free file name and the patch keeps its name.
            const auto target = PatchFile::getUnusedFileForName (userFolder, metadata[ids::name].toString());

            // An empty target counts as a failure just like a failed write, and the loop goes on
            // with the next patch.
            if (target != juce::File() && saveTreeToFile (patch, target))
            {
                ++imported;
                listed.insert (key); // a second copy inside the same file is a duplicate
            }
            else
            {
                ++failed;
                ++failedHere;
            }
        }
    }

    // Uses failedHere because failed may carry counts from earlier files: if it enters as 2 and
    // every write here succeeds, the result is still importDone.
    return failedHere > 0 ? int (importWriteFailed) : int (importDone);
}

} // namespace halvane::ptb
