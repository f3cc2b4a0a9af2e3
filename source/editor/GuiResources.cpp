/*
 * Serves the editor's pictures, XML and extracted files from one archive and gathers its problems
 * into a single notice for the user. Two shared sources, one for images and one for files, are
 * made on first use. Images pass through the framework's cache, while a background thread checks
 * the image entries with its own reader. What that thread finds joins the damage list in
 * getDamagedImages(), after the thread has ended. XML refused by either source is noted in the
 * image source's list, from which takeProblemReport() words the notice.
 */
#include "editor/GuiResources.h"

#include "HV_Shared_Lib/CPT/hvlException.h"
#include "HV_Shared_Lib/gui/SafePngReader.h"
#include "HV_Shared_Lib/gui/SvgDrawable.h"
#include "HV_Shared_Lib/utils/ReadOnlyFile.h"
#include "HV_Shared_Lib/utils/SafeXml.h"
#include "editor/LazyPngImage.h"
#include "utils/DataFolders.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace
{
/** The two process-wide sources; deleted with the framework's singletons at shutdown. */
class SharedSources : private juce::DeletedAtShutdown
{
public:
    // Clears the singleton pointer, which would otherwise go on pointing at the deleted object.
    ~SharedSources() override { clearSingletonInstance(); }

    // The lock covers the creation only; callers use the returned reference outside it.
    GuiResources& get (std::unique_ptr<GuiResources>& source)
    {
        const std::scoped_lock guard (lock);
        if (source == nullptr)
            source = std::make_unique<GuiResources> (getResourceArchivePath());
        return *source;
    }

    // References handed out by get() end here, so none may be kept across this call. Destroying a
    // source also waits for its check thread.
    void reset()
    {
        const std::scoped_lock guard (lock);
        images.reset();
        files.reset();
    }

    std::mutex lock;
    std::unique_ptr<GuiResources> images, files;

    // False lets the singleton be made again after it was deleted.
    JUCE_DECLARE_SINGLETON (SharedSources, false)
};

JUCE_IMPLEMENT_SINGLETON (SharedSources)

std::atomic<bool> problemReported{false};

// Installing again is what restores the archive, wherever the plug-in or program found it.
const char* const reinstallAdvice = "run \"bash scripts/install.sh\" again in Osmira's source folder "
                                    "(\"sudo bash scripts/install.sh --system\" for an installation for all users).";

bool isImageName (const juce::String& name) { return name.endsWithIgnoreCase (".png"); }

// Names the first four and counts the rest: six names give "a.png, b.png, c.png, d.png and 2
// more".
juce::String listOfImageNames (const juce::StringArray& names)
{
    constexpr int shown = 4;
    juce::StringArray listed;

    for (int i = 0; i < juce::jmin (shown, names.size()); ++i)
        listed.add (names[i]);

    auto text = listed.joinIntoString (", ");
    if (names.size() > shown)
        text << " and " << (names.size() - shown) << " more";
    return text;
}

// Gives null with the reason in problem, worded to follow "The editor's image archive is"; on
// success problem stays untouched.
std::unique_ptr<halvane::hvl::CPTFile> openArchive (const juce::File& file, juce::String& problem)
{
    // Opened once, without waiting: a FIFO or a device in the archive's place is refused at once.
    auto opened = std::make_shared<const halvane::ReadOnlyFile> (file);

    if (!opened->isOpen())
    {
        problem = opened->wasMissing() ? juce::String ("not found") : "unusable (" + opened->getError() + ")";
        return {};
    }

    try
    {
        return std::make_unique<halvane::hvl::CPTFile> (std::move (opened), file.getFullPathName());
    }
    catch (const halvane::hvl::Exception& e)
    {
        problem = "damaged (" + e.getMessage() + ")";
    }
    catch (const std::exception& e)
    {
        problem = "unreadable (" + juce::String (e.what()) + ")";
    }
    return {};
}
} // namespace

GuiResources::GuiResources (const juce::String& path) : archivePath (path)
{
    const auto file = path.isEmpty() ? juce::File() : juce::File (path);
    archive = openArchive (file, problem);

    // Size and modification time are part of the key, so after an archive is replaced by one that
    // differs in either, pictures cached from the old one are no longer found.
    if (archive != nullptr)
        cacheKeyBase =
            (path + "|" + juce::String (file.getSize()) + "|" + juce::String (file.getLastModificationTime().toMilliseconds()))
                .hashCode64();
}

juce::Image GuiResources::loadImage (const juce::String& name)
{
    if (archive == nullptr)
        return {};

    const auto key = cacheKeyBase ^ name.hashCode64();

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    // A name the archive lacks is not damage and goes unreported; one already noted is not read
    // again.
    if (!archive->exists (name) || damagedImages.contains (name))
        return {};

    juce::MemoryBlock bytes;

    // A PNG whose chunks are whole is decoded when it is first drawn (its image data is checked then,
    // and by the check of the whole archive for the user); nothing else is a picture here.
    auto image = archive->readEntry (name, bytes) && halvane::SafePngReader::checkChunks (bytes.getData(), bytes.getSize()).wasOk()
                     ? LazyPngImage::create (std::move (bytes))
                     : juce::Image();

    // A failed read, a failed chunk check and a failed create() all arrive here as a null image,
    // and are noted instead of cached.
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);
    else
        noteDamaged (name);

    return image;
}

GuiResources::~GuiResources()
{
    // The flag goes first so the loop ends after its current entry. The join is needed because the
    // thread writes to members of this object, and destroying a joinable std::thread ends the
    // program.
    stopImageCheck = true;

    if (imageCheck.joinable())
        imageCheck.join();
}

void GuiResources::startImageCheck()
{
    // A thread that has finished stays joinable until getDamagedImages() joins it, so this also
    // stops a second check from starting before the results are collected.
    if (archive == nullptr || imagesChecked || imageCheck.joinable())
        return;

    // Its own reader of the archive: the message thread goes on reading pictures from the other.
    imageCheck = std::thread ([this, path = archivePath]
    {
        // Kept local, since the message thread may be reading the member of the same purpose.
        juce::String problemOpening;
        const auto reader = openArchive (juce::File (path), problemOpening);
        juce::StringArray found;

        // An archive gone since it was opened leaves nothing to say here: its pictures are loaded already.
        if (reader != nullptr)
            for (const auto& entry : reader->getEntries())
            {
                if (stopImageCheck)
                    break;

                juce::MemoryBlock bytes;

                if (! entry.isDirectory && isImageName (entry.name)
                    && (! reader->readEntry (entry.name, bytes) || halvane::SafePngReader::check (bytes.getData(), bytes.getSize()).failed()))
                    found.add (entry.name);
            }

        checkedDamage = found;
        // Set even when the archive could not be opened again; otherwise checkFinished() would
        // answer false until someone joined the thread.
        imageCheckDone = true;
    });
}

bool GuiResources::checkFinished (bool startIfNeeded)
{
    if (archive == nullptr || imagesChecked)
        return true;

    if (startIfNeeded)
        startImageCheck();

    // True here means the join in getDamagedImages() will not have to wait for entries; the
    // results are still uncollected.
    return imageCheckDone;
}

const juce::StringArray& GuiResources::getDamagedImages()
{
    if (archive == nullptr || imagesChecked)
        return damagedImages;

    // Past the test above this leaves a joinable thread, new or already running, so the join is
    // valid. It blocks until every entry is checked.
    startImageCheck();
    imageCheck.join();
    imagesChecked = true;

    // One list in index order, whatever order the editor happened to find damage in.
    for (const auto& name : checkedDamage)
        damagedImages.addIfNotAlreadyThere (name);

    // Follows the archive's entries, so an early find from loadImage() takes its index place among
    // the thread's finds.
    juce::StringArray ordered;
    for (const auto& entry : archive->getEntries())
        if (damagedImages.contains (entry.name))
            ordered.addIfNotAlreadyThere (entry.name);
    damagedImages = ordered;

    return damagedImages;
}

void GuiResources::noteDamaged (const juce::String& name)
{
    // The check thread collects into its own list, so this one needs no lock.
    damagedImages.addIfNotAlreadyThere (name);
}

juce::File GuiResources::loadText (const juce::String& name)
{
    if (archive == nullptr)
        return {};

    const auto path = archive->extractToTempFile (name);
    return path.isEmpty() ? juce::File() : juce::File (path);
}

std::unique_ptr<juce::XmlElement> GuiResources::readXml (const juce::String& name)
{
    juce::MemoryBlock bytes;

    // An entry that cannot be read gives null without being noted; only a parse that yields no XML
    // is.
    if (archive == nullptr || ! archive->readEntry (name, bytes))
        return nullptr;

    auto parsed = halvane::SafeXml::parse (static_cast<const char*> (bytes.getData()), bytes.getSize());

    // Named where the damaged images are, so the one report for the user tells of it.
    if (parsed.xml == nullptr)
        getImageSource().noteDamaged (name);

    // The move is needed: a member of a local is not moved implicitly on return.
    return std::move (parsed.xml);
}

GuiResources& GuiResources::getImageSource()
{
    auto& shared = *SharedSources::getInstance();
    return shared.get (shared.images);
}

GuiResources& GuiResources::getFileSource()
{
    auto& shared = *SharedSources::getInstance();
    return shared.get (shared.files);
}

bool GuiResources::isImageCheckFinished (bool startIfNeeded)
{
    return getImageSource().checkFinished (startIfNeeded);
}

bool GuiResources::hasProblemToReport()
{
    auto& source = getImageSource();
    // The order matters: getDamagedImages() can block for the whole check, so it is asked only
    // when nothing was reported yet and the archive is there.
    return !problemReported && (source.isArchiveMissing() || !source.getDamagedImages().isEmpty());
}

std::optional<halvane::UserNotices::Notice> GuiResources::takeProblemReport()
{
    // The exchange claims the report in one step, so of two callers that both saw a problem just
    // one gets the notice.
    if (!hasProblemToReport() || problemReported.exchange (true))
        return std::nullopt;

    auto& source = getImageSource();

    if (source.isArchiveMissing())
        return halvane::UserNotices::Notice{"ERROR", "The editor's image archive is " + source.getProblem() + ": " + source.archivePath +
                                                         "\n\nThe editor opens without its pictures. To restore them, " + reinstallAdvice};

    const auto& damaged = source.getDamagedImages();
    // One refused XML entry turns the wording to files: a lone "x.png" gives "One image of the
    // editor is", two images and an XML give "3 files of the editor are".
    const auto noun = std::all_of (damaged.begin(), damaged.end(), isImageName) ? juce::String ("image") : juce::String ("file");
    const auto count = damaged.size() == 1 ? "One " + noun + " of the editor is" : juce::String (damaged.size()) + " " + noun + "s of the editor are";

    return halvane::UserNotices::Notice{"WARNING", count + " damaged and left out: " + listOfImageNames (damaged) + "\nArchive: " + source.archivePath +
                                                       "\n\nTo restore them, " + reinstallAdvice};
}

void GuiResources::resetSharedSources()
{
    SharedSources::getInstance()->reset();
    // Lets the problems of the next archive be reported again.
    problemReported = false;
}

juce::String getResourceArchivePath()
{
    return osmira::getDataFolders().findFactoryItem ("data.cpt5").getFullPathName();
}

juce::Image loadGuiImage (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    return GuiResources::getImageSource().loadImage (name);
}

bool guiImageExists (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    if (osmira::getDataFolders().findFactoryItem ("Images").getChildFile (name).existsAsFile())
        return true;

    // Opens a reader of its own, so asking neither creates a shared source nor notes damage; each
    // call that gets this far opens the archive anew.
    juce::String problem;
    const auto archive = openArchive (juce::File (getResourceArchivePath()), problem);

    if (archive == nullptr)
        return false;

    for (const auto& entry : archive->getEntries())
        if (!entry.isDirectory && entry.name == name)
            return true;

    return false;
}

juce::String getLayerBImageName (const juce::String& name)
{
    // A name without the ".png" ending is tried unchanged.
    const auto candidate1 = name.isNotEmpty() && name.endsWith (".png") ? name.dropLastCharacters (4) + "-b.png" : name;

    if (guiImageExists (candidate1))
        return candidate1;

    const auto dot = name.lastIndexOfChar ('.');
    const auto extension = dot >= 0 ? name.substring (dot) : name;
    const auto stem = dot >= 0 ? name.substring (0, dot) : name;
    // For "dir/xlfo-x.png" the stem is "dir/xlfo-x" and the slash is at 3, giving "dir/" and
    // "xlfo-x"; dropping five characters leaves "x", hence "dir/x-b.png". Without a slash the
    // index is -1, so the folder is empty and the whole stem is kept.
    const auto slash = stem.lastIndexOfChar ('/');
    const auto folder = stem.substring (0, slash + 1);
    const auto fileStem = stem.substring (slash + 1);

    if (fileStem.startsWith ("xlfo-"))
    {
        const auto candidate2 = folder + fileStem.substring (5) + "-b" + extension;

        if (guiImageExists (candidate2))
            return candidate2;
    }

    return {};
}

std::unique_ptr<juce::Drawable> loadGuiDrawable (const juce::String& name)
{
    // Missing and refused entries both come back as null; the refused one has by then been noted
    // for the report.
    const auto xml = GuiResources::getFileSource().readXml (name);
    return xml != nullptr ? halvane::gui::SvgDrawable::create (*xml) : nullptr;
}
