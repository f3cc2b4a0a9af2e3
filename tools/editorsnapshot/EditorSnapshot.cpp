// Renders the whole editor to PNG files (both layouts, scale 0.5 and 1.0, and the normal layout with
// layer B and the other pages shown), the patch browser's pages and the layer browser over it, with the
// library filled from the factory patches beside the archive when there are any; with --measure
// reports what an instance and its editor cost while a thread plays the processor as a host does: the
// message thread of an instance that never had an editor, opening time and first paint, memory, the
// message thread with the editor open and nothing moving and while one LFO scope animates, and growth
// over many open/close cycles. Runs without a display; --window puts the editor in a real window (start
// it under xvfb-run for that), which is the only way painting is counted in the message thread's load.

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "SnapshotSupport.h"
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace juce
{
// The framework's own step of its message loop (juce_linux_Messaging.cpp): dispatches one event,
// waiting for it when told not to return.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using osmira::snapshots::configure;
using osmira::snapshots::writePicture;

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

void putInWindow (PluginEditor& editor)
{
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
}

std::unique_ptr<PluginEditor> openEditor (PluginProcessor& processor, bool inWindow)
{
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));

    if (inWindow && editor != nullptr)
    {
        putInWindow (*editor);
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

/** Plays the processor on a thread of its own at the pace of a host's audio thread: silent blocks, or a held
    note while `noteHeld` is set. */
class HostAudioThread
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit HostAudioThread (PluginProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~HostAudioThread()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    std::atomic<bool> noteHeld { false };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        bool sounding = false;
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));

        while (! stop)
        {
            if (noteHeld != sounding)
            {
                sounding = noteHeld;
                midi.addEvent (sounding ? juce::MidiMessage::noteOn (1, 60, 0.9f) : juce::MidiMessage::noteOff (1, 60), 0);
            }
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    PluginProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Runs the message loop for the given time the way a host's loop runs: waiting for the next event.
    (The framework's runDispatchLoopUntil polls the queue every millisecond instead, which would be
    measured as load of its own.) */
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    juce::Timer::callAfterDelay (milliseconds, [] {});

    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Percent of one core that the message thread spends while the message loop runs for the given time. */
double messageThreadLoad (int milliseconds)
{
    const auto cpuStart = threadCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    runMessageLoop (milliseconds);
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
    return 100.0 * (threadCpuSeconds() - cpuStart) / wall;
}

/** Paints the whole editor once, as its window does when it first appears (headless: into an image). */
void paintOnce (PluginEditor& editor, bool inWindow)
{
    if (inWindow)
    {
        if (! editor.isOnDesktop())
            putInWindow (editor);
        editor.repaint();
        if (auto* peer = editor.getPeer())
            peer->performAnyPendingRepaintsNow();
        return;
    }
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, editor.getWidth()), juce::jmax (1, editor.getHeight()), true);
    juce::Graphics g (picture);
    editor.paintEntireComponent (g, true);
}

void setPlain (PluginProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.getParameters().getParameter (id, 1))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The message thread's load while one cross-modulation LFO scope animates: the extended layout shows the LFO
    of "Osc1Freq", which a held note drives at 2 Hz. */
void measureScopeLoad (PluginProcessor& processor, HostAudioThread& audio, bool inWindow, int milliseconds)
{
    configure (processor, true, 0.5);
    setPlain (processor, "Osc1FreqXlfoAmnt", 0.8f);
    setPlain (processor, "Osc1FreqXlfoRate", 0.3f);
    auto editor = openEditor (processor, inWindow);
    paintOnce (*editor, inWindow);
    audio.noteHeld = true;
    runMessageLoop (500);
    std::printf ("message thread while one LFO scope animates: %.2f %% of a core%s\n", messageThreadLoad (milliseconds),
                 inWindow ? " (in a window)" : " (headless: timers only, nothing is painted)");
    audio.noteHeld = false;
    runMessageLoop (300);
    setPlain (processor, "Osc1FreqXlfoAmnt", 0.0f);
    configure (processor, false, 0.5);
}

int measure (PluginProcessor& processor, bool inWindow, int batches, bool firstOpeningOnly)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::time_point since) { return std::chrono::duration<double, std::milli> (Clock::now() - since).count(); };
    constexpr int loadMilliseconds = 5000;
    configure (processor, false, 0.5);
    HostAudioThread audio (processor);
    runMessageLoop (500);

    if (! firstOpeningOnly)
        std::printf ("idle instance that never had an editor: %.2f %% of a core on the message thread\n",
                     messageThreadLoad (loadMilliseconds));

    // The first opening reads the archive's index; images are decoded when they are first drawn.
    {
        // Wall time and the message thread's own processor time: on a busy machine the first grows, not the second.
        const auto memoryBefore = residentMegabytes();
        const auto cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        auto first = openEditor (processor, false);
        const auto opened = ms (start);
        const auto cpuOpened = 1000.0 * (threadCpuSeconds() - cpuStart);
        const auto paintStart = Clock::now();
        paintOnce (*first, inWindow);
        const auto painted = ms (paintStart);
        const auto cpuTogether = 1000.0 * (threadCpuSeconds() - cpuStart);
        std::printf ("first opening: %.1f ms, first complete paint %.1f ms (together %.1f ms; processor time %.1f + %.1f ms), %.1f MB\n",
                     opened, painted, opened + painted, cpuOpened, cpuTogether - cpuOpened, residentMegabytes() - memoryBefore);
    }

    if (firstOpeningOnly)
        return 0;

    double fastest = 1.0e9, total = 0.0, totalPaint = 0.0;
    constexpr int openings = 10;
    for (int i = 0; i < openings; ++i)
    {
        const auto start = Clock::now();
        auto editor = openEditor (processor, false);
        const auto opened = ms (start);
        const auto paintStart = Clock::now();
        paintOnce (*editor, false);
        totalPaint += ms (paintStart);
        fastest = std::min (fastest, opened);
        total += opened;
    }
    std::printf ("open at scale 0.5: mean %.1f ms, fastest %.1f ms over %d openings; first paint mean %.1f ms\n", total / openings,
                 fastest, openings, totalPaint / openings);

    runMessageLoop (500);
    std::printf ("idle message thread without an editor (after editors closed): %.2f %% of a core\n", messageThreadLoad (loadMilliseconds));

    const auto before = residentMegabytes();
    {
        auto editor = openEditor (processor, inWindow);
        paintOnce (*editor, inWindow);
        runMessageLoop (500);
        std::printf ("memory of an open editor: %.1f MB\n", residentMegabytes() - before);

        std::printf ("idle message thread with the editor open: %.2f %% of a core%s\n", messageThreadLoad (loadMilliseconds),
                     inWindow ? " (in a window)" : "");
    }

    measureScopeLoad (processor, audio, inWindow, loadMilliseconds);

    // Growth that goes on from one batch to the next would be a leak; a first batch may still fill caches.
    for (int batch = 1; batch <= batches; ++batch)
    {
        const auto start = residentMegabytes();
        for (int i = 0; i < 50; ++i)
        {
            auto editor = openEditor (processor, inWindow);
            editor->setSize (800 + 10 * i, 400);
            paintOnce (*editor, inWindow);
        }
        runMessageLoop (200);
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
    // "--first-opening": only the first opening is measured (to profile it).
    const bool firstOpeningOnly = args.contains ("--first-opening");
    args.removeString ("--window");
    args.removeString ("--measure");
    args.removeString ("--first-opening");

    // "--batches N": how many batches of 50 open/close cycles the measurement runs (3 by default).
    int batches = 3;
    if (const auto index = args.indexOf ("--batches"); index >= 0 && index + 1 < args.size())
    {
        batches = juce::jmax (1, args[index + 1].getIntValue());
        args.removeRange (index, 2);
    }

    if (args.size() != 2)
    {
        std::cerr << "usage: osmira-editor-snapshot [--measure [--window] [--batches N] [--first-opening]] <data.cpt5> <output folder>\n";
        return 2;
    }

    const auto archive = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const osmira::snapshots::PrivateDataHome home (archive, "osmira-snapshot");

    if (! home.isReady())
    {
        std::cerr << "osmira-editor-snapshot: " << home.getProblem() << "\n";
        return 1;
    }

    if (inWindow)
        osmira::testing::prepareVirtualDisplay();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<PluginProcessor>();
        const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        result = measuring ? measure (*processor, inWindow, batches, firstOpeningOnly) : writeSnapshots (*processor, output);

        if (! measuring && result == 0)
        {
            fillLibrary (*processor, archive.getParentDirectory().getChildFile ("Patches"));
            result = writeBrowserSnapshots (*processor, output);
        }
        if (! measuring && result == 0)
            result = writeLayerBrowserSnapshots (*processor, output);

        // What a player would be told in the editor: a missing archive or damaged images.
        if (const auto report = GuiResources::takeProblemReport())
            std::cerr << "osmira-editor-snapshot: " << home.nameGivenArchive (report->message) << "\n";
    }
    return result;
}
