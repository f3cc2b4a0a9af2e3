/*
 * Keeps the header's buttons, the patch browser and two settings trees in step. Opening or closing
 * the browser goes through a property of the instance settings: a click writes it, and the tree
 * listener then shows or hides the browser and lights the buttons, so a change made elsewhere
 * takes the same path. Favourite marks come from the current patch's metadata. Hand over the
 * settings trees before the browser, because setPatchBrowser reads both once for the starting
 * visibility and text scale. The settings trees, the patch manager and the browser are borrowed,
 * not owned.
 */
#pragma once

#include "HV_Shared_Lib/gui/DrawableButton.h"
#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "HV_Shared_Lib/gui/HeaderComponent_LookAndFeel.h"
#include "HV_Shared_Lib/gui/Palette.h"
#include "HV_Shared_Lib/gui/SvgIcons.h"
#include "HV_Shared_Lib/ptb/PatchManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvane::gui
{
/** The editor's header: logo, patch display, and the way into the patch browser (Browse, Save with
    Ctrl for a quick save, favourite, previous and next patch), plus Settings.

    `PatchBrowser` is a component with the browser's save-page switch (`isSaveMenuVisible`,
    `showSaveMenu`, `hideSaveMenu`), `doQuickSave`, `loadInitPatch`, `setBrowserScale`,
    `findLibraryEntry` (by path), `setPatchFavState`, `selectPreviousPatch`, `selectNextPatch` and the
    callbacks `onCloseRequest`, `onInitPatchRequest` and `onSaveDialogRequest`. Message thread. */
template <typename PresetDisplay, typename PatchBrowser>
class PluginHeaderComponent : public juce::Component,
                              public juce::ValueTree::Listener,
                              public ptb::PatchManager::Listener
{
protected:
    juce::AudioProcessorValueTreeState& state;
    // Both settings pointers refer to the caller's own ValueTree objects, which must outlive the
    // header: the destructor takes its listener off through them.
    juce::ValueTree* instanceSettings = nullptr;
    juce::ValueTree* userSettings = nullptr;
    // Declared before the buttons and the display, so it is destroyed after them.
    HeaderComponent_LookAndFeel headerLookAndFeel;

public:
    static inline const juce::Identifier isBrowserVisibleId { "isBrowserVisible" };
    static inline const juce::Identifier ptbFontSizeId { "ptbFontSize" };

    /** `displayPatchManager` feeds the patch display (may be null). */
    explicit PluginHeaderComponent (juce::AudioProcessorValueTreeState& parameterState,
                                    ptb::PatchManager* displayPatchManager = nullptr)
        : state (parameterState),
          settingsButton (getSvgIcon ("settings_svg"), Palette::headerText,
                          Palette::headerText, Palette::white),
          browseButton (getSvgIcon ("browse_svg"), Palette::headerText, Palette::headerText,
                        Palette::white),
          saveButton (getSvgIcon ("save_svg"), Palette::headerText, Palette::headerText,
                      Palette::white),
          favouriteButton (getSvgIcon ("heart_filled_svg"), Palette::headerText,
                           getSvgIcon ("heart_outline_svg"), Palette::headerText),
          previousButton (getSvgIcon ("arrow_up_svg"), Palette::headerText,
                          Palette::headerText, Palette::white),
          nextButton (getSvgIcon ("arrow_down_svg"), Palette::headerText,
                      Palette::headerText, Palette::white),
          presetDisplay (std::make_unique<PresetDisplay> (&parameterState, displayPatchManager))
    {
        // Children without a look of their own inherit this one; the destructor clears it before
        // headerLookAndFeel goes away.
        setLookAndFeel (&headerLookAndFeel);
        // the narrow arrows keep most of their buttons' height, so they read at half size
        previousButton.setIconMargin (0.15f);
        nextButton.setIconMargin (0.15f);
        logo.setImagePlacement (juce::RectanglePlacement::centred);
        logo.setImage (getMakerLogo());
        addAndMakeVisible (logo);
        settingsButton.setTooltip ("Settings");
        addAndMakeVisible (settingsButton);
        addAndMakeVisible (*presetDisplay);
        // With true, presses on nested children also reach mouseDown and mouseUp here, which is
        // how a click on the patch display is noticed.
        addMouseListener (this, true);
    }

    ~PluginHeaderComponent() override
    {
        setLookAndFeel (nullptr);
        if (patchManager != nullptr)
        {
            patchManager->removeListener (this);
            patchTree.removeListener (this);
        }
        if (instanceSettings != nullptr)
            instanceSettings->removeListener (this);
        if (userSettings != nullptr)
            userSettings->removeListener (this);
    }

    virtual void setInstanceSettings (juce::ValueTree& tree)
    {
        instanceSettings = &tree;
        tree.addListener (this);
    }

    virtual void setUserSettings (juce::ValueTree& tree)
    {
        userSettings = &tree;
        tree.addListener (this);
    }

    // Registers for load callbacks, follows the current patch's tree and wires the favourite
    // button. The closing patchLoadFinished call gives the button its first state without waiting
    // for a load.
    void setPatchManager (ptb::PatchManager* manager)
    {
        patchManager = manager;
        if (manager == nullptr)
            return;
        // Removing first keeps the header from being registered twice if the same manager is set
        // again.
        manager->removeListener (this);
        manager->addListener (this);
        patchTree = manager->getCurrentPatch();
        patchTree.addListener (this);
        favouriteButton.onClick = [this] { favouriteClicked(); };
        patchLoadFinished();
    }

    void setPatchBrowser (PatchBrowser* browser)
    {
        patchBrowser = browser;
        if (browser == nullptr)
            return;

        // Without instance settings the stored value counts as false, so the browser starts
        // hidden.
        browser->setVisible (isBrowserVisibleSetting());
        browseButton.onClick = [this] { browseClicked(); };
        browseButton.setTooltip ("Browse");
        addAndMakeVisible (browseButton);
        saveButton.onClick = [this] { saveClicked(); };
        saveButton.setTooltip ("Save");
        addAndMakeVisible (saveButton);
        addAndMakeVisible (favouriteButton);
        // The button flips its state before onClick runs, so favouriteClicked already reads the
        // wanted new mark.
        favouriteButton.setClickingTogglesState (true);
        previousButton.setName ("PrevPatch");
        previousButton.onClick = [this] { patchBrowser->selectPreviousPatch(); };
        addAndMakeVisible (previousButton);
        nextButton.setName ("NextPatch");
        nextButton.onClick = [this] { patchBrowser->selectNextPatch(); };
        addAndMakeVisible (nextButton);

        browser->onCloseRequest = [this] { setBrowserVisibleSetting (false); };
        browser->onSaveDialogRequest = [this]
        {
            setBrowserVisibleSetting (true);
            // If the browser was already open, the setting does not change and no listener runs,
            // so the buttons are refreshed here for the switch to the save page.
            syncBrowserButtons();
        };
        browser->onInitPatchRequest = [this]
        {
            // The browser closes only when the init patch was loaded; after a failure it stays as
            // it was.
            if (patchBrowser->loadInitPatch())
                setBrowserVisibleSetting (false);
        };
        if (userSettings != nullptr)
            browser->setBrowserScale (fontScaleOf ((*userSettings)[ptbFontSizeId]));
        resized();
    }

    /** Browse: leaves the save page for the list, or opens or closes the browser. */
    void browseClicked()
    {
        if (patchBrowser == nullptr)
            return;
        // On the save page Browse only changes the page: the browser stays open and the visibility
        // setting is left alone, so the buttons must be synced by hand.
        if (patchBrowser->isVisible() && patchBrowser->isSaveMenuVisible())
        {
            patchBrowser->hideSaveMenu();
            syncBrowserButtons();
            return;
        }
        // Leaving the save page before toggling makes a browser opened by this button start at the
        // list.
        patchBrowser->hideSaveMenu();
        setBrowserVisibleSetting (! patchBrowser->isVisible());
    }

    /** Save: with Ctrl a quick save only; else opens the save page, or closes it when it shows. */
    void saveClicked()
    {
        if (patchBrowser == nullptr)
            return;
        // Reads the live keyboard state instead of the modifiers of the last event handled.
        if (juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown() || forceQuickSave)
        {
            patchBrowser->doQuickSave();
            return;
        }
        // From closed, the save page is chosen before the browser is shown. From an open save
        // page, the toggle closes the browser. With the list showing, the other branch swaps the
        // page and leaves visibility alone.
        if (! patchBrowser->isVisible() || patchBrowser->isSaveMenuVisible())
        {
            patchBrowser->showSaveMenu();
            setBrowserVisibleSetting (! patchBrowser->isVisible());
            syncBrowserButtons();
        }
        else
        {
            patchBrowser->showSaveMenu();
            syncBrowserButtons();
        }
    }

    // Treats a click on the patch display as Browse. Both press and release must lie inside the
    // display, so a drag that starts or ends elsewhere does nothing, and neither does a click
    // while its label is being edited or its timer runs.
    void mouseUp (const juce::MouseEvent& event) override
    {
        if (patchBrowser == nullptr || presetDisplay == nullptr)
            return;
        // The event may come from a nested child, so its positions are converted to header
        // coordinates before they are compared with the display's bounds.
        const auto e = event.getEventRelativeTo (this);
        const auto bounds = presetDisplay->getBounds();
        if (bounds.contains (e.getPosition()) && bounds.contains (e.getMouseDownPosition())
            && ! presetDisplay->getValueLabel().isBeingEdited() && ! presetDisplay->isTimerRunning())
            browseClicked();
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        // A slider's component name serves as its parameter ID. Sliders whose name matches no
        // parameter are ignored.
        if (auto* slider = dynamic_cast<juce::Slider*> (event.eventComponent))
            if (state.getParameter (slider->getName()) != nullptr)
                presetDisplay->showSliderValue (slider);
    }

    void paint (juce::Graphics& g) override
    {
        const auto w = getWidth(), h = getHeight();
        g.fillAll (juce::Colour (0xff333335));
        juce::ColourGradient gradient (juce::Colour (0xff454546), 2.0f, 5.0f, juce::Colour (0xff1f201f), 2.0f,
                                       (float) h - 5.0f, false);
        gradient.addColour (0.6, juce::Colour (0xff333334));
        g.setGradientFill (gradient);
        // The base fill stays visible as a border, 1 pixel at the sides and 4 at top and bottom;
        // the jmax calls keep the size from going negative in a tiny header.
        g.fillRect (1, 4, juce::jmax (0, w - 2), juce::jmax (0, h - 8));

        // The band behind the display runs from the favourite button to the next arrow with 15
        // pixels more on each side. With the button at x 330 and the arrow ending at 696, it
        // covers 315 to 711.
        const auto left = juce::jmin (favouriteButton.getX(), nextButton.getRight());
        const auto width = juce::jmax (0, nextButton.getRight() - favouriteButton.getX()) + 30;
        g.setColour (juce::Colour (0xff4f4e4e));
        g.fillRoundedRectangle (juce::Rectangle<int> (left - 15, presetDisplay->getY(), width, presetDisplay->getHeight())
                                    .toFloat(),
                                9.0f);
    }

    // Places the display first, then cuts the strips on either side of it into buttons. In a
    // header of 1000 by 73 at the origin, the display is 250 by 44 at (376, 15), the left strip
    // spans x 24 to 376 and the right one 626 to 988. Both strips lose 11 pixels at top and
    // bottom.
    void resized() override
    {
        const auto w = getWidth(), h = getHeight();
        const auto displayWidth = juce::roundToInt (0.25 * w), displayHeight = juce::roundToInt (0.6 * h);
        presetDisplay->setBounds (getX() + w / 2 - (displayWidth - 1) / 2, getY() + h / 2 - (displayHeight - 1) / 2,
                                  displayWidth, displayHeight);
        const auto display = presetDisplay->getBounds();
        const auto inset = juce::roundToInt (0.15 * h);

        leftArea = juce::Rectangle<int> (2 * margin, 0, display.getX() - 2 * margin, h).reduced (0, inset);
        rightArea = juce::Rectangle<int> (display.getRight(), 0, w - margin - display.getRight(), h).reduced (0, inset);

        // The order of the cuts sets the positions, as each one shrinks the strip. At that size
        // the logo takes x 24 to 204, then the favourite slot is cut from the right at 318 to 376
        // and the browse slot at 250 to 308.
        const auto logoStrip = leftArea.removeFromLeft (juce::roundToInt (1.2 * logoWidth));
        logo.setBounds (logoStrip.withTrimmedTop (5).withHeight (juce::jmax (0, logoStrip.getHeight() - 10)));

        const auto buttonWidth = juce::roundToInt (0.8 * h);
        favouriteButton.setBounds (leftArea.removeFromRight (buttonWidth).reduced (margin, 0));
        leftArea.removeFromRight (10);
        browseButton.setBounds (leftArea.removeFromRight (buttonWidth).reduced (margin, 7));

        const auto arrowWidth = juce::roundToInt (0.2 * logoWidth);
        previousButton.setBounds (rightArea.removeFromLeft (arrowWidth));
        rightArea.removeFromLeft (10);
        nextButton.setBounds (rightArea.removeFromLeft (arrowWidth));
        rightArea.removeFromLeft (margin + 10);
        saveButton.setBounds (rightArea.removeFromLeft (buttonWidth).reduced (margin, 0));
        // Cut from the far end, so Settings keeps to the right edge whatever width is left after
        // Save.
        settingsButton.setBounds (rightArea.removeFromRight (buttonWidth).reduced (margin, 0));
    }

    // Receives changes from the patch tree and from both settings trees, told apart by node type
    // and property. A patch change arrives from the "metadata" child, since a tree's listeners
    // also hear about its children.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // Set without notification, so showing a stored mark does not run favouriteClicked and
        // write it again.
        if (tree.hasType ("metadata") && property == juce::Identifier ("favourite"))
            favouriteButton.setToggleState ((bool) tree[property], juce::dontSendNotification);
        else if (property == isBrowserVisibleId)
        {
            if (patchBrowser != nullptr)
                patchBrowser->setVisible ((bool) tree[property]);
            syncBrowserButtons();
        }
        else if (property == ptbFontSizeId && patchBrowser != nullptr)
            patchBrowser->setBrowserScale (fontScaleOf (tree[property]));
    }

    void patchLoadFinished() override
    {
        if (patchManager == nullptr)
            return;
        // ValueTree compares by identity, not content, so this asks whether the manager now holds
        // another tree. If so, the listener moves to it and later favourite changes come from the
        // current patch.
        if (patchTree != patchManager->getCurrentPatch())
        {
            patchTree.removeListener (this);
            patchTree = patchManager->getCurrentPatch();
            patchTree.addListener (this);
        }
        // A patch without a "metadata" child yields an invalid tree, whose properties read as
        // void, so the button shows no favourite.
        const auto metadata = patchTree.getChildWithName ("metadata");
        favouriteButton.setToggleState ((bool) metadata["favourite"], juce::dontSendNotification);
    }

    // Turns the stored font-size step into a scale: 0 gives 1.0, 3 gives 1.3 and -2 gives 0.8. A
    // missing property reads as 0 and so gives the normal size.
    static float fontScaleOf (const juce::var& item) { return (float) (int) item * 0.1f + 1.0f; }

    PresetDisplay& getPresetDisplay() noexcept { return *presetDisplay; }

    juce::ImageComponent logo;
    DrawableButton settingsButton;
    DrawableButton browseButton;
    DrawableButton saveButton;
    DrawableButton favouriteButton;
    DrawableButton previousButton;
    DrawableButton nextButton;

    /** Makes Save act as with Ctrl held (tests have no real keyboard). */
    bool forceQuickSave = false;

protected:
    bool isBrowserVisibleSetting() const
    {
        return instanceSettings != nullptr && (bool) (*instanceSettings)[isBrowserVisibleId];
    }

    void setBrowserVisibleSetting (bool visible)
    {
        // setProperty calls the listeners before it returns, so callers can read the browser's new
        // visibility straight away. Writing the value it already has notifies nobody. Without
        // instance settings the browser is switched directly.
        if (instanceSettings != nullptr)
            instanceSettings->setProperty (isBrowserVisibleId, visible, nullptr);
        else if (patchBrowser != nullptr)
            patchBrowser->setVisible (visible);
    }

    // Lights at most one of the two buttons: Browse for the list, Save for the save page, neither
    // while the browser is closed, even if the save page is still selected.
    void syncBrowserButtons()
    {
        if (patchBrowser == nullptr)
            return;
        const auto visible = patchBrowser->isVisible(), savePage = patchBrowser->isSaveMenuVisible();
        browseButton.setToggleState (visible && ! savePage, juce::dontSendNotification);
        saveButton.setToggleState (visible && savePage, juce::dontSendNotification);
    }

    void favouriteClicked()
    {
        if (patchBrowser == nullptr || patchManager == nullptr)
            return;
        // The library entry is looked up by the current file's full path. The entry is a handle on
        // shared data, so reading it after setPatchFavState sees what was written to it.
        const auto path = patchManager->getCurrentPatchFile().getFullPathName();
        const auto entry = patchBrowser->findLibraryEntry (path);
        patchBrowser->setPatchFavState (favouriteButton.getToggleState(), entry);

        // A mark that could not be stored (a factory patch, a failed write) is not shown either.
        if (entry.isValid())
            favouriteButton.setToggleState ((bool) entry["favourite"], juce::dontSendNotification);
    }

    // Created in the constructor and not replaced afterwards, so paint, resized and mouseDown use
    // it unchecked.
    std::unique_ptr<PresetDisplay> presetDisplay;
    PatchBrowser* patchBrowser = nullptr;
    ptb::PatchManager* patchManager = nullptr;
    juce::ValueTree patchTree;
    juce::Rectangle<int> leftArea, rightArea;
    // Also sets the arrows' width, 0.2 of it: 30 pixels for 150.
    int logoWidth = 150;
    int margin = 12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeaderComponent)
};
} // namespace halvane::gui
