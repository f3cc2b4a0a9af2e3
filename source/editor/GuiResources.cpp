#include "editor/GuiResources.h"

#include "HV_Shared_Lib/CPT/hvlException.h"
#include "utils/DataFolders.h"

#include <atomic>
#include <mutex>

namespace
{
/** The two process-wide sources; deleted with the framework's singletons at shutdown. */
class SharedSources : private juce::DeletedAtShutdown
{
public:
    ~SharedSources() override { clearSingletonInstance(); }

    GuiResources& get (std::unique_ptr<GuiResources>& source)
    {
        const std::scoped_lock guard (lock);
        if (source == nullptr)
            source = std::make_unique<GuiResources> (getResourceArchivePath());
        return *source;
    }

    void reset()
    {
        const std::scoped_lock guard (lock);
        images.reset();
        files.reset();
    }

    std::mutex lock;
    std::unique_ptr<GuiResources> images, files;

    JUCE_DECLARE_SINGLETON (SharedSources, false)
};

JUCE_IMPLEMENT_SINGLETON (SharedSources)

std::atomic<bool> problemReported{false};

std::unique_ptr<halvane::hvl::CPTFile> openArchive (const juce::File& file, juce::String& problem)
{
    if (file == juce::File() || !file.existsAsFile())
    {
        problem = "not found";
        return {};
    }

    try
    {
        return std::make_unique<halvane::hvl::CPTFile> (file.getFullPathName());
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

    if (archive != nullptr)
        cacheKeyBase =
            (path + "|" + juce::String (file.getSize()) + "|" + juce::String (file.getLastModificationTime().toMilliseconds()))
                .hashCode64();
}

GuiResources::~GuiResources() = default;

juce::Image GuiResources::loadImage (const juce::String& name)
{
    if (archive == nullptr)
        return {};

    const auto key = cacheKeyBase ^ name.hashCode64();

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    juce::MemoryBlock bytes;

    if (!archive->readEntry (name, bytes))
        return {};

    auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}

juce::File GuiResources::loadText (const juce::String& name)
{
    if (archive == nullptr)
        return {};

    const auto path = archive->extractToTempFile (name);
    return path.isEmpty() ? juce::File() : juce::File (path);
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

std::optional<juce::String> GuiResources::takeProblemReport()
{
    const auto& source = getImageSource();

    if (!source.isArchiveMissing() || problemReported.exchange (true))
        return std::nullopt;

    return "The editor's image archive is " + source.getProblem() + ":\n" + source.archivePath +
           "\n\nThe editor opens without its pictures. Reinstalling Osmira restores the archive.";
}

void GuiResources::resetSharedSources()
{
    SharedSources::getInstance()->reset();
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
    const auto candidate1 = name.isNotEmpty() && name.endsWith (".png") ? name.dropLastCharacters (4) + "-b.png" : name;

    if (guiImageExists (candidate1))
        return candidate1;

    const auto dot = name.lastIndexOfChar ('.');
    const auto extension = dot >= 0 ? name.substring (dot) : name;
    const auto stem = dot >= 0 ? name.substring (0, dot) : name;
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
