// Renders the editor's toolkit look to PNG at scale 0.5 and 1.0, to look at as a player would:
//   settings-dialog-<device type>-<scale>.png   the standalone settings dialog with no device open and with
//                                               each audio device type the machine offers (ALSA, JACK, ...),
//                                               and -rows-<scale>.png scrolled down to its option rows;
//   editor-alert-<scale>.png                    an alert of the editor over the front panel;
//   editor-notice-<scale>.png                   the notice that no audio output is open;
//   alert-<kind>-<scale>.png                    each kind of alert the editor shows: an error, a question,
//                                               the layer browser's and the patch browser's rename prompts
//                                               with a name typed, a background job's progress;
//   settings-manual-alert-<scale>.png           the settings dialog saying that no web browser took the manual;
//   learn-overlay-<scale>.png                   MIDI learn with one control the learn target;
//   effect-slots-<slots>-<scale>.png            the extension panel with each pair of effects;
//   layer-browser-rows-<scale>.png              the layer browser's rows over the factory patches;
//   layers-panel-<scale>.png                    the layers section in Stack mode with EDIT on;
//   layer-plates-<n>-<scale>.png                the layers section with the factory patches of the widest
//                                               names loaded in both layers (1 to 3) and a name of 128
//                                               characters (4), with its notice over the editor
//                                               (notice-cut-name-<scale>.png);
//   alert-file-not-shown-<scale>.png            the patch browser saying that no file manager showed a file;
//   widgets-layer-<a|b>-<scale>.png             one widget of each kind in both layers' looks.
// Usage: osmira-look-pictures <data.cpt5> <output folder>. Runs without a display. A JACK server the
// tool should list devices of is named by JACK_DEFAULT_SERVER (scripts/snapshot-look.sh starts one).

#include "HV_Shared_Lib/gui/AudioMidiSettingsWindow.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"
#include "HV_Shared_Lib/gui/UnopenedLinkAlert.h"
#include "SnapshotSupport.h"
#include "browser/LayerBrowser.h"
#include "WidgetSheet.h"
#include "editor/PluginEditor.h"
#include "lookandfeel/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <iostream>

namespace
{
using osmira::snapshots::configure;
using osmira::snapshots::writePicture;

const juce::String scaleName (double scale)
{
    return juce::String (scale, 1);
}

/** Makes the framework believe it runs as the standalone program, as the program does. */
struct ScopedStandaloneMode
{
    ScopedStandaloneMode() { juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; }; }
    ~ScopedStandaloneMode() { juce::JUCEApplicationBase::createInstance = previous; }
    juce::JUCEApplicationBase::CreateInstanceFunction previous = juce::JUCEApplicationBase::createInstance;
};

void pump (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** An editor at this scale and layout, laid out and settled. */
std::unique_ptr<PluginEditor> openEditor (PluginProcessor& processor, bool extended, double scale)
{
    configure (processor, extended, scale);
    std::unique_ptr<PluginEditor> editor (dynamic_cast<PluginEditor*> (processor.createEditorIfNeeded()));
    pump();
    return editor;
}

bool writeEditor (PluginEditor& editor, const juce::File& file, juce::Rectangle<int> designArea = {})
{
    const auto scale = (float) editor.getWidth() / (float) osmira::panels::PluginPanel::designWidth;
    const auto area = designArea.isEmpty() ? editor.getLocalBounds()
                                           : designArea.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    return writePicture (editor.createComponentSnapshot (area, true, 1.0f), file);
}

/** The standalone settings dialog on a device manager with the framework's device types. */
int writeSettingsDialogPictures (PluginProcessor& processor, const juce::File& folder)
{
    const ScopedStandaloneMode standalone;
    juce::AudioDeviceManager devices;
    devices.initialise (0, 2, nullptr, false);

    juce::StringArray types { "none" };
    for (auto* type : devices.getAvailableDeviceTypes())
        types.add (type->getTypeName());

    for (const auto& typeName : types)
    {
        if (typeName == "none")
            devices.closeAudioDevice();
        else
            devices.setCurrentAudioDeviceType (typeName, true);
        pump();

        auto settings = std::make_shared<juce::ValueTree> (processor.getUserSettings().getTree());
        halvane::gui::PluginSettingsDialogue dialogue (settings, osmira::components::PluginFrame::createSettingsList(), &processor);
        juce::Value mute;
        dialogue.settingsWindow.addDeviceSection (std::make_unique<halvane::gui::AudioMidiSettingsWindow> (devices, mute, false, 0, 2));
        dialogue.setSize (600, 700);
        pump();

        const auto name = typeName.toLowerCase().removeCharacters (" ");
        for (const double scale : { 0.5, 1.0 })
        {
            dialogue.viewport.setViewPosition (0, 0);
            if (! writePicture (dialogue.createComponentSnapshot (dialogue.getLocalBounds(), true, (float) scale),
                                folder.getChildFile ("settings-dialog-" + name + "-" + scaleName (scale) + ".png")))
                return 1;
            dialogue.viewport.setViewPosition (0, dialogue.settingsWindow.getHeight());
            if (! writePicture (dialogue.createComponentSnapshot (dialogue.getLocalBounds(), true, (float) scale),
                                folder.getChildFile ("settings-dialog-" + name + "-rows-" + scaleName (scale) + ".png")))
                return 1;
        }
    }
    return 0;
}

/** Each kind of alert the editor shows, over the editor at this scale. */
int writeAlertPictures (PluginProcessor& processor, const juce::File& folder)
{
    for (const double scale : { 0.5, 1.0 })
    {
        const auto write = [&] (const juce::String& kind, const std::function<halvane::gui::AlertComponentBase*(PluginEditor&)>& show)
        {
            auto editor = openEditor (processor, false, scale);
            show (*editor);
            pump (150); // a job's progress reaches its bar on the alert's poll
            return writeEditor (*editor, folder.getChildFile ("alert-" + kind + "-" + scaleName (scale) + ".png"));
        };

        const auto ok = write ("error", [] (PluginEditor& editor) -> halvane::gui::AlertComponentBase* {
            return editor.getPanel().getAlertManager().showAlertWithButtons (
                "ERROR", "The patch could not be written: the folder is read-only.\n/home/player/Documents/Halvane/Osmira/User Patches", {}, { "Close" });
        }) && write ("question", [] (PluginEditor& editor) -> halvane::gui::AlertComponentBase* {
            return editor.getPanel().getAlertManager().showAlertWithButtons (
                "WARNING", "This action will overwrite the currently selected patch. Do you want to continue?", {}, { "OK", "OK & Hide", "Cancel" });
        }) && write ("rename-layer", [] (PluginEditor& editor) -> halvane::gui::AlertComponentBase* {
            auto& layers = editor.getPanel().getMainPanel().layers;
            layers.layerBrowser.bringUpToDate();
            auto* prompt = layers.layerBrowserView->getAlertManager().showAlertWithTextbox ("RENAME PATCH", "Enter a new name", {}, { "Confirm", "Cancel" });
            prompt->textEditor->setText ("Warm Pad");
            return prompt;
        }) && write ("rename-collection", [] (PluginEditor& editor) -> halvane::gui::AlertComponentBase* {
            auto* prompt = editor.getPanel().getPatchBrowser().getAlertManager().showAlertWithTextbox ("RENAME COLLECTION", "Enter a new name", {}, { "Confirm", "Cancel" });
            prompt->textEditor->setText ("Evening Set");
            return prompt;
        }) && write ("file-not-shown", [] (PluginEditor& editor) -> halvane::gui::AlertComponentBase* {
            return halvane::gui::UnopenedLinkAlert::show (editor.getPanel().getPatchBrowser().getAlertManager(), "ERROR",
                                                          halvane::ptb::PatchBrowserTexts::patchFileNotShown,
                                                          "/home/player/Documents/Halvane/Osmira/User Patches/Evening Sets/Strings and Pads/Cello & Violins Split (Evening).xml");
        }) && write ("progress", [] (PluginEditor& editor) -> halvane::gui::AlertComponentBase* {
            return editor.getPanel().getAlertManager().showAlertWithThread (
                "RESCANNING LIBRARY",
                [] (halvane::gui::AlertWithThread* job)
                {
                    job->setProgress (0.42);
                    while (! job->shouldExit())
                        juce::Thread::sleep (5);
                },
                {});
        });

        if (! ok)
            return 1;
    }
    return 0;
}

/** The settings dialog saying that the manual could not be opened. */
int writeManualAlertPictures (PluginProcessor& processor, const juce::File& folder)
{
    auto settings = std::make_shared<juce::ValueTree> (processor.getUserSettings().getTree());
    halvane::gui::PluginSettingsDialogue dialogue (settings, osmira::components::PluginFrame::createSettingsList(), &processor);
    dialogue.setSize (600, 700);
    dialogue.linkOpener.launcher = [] (const juce::String&, const std::function<bool()>&) { return false; };
    dialogue.manualButton.triggerClick();
    for (int i = 0; i < 100 && dialogue.alerts.getNumAlerts() == 0; ++i)
        pump (20);

    for (const double scale : { 0.5, 1.0 })
        if (! writePicture (dialogue.createComponentSnapshot (dialogue.getLocalBounds(), true, (float) scale),
                            folder.getChildFile ("settings-manual-alert-" + scaleName (scale) + ".png")))
            return 1;
    return 0;
}

/** Alerts, the learn overlay, the effect slots and the layers section in the editor. */
int writeEditorPictures (PluginProcessor& processor, const juce::File& folder)
{
    auto& parameters = processor.getParameters();
    const auto setPlain = [&parameters] (const juce::String& id, float value)
    {
        auto* parameter = parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    for (const double scale : { 0.5, 1.0 })
    {
        // An alert with two buttons, as the footer asks before clearing the controller map.
        {
            auto editor = openEditor (processor, false, scale);
            editor->getPanel().getAlertManager().showAlertWithButtons (
                "WARNING", "All MIDI CC mappings will be removed. Do you want to continue?\nPress No to keep them.", {}, { "Yes", "No" });
            pump();
            if (! writeEditor (*editor, folder.getChildFile ("editor-alert-" + scaleName (scale) + ".png")))
                return 1;
        }
        {
            auto editor = openEditor (processor, false, scale);
            editor->getPanel().showAlert ("WARNING", osmira::panels::PluginPanel::noAudioOutputMessage);
            pump();
            if (! writeEditor (*editor, folder.getChildFile ("editor-notice-" + scaleName (scale) + ".png")))
                return 1;
        }

        // Learn mode with the cutoff knob the target and the resonance mapped to controller 74.
        {
            auto& manager = processor.getMidiCCManager();
            manager.setLearnEnabled (true);
            manager.setLearnParameter ("L1FilterResonance");
            manager.learnController (74);
            manager.setLearnParameter ("L1FilterCutoff");
            auto editor = openEditor (processor, false, scale);
            pump();
            const auto written = writeEditor (*editor, folder.getChildFile ("learn-overlay-" + scaleName (scale) + ".png"));
            manager.setLearnEnabled (false);
            manager.clearMappings();
            if (! written)
                return 1;
        }

        // The extension panel with each pair of effects, Compressor last (its ratio field).
        for (const auto& [type1, type2] : { std::pair { 1, 2 }, std::pair { 3, 4 }, std::pair { 5, 6 } })
        {
            setPlain ("FxSlot2", 0.0f);
            setPlain ("FxSlot1", (float) type1);
            setPlain ("FxSlot2", (float) type2);
            auto editor = openEditor (processor, true, scale);
            const auto name = "effect-slots-" + juce::String (type1) + juce::String (type2) + "-" + scaleName (scale) + ".png";
            if (! writeEditor (*editor, folder.getChildFile (name), { 0, 73, 2600, 283 }))
                return 1;
        }

        // The layers section in Stack mode with EDIT on.
        {
            setPlain ("LayerMode", 3.0f);
            parameters.getOffsetEditManager().toggleOffsetEdit();
            auto editor = openEditor (processor, false, scale);
            const auto written = writeEditor (*editor, folder.getChildFile ("layers-panel-" + scaleName (scale) + ".png"),
                                              { osmira::panels::LayersPanel::panelX, 73 + osmira::panels::LayersPanel::panelY,
                                                osmira::panels::LayersPanel::panelWidth, osmira::panels::LayersPanel::panelHeight });
            parameters.getOffsetEditManager().toggleOffsetEdit();
            setPlain ("LayerMode", 0.0f);
            if (! written)
                return 1;
        }
    }
    return 0;
}

/** The layer browser's rows over the factory patches, one of them loaded. */
int writeLayerRowPictures (PluginProcessor& processor, const juce::File& folder, const juce::File& factoryPatches)
{
    auto& manager = processor.getPatchManager();
    manager.getFolders().factory.createDirectory();
    if (factoryPatches.isDirectory())
        factoryPatches.copyDirectoryTo (manager.getFolders().factory);
    manager.rescanLibrary();

    for (const auto& entry : manager.getLibrary()->getLibrary())
        if (const auto path = entry["path"].toString(); path.isNotEmpty() && ! path.endsWith ("Init.xml") && manager.loadPatchFile (path))
            break;
    pump();

    for (const double scale : { 0.5, 1.0 })
    {
        auto editor = openEditor (processor, false, scale);
        auto& layers = editor->getPanel().getMainPanel().layers;
        layers.layerBrowser.bringUpToDate();
        pump();
        auto* browser = layers.layerBrowserView.get();
        if (browser == nullptr)
            return 1;
        const auto area = editor->getLocalArea (browser, browser->getLocalBounds());
        if (! writePicture (editor->createComponentSnapshot (area, true, 1.0f),
                            folder.getChildFile ("layer-browser-rows-" + scaleName (scale) + ".png")))
            return 1;
        layers.layerBrowser.show (false);
    }
    return 0;
}

/** The layers section with the widest factory names in both layers, then a name cut to 128
    characters and the notice its load gives. */
int writeLayerPlatePictures (PluginProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getPatchManager();
    const auto font = osmira::lookandfeel::makeLegendFont();
    std::vector<std::pair<float, juce::String>> widest;
    for (const auto& entry : manager.getLibrary()->getLibrary())
        if (manager.isFactoryFile (juce::File (entry["path"].toString())))
            widest.push_back ({ font.getStringWidthFloat (entry["name"].toString()), entry["path"].toString() });
    std::sort (widest.begin(), widest.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    if (widest.size() < 3)
        return 1;

    const auto longFile = folder.getChildFile ("Long Name.xml");
    if (auto xml = juce::parseXML (juce::File (widest.front().second)))
    {
        xml->getChildByName ("metadata")->setAttribute ("name", juce::String::repeatedString ("Evening Strings Over Distant Hills ", 6).trim());
        if (! xml->writeTo (longFile))
            return 1;
    }

    const juce::Rectangle<int> section { osmira::panels::LayersPanel::panelX, 73 + osmira::panels::LayersPanel::panelY,
                                         osmira::panels::LayersPanel::panelWidth, 190 };
    // Stacked, so both plates are drawn at full strength.
    auto* layerMode = processor.getParameters().getParameter ("LayerMode");
    const auto stack = [layerMode] { layerMode->setValueNotifyingHost (layerMode->convertTo0to1 (2.0f)); };

    for (int i = 0; i < 4; ++i)
    {
        // Layer A from one patch, layer B from another, as the layer browser loads them.
        const auto pathA = i < 3 ? widest[(size_t) i].second : longFile.getFullPathName();
        const auto pathB = i < 3 ? widest[(size_t) (i + 1) % 3].second : longFile.getFullPathName();
        manager.loadLayerFromFile (pathA, 1, 1);
        manager.loadLayerFromFile (pathB, 1, 2);
        stack();
        pump();

        for (const double scale : { 0.5, 1.0 })
        {
            auto editor = openEditor (processor, false, scale);
            if (! writeEditor (*editor, folder.getChildFile ("layer-plates-" + juce::String (i + 1) + "-" + scaleName (scale) + ".png"), section))
                return 1;
        }
    }

    // The notice of the whole patch's load, whose name was cut.
    processor.getUserNotices().takePending();
    manager.loadPatchFile (longFile.getFullPathName());
    pump();
    const auto notices = processor.getUserNotices().takePending();
    longFile.deleteFile();
    if (notices.empty())
        return 1;

    for (const double scale : { 0.5, 1.0 })
    {
        auto editor = openEditor (processor, false, scale);
        editor->getPanel().showAlert (notices.front().title, notices.front().message);
        pump();
        if (! writeEditor (*editor, folder.getChildFile ("notice-cut-name-" + scaleName (scale) + ".png")))
            return 1;
    }
    return 0;
}

/** One widget of each kind in both layers' looks. */
int writeWidgetSheet (PluginProcessor& processor, const juce::File& folder)
{
    auto& parameters = processor.getParameters();
    osmira::testing::Sheet sheet (parameters);
    sheet.lockTree.setProperty ("lock", 1, nullptr);
    auto* layer = parameters.getParameter ("SelectedLayer");

    for (const auto layerNumber : { 1, 2 })
    {
        layer->setValueNotifyingHost (layer->convertTo0to1 ((float) layerNumber));
        pump();
        for (const double scale : { 0.5, 1.0 })
            if (! writePicture (sheet.createComponentSnapshot (sheet.getLocalBounds(), true, (float) scale),
                                folder.getChildFile (juce::String ("widgets-layer-") + (layerNumber == 1 ? "a" : "b") + "-"
                                                     + scaleName (scale) + ".png")))
                return 1;
    }
    layer->setValueNotifyingHost (layer->convertTo0to1 (1.0f));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: osmira-look-pictures <data.cpt5> <output folder>\n";
        return 2;
    }

    const auto archive = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const osmira::snapshots::PrivateDataHome home (archive, "osmira-look");

    if (! home.isReady())
    {
        std::cerr << "osmira-look-pictures: " << home.getProblem() << "\n";
        return 1;
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        // The product line of the dialog names the program as the standalone program's does.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<PluginProcessor>();
        osmira::lookandfeel::registerEmbeddedFonts();
        const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        output.createDirectory();

        for (const auto& step : std::initializer_list<std::function<int()>> {
                 [&] { return writeSettingsDialogPictures (*processor, output); },
                 [&] { return writeEditorPictures (*processor, output); },
                 [&] { return writeAlertPictures (*processor, output); },
                 [&] { return writeManualAlertPictures (*processor, output); },
                 [&] { return writeLayerRowPictures (*processor, output, archive.getParentDirectory().getChildFile ("Patches")); },
                 [&] { return writeLayerPlatePictures (*processor, output); },
                 [&] { return writeWidgetSheet (*processor, output); } })
            if (result == 0)
                result = step();
    }
    return result;
}
