// Renders the whole editor to PNG files (both layouts, scale 0.5 and 1.0, and the normal layout with
// layer B and the other pages shown), the patch browser's pages and the layer browser over it, with the
// library filled from the factory patches beside the archive when there are any; with --measure
// reports what opening the editor costs: time, memory, idle message-thread CPU and growth over
// many open/close cycles. Runs without a display; --window puts the editor in a real window
// (start it under xvfb-run for that).

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <unistd.h>

namespace
{
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return (double)resident * (double)sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

double threadCpuSeconds()
{
    timespec time{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return (double)time.tv_sec + (double)time.tv_nsec * 1.0e-9;
}

void configure (PluginProcessor& processor, bool extended, double scale)
{
    auto& settings = processor.getUserSettings().getTree();
    settings.setProperty ("extendedMode", extended, nullptr);
    settings.setProperty ("scaleFactor", scale, nullptr);
}

std::unique_ptr<PluginEditor> openEditor (PluginProcessor& processor, bool inWindow)
{
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));

    if (inWindow && editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return editor;
}

/** Layer A with the first pages, or layer B with the other pages of the front panel (MPE selectors,
    sample-and-hold view, arpeggiator page at 1.0 and chord page at 0.5). */
void showPages (PluginProcessor& processor, bool layerB, double scale)
{
    auto* layer = processor.getParameters().getParameter ("SelectedLayer");
    layer->setValueNotifyingHost (layer->convertTo0to1 (layerB ? 2.0f : 1.0f));
    auto& settings = processor.getInstanceSettings().getTree();
    settings.setProperty ("keyboardSideTab", layerB ? (scale < 1.0 ? 2 : 1) : 0, nullptr);
    settings.setProperty ("enableMpe", layerB, nullptr);
    settings.setProperty ("lfoSampleAndHoldVisible", layerB, nullptr);
}

int writeSnapshots (PluginProcessor& processor, const juce::File& folder)
{
    folder.createDirectory();

    for (const auto& [extended, layerB] : {std::pair (false, false), std::pair (true, false), std::pair (false, true)})
    {
        for (const double scale : {0.5, 1.0})
        {
            configure (processor, extended, scale);
            showPages (processor, layerB, scale);
            auto editor = openEditor (processor, false);
            const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            const auto file = folder.getChildFile (juce::String ("editor-") + (extended ? "extended" : "normal") + "-" +
                                                   juce::String (scale, 1) + (layerB ? "-layerb" : "") + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream (picture, stream))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight() << ")\n";
        }
    }
    return 0;
}

bool writePicture (const juce::Image& picture, const juce::File& file)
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

/** Fills the library: the factory patches copied beside the archive when the build made them, else
    a few patches written here in two collections. */
void fillLibrary (PluginProcessor& processor, const juce::File& factoryPatches)
{
    auto& manager = processor.getPatchManager();
    manager.getFolders().factory.createDirectory();

    if (factoryPatches.isDirectory())
    {
        factoryPatches.copyDirectoryTo (manager.getFolders().factory);
    }
    else
    {
        const struct { const char* name; const char* collection; const char* category; const char* types; const char* timbres; } patches[] = {
            {"Deep Bass", "Factory", "Bass", "Bass,Mono,", "Dark,"}, {"Glass Keys", "Factory", "Keys", "Poly,", "Bright,"},
            {"Slow Pad", "Factory", "Pad", "Pad,", "Warm,Wide,"},    {"Brass Stab", "Studio", "Brass", "Poly,", "Bright,"},
            {"Solo Lead", "Studio", "Lead", "Lead,Mono,", "Bright,"}, {"Night Arp", "Studio", "Arpeggio", "Arp,", "Dark,"}};

        for (const auto& p : patches)
        {
            auto tree = halvane::ptb::PatchFile::createPatchTree (manager.getInstrumentIdentity());
            auto metadata = tree.getChildWithName ("metadata");
            metadata.setProperty ("name", p.name, nullptr);
            metadata.setProperty ("author", "Osmira", nullptr);
            metadata.setProperty ("collection", p.collection, nullptr);
            metadata.setProperty ("category", p.category, nullptr);
            metadata.setProperty ("types", p.types, nullptr);
            metadata.setProperty ("timbres", p.timbres, nullptr);
            metadata.setProperty ("notes", "A patch to look at.", nullptr);
            tree.getChildWithName ("parameter_data").copyPropertiesAndChildrenFrom (manager.getState(), nullptr);
            halvane::ptb::PatchFile::write (tree, manager.getFolders().factory.getChildFile (juce::String (p.name) + ".xml"));
        }
    }

    manager.rescanLibrary();
}

/** The first library patch whose two layers both sound, so both name plates and the layer list's
    current row have something to show; any library patch when none has. */
juce::String pickTwoLayerPatch (PluginProcessor& processor)
{
    juce::String any;
    for (const auto& entry : processor.getPatchManager().getLibrary()->getLibrary())
    {
        const auto path = entry["path"].toString();
        if (path.isEmpty() || juce::File (path).getFileName() == "Init.xml")
            continue;
        if (any.isEmpty())
            any = path;
        if (const auto xml = halvane::ptb::PatchFile::readXml (juce::File (path)))
        {
            int sounding = 0;
            if (auto* data = xml->getChildByName ("parameter_data"))
                for (auto* layer : data->getChildWithTagNameIterator ("parameter_layer"))
                    sounding += layer->getIntAttribute ("empty", 0) == 0 ? 1 : 0;
            if (sounding >= 2)
                return path;
        }
    }
    return any;
}

// The patch browser over the editor, on each of its pages, with a patch chosen in its list as a
// click chooses it: browser-<page>-<scale>.png.
int writeBrowserSnapshots (PluginProcessor& processor, const juce::File& folder)
{
    if (const auto patch = pickTwoLayerPatch (processor); patch.isNotEmpty())
        processor.getPatchManager().getLibrary()->setSelected (patch, true);

    for (const double scale : {0.5, 1.0})
    {
        configure (processor, false, scale);
        auto editor = openEditor (processor, false);
        auto& browser = editor->getPanel().getPatchBrowser();
        browser.setVisible (true);

        const std::pair<const char*, std::function<void()>> pages[] = {
            {"library", [&] { browser.hideSaveMenu(); }},
            {"save", [&] { browser.showSaveMenu(); }},
            {"directories", [&] { browser.hideSaveMenu(); browser.showDirectoryMenu(); }},
        };

        for (const auto& [name, show] : pages)
        {
            show();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            if (!writePicture (picture, folder.getChildFile (juce::String ("browser-") + name + "-" + juce::String (scale, 1) + ".png")))
                return 1;
        }

        browser.hideSaveMenu();
        browser.setVisible (false);
    }
    return 0;
}

// The layer browser open in the layers section over the patch the browser pictures loaded: layer-browser-<scale>.png
// (layer A active) and layer-browser-<scale>-layerb.png.
int writeLayerBrowserSnapshots (PluginProcessor& processor, const juce::File& folder)
{
    for (const bool layerB : {false, true})
    {
        for (const double scale : {0.5, 1.0})
        {
            configure (processor, false, scale);
            showPages (processor, layerB, scale);
            auto editor = openEditor (processor, false);
            auto& layers = editor->getPanel().getMainPanel().layers;
            layers.layerBrowser.bringUpToDate();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

            const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            const auto name = juce::String ("layer-browser-") + juce::String (scale, 1) + (layerB ? "-layerb" : "") + ".png";
            if (!writePicture (picture, folder.getChildFile (name)))
                return 1;
            layers.layerBrowser.show (false);
        }
    }
    showPages (processor, false, 1.0);
    return 0;
}

int measure (PluginProcessor& processor, bool inWindow, int batches)
{
    using Clock = std::chrono::steady_clock;
    configure (processor, false, 0.5);

    // The first opening reads and decodes the archive's images; every later one finds them cached.
    {
        const auto memoryBefore = residentMegabytes();
        const auto start = Clock::now();
        auto first = openEditor (processor, false);
        std::printf ("first opening (archive read, images decoded): %.1f ms, %.1f MB\n",
                     std::chrono::duration<double, std::milli> (Clock::now() - start).count(),
                     residentMegabytes() - memoryBefore);
    }

    double fastest = 1.0e9, total = 0.0;
    constexpr int openings = 10;
    for (int i = 0; i < openings; ++i)
    {
        const auto start = Clock::now();
        auto editor = openEditor (processor, false);
        const auto ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
        fastest = std::min (fastest, ms);
        total += ms;
    }
    std::printf ("open at scale 0.5: mean %.1f ms, fastest %.1f ms over %d openings\n", total / openings, fastest, openings);

    const auto idleCpu = []
    {
        const auto cpuStart = threadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5000);
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        return 100.0 * (threadCpuSeconds() - cpuStart) / wall;
    };
    std::printf ("idle message thread without an editor: %.2f %% of a core\n", idleCpu());

    const auto before = residentMegabytes();
    {
        auto editor = openEditor (processor, inWindow);
        if (inWindow)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        std::printf ("memory of an open editor: %.1f MB\n", residentMegabytes() - before);

        std::printf ("idle message thread with the editor open: %.2f %% of a core%s\n", idleCpu(),
                     inWindow ? " (in a window)" : "");
    }

    // Growth that goes on from one batch to the next would be a leak; a first batch may still fill caches.
    for (int batch = 1; batch <= batches; ++batch)
    {
        const auto start = residentMegabytes();
        for (int i = 0; i < 50; ++i)
        {
            auto editor = openEditor (processor, inWindow);
            editor->setSize (800 + 10 * i, 400);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        std::printf ("resident growth over open/close cycles %d to %d: %.1f MB\n", batch * 50 - 49, batch * 50,
                     residentMegabytes() - start);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const bool inWindow = args.contains ("--window");
    const bool measuring = args.contains ("--measure");
    args.removeString ("--window");
    args.removeString ("--measure");

    // "--batches N": how many batches of 50 open/close cycles the measurement runs (3 by default).
    int batches = 3;
    if (const auto index = args.indexOf ("--batches"); index >= 0 && index + 1 < args.size())
    {
        batches = juce::jmax (1, args[index + 1].getIntValue());
        args.removeRange (index, 2);
    }

    if (args.size() != 2)
    {
        std::cerr << "usage: osmira-editor-snapshot [--measure [--window] [--batches N]] <data.cpt5> <output folder>\n";
        return 2;
    }

    // A private data home holding only the given archive, so the user's files are never touched.
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("osmira-snapshot-", {}, false);
    const auto factory = home.getChildFile ("share/Halvane/Osmira");
    factory.createDirectory();
    const auto archive = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    archive.copyFileTo (factory.getChildFile ("data.cpt5"));
    setenv ("OSMIRA_HOME", home.getFullPathName().toRawUTF8(), 1);

    if (inWindow)
        osmira::testing::prepareVirtualDisplay();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<PluginProcessor>();
        const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        result = measuring ? measure (*processor, inWindow, batches) : writeSnapshots (*processor, output);

        if (! measuring && result == 0)
        {
            fillLibrary (*processor, archive.getParentDirectory().getChildFile ("Patches"));
            result = writeBrowserSnapshots (*processor, output);
        }
        if (! measuring && result == 0)
            result = writeLayerBrowserSnapshots (*processor, output);
    }
    home.deleteRecursively();
    return result;
}
