/*
 * Assembles the product's patch browser on top of the shared browser template. The constructor
 * applies the product look-and-feel to the widgets and routes two bottom bar buttons to callbacks,
 * with a built-in action as fallback. paint() draws a 10 pixel frame and resized() places the
 * sections inside it, so the two must agree on that inset. The destructor undoes the look-and-feel
 * assignment while productLookAndFeel still exists.
 */
#include "browser/PatchBrowser.h"

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "browser/BrowserViewState.h"
#include "editor/GuiResources.h"

namespace osmira::components
{
PatchBrowser::PatchBrowser (halvane::ptb::PatchManager& manager) : PatchBrowserBase (manager, BrowserViewState::obtain (manager))
{
    setLookAndFeelEverywhere (productLookAndFeel);

    if (const auto image = loadGuiImage ("misc/logo-halvane-large.png"); image.isValid())
        logo.setImage (image, juce::RectanglePlacement::centred);

    // The callback is looked up at click time, so the owner may set or clear it after
    // construction.
    bottomBar.closeButton.onClick = [this]
    {
        if (onCloseRequest)
            onCloseRequest();
        else
            setVisible (false);
    };
    bottomBar.initPatchButton.onClick = [this]
    {
        if (onInitPatchRequest)
            onInitPatchRequest();
        else
            loadInitPatch();
    };
}

PatchBrowser::~PatchBrowser()
{
    // The widgets go back to the template's look-and-feel before the product one is deleted.
    setLookAndFeelEverywhere (browserLookAndFeel);
}

juce::ValueTree PatchBrowser::findLibraryEntry (const juce::String& path) const
{
    // An empty path is refused before the search, so it cannot match an entry whose path property
    // is empty too.
    return metadataLibrary != nullptr && path.isNotEmpty() ? metadataLibrary->getLibrary().getChildWithProperty (halvane::ptb::ids::path, path)
                                                           : juce::ValueTree();
}

void PatchBrowser::paint (juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    g.fillAll (juce::Colours::black.withAlpha (0.4f));
    g.setColour (productLookAndFeel.getAccentColour());
    // Each fill covers the middle of the one before, which leaves a 5 pixel accent ring, a 5 pixel
    // black ring and the background from 10 pixels inwards.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (5.0f, 5.0f, juce::jmax (w - 10.0f, 0.0f), juce::jmax (h - 10.0f, 0.0f), 3.0f);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (10.0f, 10.0f, juce::jmax (w - 20.0f, 0.0f), juce::jmax (h - 20.0f, 0.0f));
}

void PatchBrowser::visibilityChanged()
{
    PatchBrowserBase::visibilityChanged();
    if (! isVisible())
        return;
    // The list may have scrolled while it had no size; the chosen patch is what the player looks for.
    if (const auto row = library.patchList.getSelectedRow(); row >= 0)
        library.patchList.scrollToEnsureRowIsOnscreen (row);
}

void PatchBrowser::resized()
{
    const int W = juce::jmax (getWidth() - 20, 0), H = juce::jmax (getHeight() - 20, 0);
    // Height is handed out in order of priority: the top strip takes up to 250, the bottom bar up
    // to 120 of the rest, and the library what remains. With a height of 800, H is 780 and the
    // library gets 530 - 120 = 410; with H at 300 the bar gets 50 and the library nothing.
    const int top = juce::jmin (H, 250), rest = H - top, bar = juce::jmin (rest, 120);
    // Width works the same way, left to right: at 1500 wide, W is 1480, the logo column takes 320,
    // the macros 800, and the metadata gets 1480 - 1120 - 40 = 320.
    const int m = juce::jmin (W, 320), n = juce::jmin (W - m, 800), mh = juce::jmax (top - 40, 0);

    library.setBounds (10, top + 10, W, rest - bar);
    bottomBar.setBounds (10, top + 10 + rest - bar, W, bar);
    logo.setBounds (70, 70, juce::jmax (m - 120, 0), juce::jmax (top - 120, 0));
    macroSection.setBounds (m + 10, 30, juce::jmax (n, 0), mh);
    metadataDisplay.setBounds (m + 10 + n + 20, 30, juce::jmax (W - m - n - 40, 0), mh);
    // Both menus cover exactly the library's area, so its bounds must be set first.
    saveMenu.setBounds (library.getBounds());
    directoryMenu.setBounds (library.getBounds());
}
} // namespace osmira::components
