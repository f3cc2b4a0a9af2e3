// Renders the cross-modulation section with live data to PNG: the processor plays a held note on a
// thread of its own while the section's scope and envelope editor read the engine on their timers,
// as in a running host. Writes xmod-live-a.png, xmod-live-b.png (layer B), xlfo-selector.png (the scope
// under the mouse) and editor-extended-live.png.
// Runs without a display.

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "editor/PluginEditor.h"
#include "components/XlfoScope.h"
#include "panels/XmodPanel.h"
#include "processor/PluginProcessor.h"
#include "SnapshotSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
// At 48 kHz a block of 256 samples lasts about 5.33 ms, which sets the pace of the audio thread.
constexpr int blockSize = 256;

// Takes the value in the parameter's own range and converts it to the 0 to 1 scale that
// setValueNotifyingHost expects. An id not found for the layer is skipped without a message.
void setPlain (osmira::Parameters& parameters, const juce::String& id, int layer, float value)
{
    if (auto* p = parameters.getParameter (id, layer))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Both layers get the same settings except Osc1FreqXlfoShp, which is 1 on layer 1 and 0 on layer
// 2.
void setUpModulation (osmira::Parameters& parameters, int layer)
{
    setPlain (parameters, "Osc1FreqXlfoAmnt", layer, 0.8f);
    setPlain (parameters, "Osc1FreqXlfoRate", layer, 0.3f);
    setPlain (parameters, "Osc1FreqXlfoShp", layer, layer == 1 ? 1.0f : 0.0f);
    setPlain (parameters, "Osc1FreqXadsrAmnt", layer, 0.6f);
    setPlain (parameters, "Osc1FreqXadsrAtt", layer, 0.62f);
    setPlain (parameters, "Osc1FreqXadsrAttCrv", layer, -0.4f);
    setPlain (parameters, "Osc1FreqXadsrDec", layer, 0.7f);
    setPlain (parameters, "Osc1FreqXadsrDecCrv", layer, 0.5f);
    setPlain (parameters, "Osc1FreqXadsrSus", layer, 0.55f);
    setPlain (parameters, "Osc1FreqXadsrRel", layer, 0.66f);
    setPlain (parameters, "Osc1FreqXadsrRelCrv", layer, 0.6f);
}

/** The scope as it shows while the mouse is over it: the waveform selector. */
class HoveredScope : public osmira::components::XlfoScope
{
public:
    using XlfoScope::XlfoScope;

protected:
    bool isPointerOver() const override { return true; }
};

bool writePng (const juce::Image& picture, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old picture would otherwise stay in
    // front of the new one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight() << ")\n";
    return true;
}

// Runs on the message thread while a second thread plays. The processor is prepared before that
// thread starts and released after it is joined, so the thread's processBlock calls stay between
// the two. Returns 0 when all pictures were written, otherwise 1.
int render (PluginProcessor& processor, const juce::File& folder)
{
    folder.createDirectory();
    auto& parameters = processor.getParameters();
    setUpModulation (parameters, 1);
    setUpModulation (parameters, 2);
    processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
        while (! stop.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            // The note-on goes into the first block only; no note-off follows, so the note stays
            // held.
            midi.clear();
            // Sleeping 5333 microseconds keeps the blocks near real-time pace instead of running
            // as fast as the processor can.
            std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate)));
        }
    });

    auto ok = true;
    {
        juce::Component parent;
        halvane::gui::AlertManager alerts (&parent);
        osmira::panels::XmodPanel panel (parameters, processor.getInstanceSettings(), processor.getPatchManager(), alerts,
                                         processor.getDawSyncHandler());
        panel.setSize (panel.getWidth(), panel.getHeight());
        for (const int layer : { 1, 2 })
        {
            auto* selected = parameters.getParameter ("SelectedLayer");
            selected->setValueNotifyingHost (selected->convertTo0to1 ((float) layer));
            // Timer callbacks need this thread to dispatch messages, so 1.2 seconds of looping
            // lets the panel follow the layer change and gather live data before the snapshot.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);
            // writePng stands before ok in the expression, so one failed picture does not stop the
            // next from being tried.
            ok = writePng (panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f),
                           folder.getChildFile (layer == 1 ? "xmod-live-a.png" : "xmod-live-b.png"))
                 && ok;
        }
        auto* selected = parameters.getParameter ("SelectedLayer");
        selected->setValueNotifyingHost (selected->convertTo0to1 (1.0f));

        // The selector over the scope's well, with waveform 1 selected and waveform 4 under the mouse.
        HoveredScope scope (parameters);
        scope.setSize (192, 192);
        // No message loop runs between here and the painting, so the scope is ticked by hand.
        scope.tick();
        scope.getWaveformButton (4).onHover (true);
        juce::Image picture (juce::Image::ARGB, 192, 192, true);
        {
            // The inner block ends the graphics context before the picture is encoded.
            juce::Graphics g (picture);
            g.fillAll (juce::Colour (0xff1a1a1a));
            scope.paintEntireComponent (g, true);
        }
        ok = writePng (picture, folder.getChildFile ("xlfo-selector.png")) && ok;
    }
    {
        // Both properties are in place before the editor is created, so its construction can
        // already see them.
        processor.getUserSettings().getTree().setProperty ("extendedMode", true, nullptr);
        processor.getUserSettings().getTree().setProperty ("scaleFactor", 1.0, nullptr);
        // The caller owns the editor; the block destroys it while the processor still exists.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);
        ok = writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), folder.getChildFile ("editor-extended-live.png"))
             && ok;
    }

    stop.store (true);
    // The thread holds references to stop and processor, and destroying a std::thread that is
    // still joinable terminates the program.
    audio.join();
    processor.releaseResources();
    return ok ? 0 : 1;
}
} // namespace

// Exits with 2 for a wrong argument count, 1 when the data home is not ready or a picture could
// not be written, and 0 otherwise.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: osmira-xmod-snapshot <data.cpt5> <output folder>\n";
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const auto archive = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const osmira::snapshots::PrivateDataHome home (archive, "osmira-xmod-snapshot");

    if (! home.isReady())
    {
        std::cerr << "osmira-xmod-snapshot: " << home.getProblem() << "\n";
        return 1;
    }

    int result = 0;
    {
        // Declared before the processor, so JUCE shuts down only after the processor is destroyed;
        // home, declared further out, outlives both.
        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<PluginProcessor>();
        result = render (*processor, juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    }
    return result;
}
