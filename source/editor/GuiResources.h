#pragma once

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"
#include "HV_Shared_Lib/utils/UserNotices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

/** One source of the editor's pictures and files: the factory resource archive ("data.cpt5").

    An archive that is missing, a folder, unreadable, truncated or not an archive at all counts as
    missing: every image is then null and every file empty, and the reason is kept for the user.
    Images are PNGs read from the archive's bytes in memory, decoded when first drawn (their chunks
    checked first and their image data while decoding, so a damaged one can never take the program
    down) and kept in the framework's image cache under a
    key of the archive and the entry, so no extracted file is ever read back for a picture. A damaged
    image is left out (null, or transparent when only its pixel data is damaged) and named in the
    report for the user; the others load.
    Message thread. */
class GuiResources
{
public:
    explicit GuiResources (const juce::String& archivePath);
    ~GuiResources();

    bool isArchiveMissing() const noexcept { return archive == nullptr; }

    /** Why the archive could not be used; empty while it is in use. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** The named image ("backgrounds/main.png"), or a null image. */
    juce::Image loadImage (const juce::String& name);

    /** The images of the archive that are damaged and left out, in index order: every image entry
        is checked whole (waiting for the check in the background when one runs) on the first call.
        XML entries that readXml() refused are listed with them. */
    const juce::StringArray& getDamagedImages();

    /** A file holding the named entry ("keyboard/config.xml"), or an empty file. */
    juce::File loadText (const juce::String& name);

    /** The named entry parsed as XML through SafeXml::parse ("keyboard/config.xml", an SVG), or
        null when there is none. An entry that is refused (not well-formed, declaring entities) is
        left out and named in the report for the user as a damaged file of the editor. */
    std::unique_ptr<juce::XmlElement> readXml (const juce::String& name);

    /** The process's image source and file source, opened on first use. Message thread. */
    static GuiResources& getImageSource();
    static GuiResources& getFileSource();

    /** True when the image source's check of every image of the archive is done (or there is
        nothing to check), so `hasProblemToReport` answers without waiting; `startIfNeeded` starts
        the check on a thread of its own (once per process) when it has not run. */
    static bool isImageCheckFinished (bool startIfNeeded);

    /** True while the image source has a problem the user has not been told about yet (waits for
        the check of the archive's images). */
    static bool hasProblemToReport();

    /** Once per process: the notice telling the user that the archive cannot be used, or which of
        its images are damaged, naming its path and what restores it; nothing when all is well or
        the user has been told already. Take it only for an editor that is on screen. */
    static std::optional<halvane::UserNotices::Notice> takeProblemReport();

    /** Drops both shared sources so the next use opens the archive again (tests that swap it). */
    static void resetSharedSources();

private:
    void noteDamaged (const juce::String& name);
    void startImageCheck();
    bool checkFinished (bool startIfNeeded);

    juce::String archivePath;
    juce::String problem;
    std::unique_ptr<halvane::hvl::CPTFile> archive;
    juce::int64 cacheKeyBase = 0;
    juce::StringArray damagedImages;
    bool imagesChecked = false;

    // Every image checked whole in the background; `checkedDamage` is read only after the thread ends.
    std::thread imageCheck;
    std::atomic<bool> stopImageCheck { false }, imageCheckDone { false };
    juce::StringArray checkedDamage;

    JUCE_DECLARE_NON_COPYABLE (GuiResources)
};

/** The full path of the factory resource archive. */
juce::String getResourceArchivePath();

/** The named image from the shared image source; an empty name gives a null image without opening
    anything. */
juce::Image loadGuiImage (const juce::String& name);

/** True when the image exists as a loose file in the factory "Images" folder or as an entry of the
    archive (names compared exactly). */
bool guiImageExists (const juce::String& name);

/** The layer-B variant of an image name ("x.png" -> "x-b.png", "dir/xlfo-x.png" -> "dir/x-b.png"),
    the first that exists, or "" when none does. */
juce::String getLayerBImageName (const juce::String& name);

/** The named SVG drawing of the archive ("misc/layer-a.svg"), or null when it is missing or not SVG. */
std::unique_ptr<juce::Drawable> loadGuiDrawable (const juce::String& name);
