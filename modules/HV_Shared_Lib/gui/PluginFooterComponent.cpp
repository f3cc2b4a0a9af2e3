/*
 * Builds a control strip with tuning and tempo knobs, undo and redo, and a group of buttons for
 * MIDI controller mappings. The constructor sets up the first part and setMidiCCManager the
 * second. Learn mode travels in a circle: the CC button sets it on the manager, the mapping tree's
 * "learn" property reports it back, and showLearnMode updates the buttons without notifying.
 * Saving and clearing go through alerts, and the layout derives nearly every size from the strip's
 * height.
 */
#include "HV_Shared_Lib/gui/PluginFooterComponent.h"

#include "HV_Shared_Lib/gui/Palette.h"
#include "HV_Shared_Lib/gui/SvgDrawable.h"
#include "HV_Shared_Lib/gui/SvgIcons.h"

namespace halvane::gui
{
namespace
{
// The result alerts have a single Close button, so there is no choice to act on.
void noReaction (AlertWithButtons*, juce::TextButton*) {}
} // namespace

PluginFooterComponent::PluginFooterComponent (juce::AudioProcessorValueTreeState& parameterState)
    : tuningButton (getSvgIcon ("fork_waves_svg"), Palette::headerText,
                    getSvgIcon ("fork_svg"), Palette::headerText),
      undoButton (getSvgIcon ("undo_svg"), Palette::white, Palette::headerText, Palette::headerText),
      redoButton (getSvgIcon ("redo_svg"), Palette::white, Palette::headerText, Palette::headerText),
      state (parameterState)
{
    setLookAndFeel (&footerLookAndFeel);
    // the low strip's icons keep most of their buttons' height, so they read at half size
    for (auto* button : { &tuningButton, &undoButton, &redoButton })
        button->setIconMargin (0.1f);

    for (auto* knob : { &tuningSlider, &tempoSlider })
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*knob);
    }
    tuningSlider.setTooltip ("Tuning");

    // Only the standalone program owns its tempo; in a host the knob just shows the host's.
    if (! juce::JUCEApplicationBase::isStandaloneApp())
    {
        tempoSlider.setInterceptsMouseClicks (false, false);
        tempoSlider.setEnabled (false);
    }
    tempoSlider.setTooltip ("Tempo");

    // If the icon can't be read, the path stays empty and the strip is drawn without it.
    if (const auto metronome = getSvgIcon ("metronome_svg"); auto icon = SvgDrawable::create (metronome.data, metronome.size))
    {
        tempoIcon.setPath (icon->getOutlineAsPath());
        tempoIcon.setFill (Palette::headerText);
        tempoIcon.setStrokeFill (Palette::headerText);
    }

    addAndMakeVisible (tuningButton);
    // The button takes the clicks itself and its child components take none.
    tuningButton.setInterceptsMouseClicks (true, false);
    tuningButton.setClickingTogglesState (true);
    // The toggle flips before onClick runs, so the state passed on is the new one.
    tuningButton.onClick = [this] { tuningButtonToggled (tuningButton.getToggleState()); };

    // Without an undo manager the two buttons are never added, though layOutLeftGroup still
    // reserves their space. The lambdas keep the raw pointer, so the undo manager has to outlive
    // the buttons.
    if (auto* undoManager = state.undoManager)
    {
        undoButton.setTooltip ("Undo");
        addAndMakeVisible (undoButton);
        undoButton.onClick = [undoManager] { undoManager->undo(); };
        redoButton.setTooltip ("Redo");
        addAndMakeVisible (redoButton);
        redoButton.onClick = [undoManager] { undoManager->redo(); };
    }

    askForSaveFile = [this] (std::function<void (const juce::File&)> done)
    {
        // launchAsync returns while the dialog is still open, so the chooser lives in a member; a
        // local one would be destroyed at once. A cancelled dialog hands over an empty file, which
        // the receiver has to check. A manager must be set by now, as saveLiveMap makes sure.
        saveChooser = std::make_unique<juce::FileChooser> ("Save CC Mapping", midiCCManager->getMidiMapFolder(),
                                                           CCLayoutPopupMenu::controllerMapPattern, true);
        saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [done] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
    };
}

PluginFooterComponent::~PluginFooterComponent()
{
    // The manager has to be alive still when the footer is destroyed, unless it was replaced
    // through setMidiCCManager before.
    if (midiCCManager != nullptr)
        midiCCManager->getMappingTree().removeListener (this);
    // The look-and-feel is a member and dies before the component base, which must not keep
    // pointing to it.
    setLookAndFeel (nullptr);
}

void PluginFooterComponent::setMidiCCManager (MidiCCManager* manager, AlertManager* alerts)
{
    // Without this the previous manager's learn changes would go on switching the buttons.
    if (midiCCManager != nullptr)
        midiCCManager->getMappingTree().removeListener (this);

    midiCCManager = manager;
    alertManager = alerts;
    if (manager == nullptr)
        return;

    // The menu is built on one manager's layouts, so each new manager gets a new menu.
    ccLayoutMenu = std::make_unique<CCLayoutPopupMenu> (manager, alerts, manager->getCCLayouts());

    ccAssignButton.onClick = [this] { midiCCManager->setLearnEnabled (ccAssignButton.getToggleState()); };
    ccClearButton.onClick = [this]
    {
        if (alertManager == nullptr)
            return;
        alertManager->showAlertWithButtons ("Clear MIDI CC Mappings", clearWarningText,
                                            [this] (AlertWithButtons*, juce::TextButton* pressed)
                                            {
                                                // The answer is recognised by the button's text, so
                                                // this string and the one in the button list must
                                                // stay the same. A null button counts as no.
                                                if (pressed != nullptr && pressed->getButtonText() == "Yes")
                                                    midiCCManager->clearMappings();
                                            },
                                            { "Yes", "No" });
    };
    manager->getMappingTree().addListener (this);

    ccAssignButton.setButtonText ("CC");
    ccAssignButton.setClickingTogglesState (true);
    ccAssignButton.setTooltip ("Assign CC");
    addAndMakeVisible (ccAssignButton);

    ccClearButton.setButtonText ("Clear");
    ccClearButton.setTooltip ("Clear CC");
    ccLoadButton.setButtonText ("Load");
    ccLoadButton.setTooltip ("Load CC");
    ccSaveButton.setButtonText ("Save");
    ccSaveButton.setTooltip ("Save CC");
    // Added hidden; showLearnMode decides when they appear.
    for (auto* button : { &ccClearButton, &ccLoadButton, &ccSaveButton })
        addChildComponent (*button);

    ccSaveButton.onClick = [this] { saveLiveMap(); };
    ccLoadButton.onClick = [this] { openLayoutMenu(); };

    // No property change arrives for a learn mode that is already on, so the state is read once
    // here.
    showLearnMode (manager->isLearning() || (bool) manager->getMappingTree()["learn"]);
}

void PluginFooterComponent::showLearnMode (bool learning)
{
    // A notification would run onClick and send the state back to the manager.
    ccAssignButton.setToggleState (learning, juce::dontSendNotification);
    for (auto* button : { &ccClearButton, &ccLoadButton, &ccSaveButton })
        button->setVisible (learning);

    // Null until the footer has been added to a parent.
    if (auto* parent = getParentComponent())
        parent->repaint();
}

// A ValueTree listener also hears changes in child trees, so `tree` need not be the mapping tree
// itself; just the property name is compared.
void PluginFooterComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == juce::Identifier ("learn"))
        showLearnMode ((bool) tree[property]);
}

// An empty error means success. Without an alert manager the outcome is not reported.
void PluginFooterComponent::showResult (const juce::String& error, const juce::String& successText)
{
    if (alertManager == nullptr)
        return;
    if (error.isNotEmpty())
        alertManager->showAlertWithButtons ("Error", error, noReaction, { "Close" });
    else
        alertManager->showAlertWithButtons ("Success", successText, noReaction, { "Close" });
}

// Makes sure the map folder exists, asks for a file and reports the outcome of the save. Each
// early return leaves the mapping unsaved.
void PluginFooterComponent::saveLiveMap()
{
    if (midiCCManager == nullptr)
        return;

    const auto folder = midiCCManager->getMidiMapFolder();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
    {
        // An empty path can't be created, so it gets its own message. Otherwise createDirectory
        // also makes missing parent folders.
        const auto created = folder.getFullPathName().isEmpty() ? juce::Result::fail ("The controller-map folder is unknown.")
                                                                 : folder.createDirectory();
        if (created.failed())
        {
            showResult (created.getErrorMessage(), {});
            return;
        }
    }

    if (askForSaveFile == nullptr)
        return;

    askForSaveFile ([this] (const juce::File& file)
                    {
                        // The answer may come long after the question, so the manager is checked
                        // again; an empty path means the user cancelled.
                        if (file.getFullPathName().isEmpty() || midiCCManager == nullptr)
                            return;
                        const auto result = midiCCManager->saveMappingAs (file);
                        showResult (result.failed() ? result.getErrorMessage() : juce::String(), "Mapping file saved.");
                    });
}

void PluginFooterComponent::openLayoutMenu()
{
    if (ccLayoutMenu == nullptr)
        return;

    // The menu is anchored to Load and Save together. In a narrow footer the row can run out of
    // room and leave a button with no width, and the other one alone is then used.
    auto area = ccLoadButton.getBounds().getUnion (ccSaveButton.getBounds());
    if (ccLoadButton.getBounds().isEmpty())
        area = ccSaveButton.getBounds();
    else if (ccSaveButton.getBounds().isEmpty())
        area = ccLoadButton.getBounds();

    // The editor lives on the message thread: no need for the processor's callback lock.
    ccLayoutMenu->show (state.processor.getActiveEditor(), localAreaToGlobal (area), &getLookAndFeel());
}

void PluginFooterComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff333335));
    {
        juce::ColourGradient gradient (juce::Colour (0xff454546), 2.0f, 5.0f, juce::Colour (0xff333334), 2.0f,
                                       (float) h - 5.0f, false);
        // The two default stops are replaced so that the darker colour is reached at 80 percent.
        // With a height of 45 the gradient runs from y 5 to 40 and is fully dark from y 33.
        gradient.clearColours();
        gradient.addColour (0.0, juce::Colour (0xff454546));
        gradient.addColour (0.8, juce::Colour (0xff333334));
        g.setGradientFill (gradient);
    }
    g.fillRect (1, 4, juce::jmax (0, w - 2), juce::jmax (0, h - 8));

    // The icon is painted here and is no component of its own, so it has to disappear when the
    // knob is hidden or moved to another parent.
    if (tempoSlider.getParentComponent() == this && tempoSlider.isVisible())
        tempoIcon.drawWithin (g, tempoIconBounds, juce::RectanglePlacement::centred, 1.0f);
}

// Takes the horizontal extent from the slice and the vertical one from the arguments. A strip 8
// high would give the tuning button a height of -2, which becomes 0.
void PluginFooterComponent::placeAtHeight (juce::Component& component, juce::Rectangle<int> slice, int y, int height)
{
    component.setBounds (slice.getX(), y, slice.getWidth(), juce::jmax (0, height));
}

// Cuts slices off both ends and returns what is left of the right part for the CC buttons. At 1000
// by 24 the tuning button starts at x 12, its knob at 36, the icon at 96 and the tempo knob at
// 120. The right part begins as 700 to 1000 and loses a margin of 24, then 24 each for redo and
// undo, which leaves 700 to 928.
juce::Rectangle<int> PluginFooterComponent::layOutLeftGroup()
{
    const auto w = getWidth(), h = getHeight();
    juce::Rectangle<int> area (0, 0, w, h);

    area.removeFromLeft (juce::roundToInt (h * 0.5));
    placeAtHeight (tuningButton, area.removeFromLeft (h), 5, h - 10);
    placeAtHeight (tuningSlider, area.removeFromLeft (2 * h), 2, h - 4);
    area.removeFromLeft (h / 2);
    const auto iconSlice = area.removeFromLeft (h);
    tempoIconBounds = juce::Rectangle<int> (iconSlice.getX(), 8, iconSlice.getWidth(), juce::jmax (0, h - 16)).toFloat();
    placeAtHeight (tempoSlider, area.removeFromLeft (2 * h), 2, h - 4);

    auto right = area.removeFromRight (juce::roundToInt (w * 0.3));
    right.removeFromRight (h);
    placeAtHeight (redoButton, right.removeFromRight (h), 9, h - 12);
    placeAtHeight (undoButton, right.removeFromRight (h), 6, h - 12);
    return right;
}

void PluginFooterComponent::resized()
{
    auto right = layOutLeftGroup();
    // Fills from the right, so CC is outermost and Save innermost. At 1000 by 24 each is 48 wide
    // and they take 736 to 928. Hidden buttons get bounds too, so showLearnMode can show them
    // without a new layout.
    for (auto* button : { &ccAssignButton, &ccClearButton, &ccLoadButton, &ccSaveButton })
        button->setBounds (right.removeFromRight (2 * getHeight()));
}
} // namespace halvane::gui
