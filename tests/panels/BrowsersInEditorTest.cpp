/*
 * Opens the complete plugin editor at a chosen scale and checks that its patch and layer browsers,
 * name plates and captions fit, stay legible and show the loaded sound. Tests first put patches,
 * settings and selections in place, then open the editor and inspect its components, because much
 * of what they check is what a freshly built editor shows. Geometry is compared after mapping into
 * a common parent, while legibility is judged by painting components into images and scanning
 * pixels against a sampled background colour. The fixture owns the open editor, and a process-wide
 * display override lasts exactly as long as the fixture does.
 */
#include "PanelTestFixture.h"
#include "../ptb/PatchFixtures.h"
#include "HV_Shared_Lib/browser/IconButton.h"
#include "browser/PatchBrowserLookAndFeel.h"
#include "editor/PluginEditor.h"
#include "panels/LayersPanel.h"

#include <typeinfo>

namespace osmira::testing
{
namespace
{
/** The whole editor opened on a fresh processor, as a host opens it. */
class BrowsersInEditorTest : public PanelFixture
{
public:
    BrowsersInEditorTest()
    {
        // A display large enough for the largest scale.
        PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment { juce::Rectangle<int> (0, 0, 7680, 4320), false });
    }

    ~BrowsersInEditorTest() override
    {
        // The editor goes first, so it never lives on after the display override is cleared or the
        // fixture's processor is destroyed.
        editor.reset();
        PluginEditor::setHostEnvironmentOverride (std::nullopt);
    }

    // Replaces any open editor with one built at the given scale. The returned reference, and
    // anything reached through it, is valid only until the next call or until the editor is reset.
    PluginEditor& openEditor (double scale = 0.5)
    {
        // JUCE's createEditorIfNeeded hands back the active editor when there is one, so the old
        // one must be destroyed before a new one can be built.
        editor.reset();
        // Written before the editor is created, so that it is built with this scale already in the
        // settings.
        processor->getUserSettings().getTree().setProperty ("scaleFactor", scale, nullptr);
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    // Needs an open editor, and the reference dies with it.
    panels::LayersPanel& layers() { return editor->getPanel().getMainPanel().layers; }

    /** Saves the current sound with both layers heard, into the factory patch folder or a folder of it. */
    juce::File savePatch (const juce::String& name, const juce::String& folderName = {})
    {
        setPlain ("LayerMode", 2.0f);
        // Starting from the Init patch's own directory means an empty folderName saves beside
        // Init, while "Saved" saves into a subfolder of that name.
        auto folder = patches().getInitPatchFile().getParentDirectory();
        if (folderName.isNotEmpty())
            folder = folder.getChildFile (folderName);
        const auto file = osmira::testing::saveIntoFactoryFolder (patches(), juce::ValueTree ("metadata", { { "name", name }, { "collection", "User" } }),
                                                                  false, folder);
        EXPECT_TRUE (file.existsAsFile()) << name;
        return folder.getChildFile (name + ".xml");
    }

    std::unique_ptr<PluginEditor> editor;
};

/** Every component under `root` that is shown, down to but not into scrolled content, with its
    bounds in `root`'s space. */
void collectShown (juce::Component& root, juce::Component& component, std::vector<std::pair<juce::String, juce::Rectangle<int>>>& out)
{
    // Depth-first walk: root stays fixed through the recursion so that all bounds end up in one
    // coordinate space, however deep the component is.
    for (auto* child : component.getChildren())
    {
        // Skipping a hidden or empty component also skips everything inside it, since its children
        // cannot be seen either.
        if (! child->isVisible() || child->getBounds().isEmpty())
            continue;
        // Unnamed components are listed under their C++ type name, so that a failed check still
        // tells which component strayed.
        out.emplace_back (child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name()),
                          root.getLocalArea (child, child->getLocalBounds()));
        // The viewport itself is recorded, but its content may rightly be larger than the visible
        // area and would fail a containment check.
        if (dynamic_cast<juce::Viewport*> (child) == nullptr)
            collectShown (root, *child, out);
    }
}

TEST_F (BrowsersInEditorTest, TheLayerBrowserAndEverythingInItStayInsideTheLayersSectionAndTheEditor)
{
    // Half size, design size and the widest permitted editor; the last scale is the maximum width
    // divided by the panel's design width.
    for (const auto scale : { 0.5, 1.0, (double) PluginEditor::maximumWidth / (double) panels::PluginPanel::designWidth })
    {
        SCOPED_TRACE (scale);
        auto& opened = openEditor (scale);
        ASSERT_NE (editor, nullptr);
        auto& section = layers();
        ASSERT_NE (section.layerBrowserView, nullptr);
        auto& browser = *section.layerBrowserView;
        browser.setVisible (true);

        EXPECT_TRUE (section.getLocalBounds().contains (browser.getBounds())) << browser.getBounds().toString();
        // Mapping through getLocalArea takes in every offset and transform between the browser and
        // the editor, so both rectangles are in editor coordinates.
        const auto inEditor = opened.getLocalArea (&browser, browser.getLocalBounds());
        EXPECT_TRUE (opened.getLocalBounds().contains (inEditor)) << inEditor.toString() << " in " << opened.getLocalBounds().toString();

        std::vector<std::pair<juce::String, juce::Rectangle<int>>> shown;
        collectShown (browser, browser, shown);
        // Guards against an empty pass: with nothing collected, the loop below would succeed
        // without checking anything.
        EXPECT_GT (shown.size(), 10u);
        for (const auto& [name, bounds] : shown)
            EXPECT_TRUE (browser.getLocalBounds().contains (bounds)) << name << " at " << bounds.toString();
    }
}

TEST_F (BrowsersInEditorTest, TheNamePlatesShowTheLoadedSoundAsSoonAsTheEditorOpens)
{
    // One way of loading a sound and what both plates must then show. Badge 1 or 2 names the badge
    // expected to be lit, and 0 means neither.
    struct Case
    {
        const char* what;
        std::function<void()> load;
        juce::String nameA, nameB;
        int badgeA, badgeB;
    };

    // The order matters: all cases share one processor, so the untouched instrument has to come
    // before any case that loads a patch. The loads are lambdas so that each runs inside the loop,
    // not while the table is built.
    const Case cases[] = {
        { "a fresh instrument, nothing loaded", [] {}, "Init", "Init", 0, 0 },
        { "the factory Init patch", [this] { patches().loadPatchFile (savePatch ("Init").getFullPathName()); }, "Init", "Init", 0, 0 },
        { "a library patch", [this] { patches().loadPatchFile (savePatch ("Glass Pad", "Saved").getFullPathName()); }, "Glass Pad",
          "Glass Pad", 1, 2 },
        { "layer B taken from another patch",
          [this]
          {
              // The other patch is saved first and only its path kept. Glass Pad is then loaded
              // whole, and the layer load must change plate B alone: B becomes Deep Bass with
              // badge 1, while A keeps Glass Pad.
              const auto other = savePatch ("Deep Bass", "Saved");
              patches().loadPatchFile (savePatch ("Glass Pad", "Saved").getFullPathName());
              patches().loadLayerFromFile (other.getFullPathName(), 1, 2);
          },
          "Glass Pad", "Deep Bass", 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Loading happens with no editor open, so the plates cannot rely on a change message and
        // must read the processor's state when they are built.
        editor.reset();
        c.load();
        openEditor();
        ASSERT_NE (editor, nullptr);
        auto& a = layers().displayA;
        auto& b = layers().displayB;
        EXPECT_EQ (a.getNameLabel().getText(), c.nameA);
        EXPECT_EQ (b.getNameLabel().getText(), c.nameB);
        // Comparing both badges with the expected number also proves the other one is off; for 0,
        // both must be off.
        EXPECT_EQ (a.isBadgeShown (1), c.badgeA == 1);
        EXPECT_EQ (a.isBadgeShown (2), c.badgeA == 2);
        EXPECT_EQ (b.isBadgeShown (1), c.badgeB == 1);
        EXPECT_EQ (b.isBadgeShown (2), c.badgeB == 2);
        EXPECT_GT (a.getNameLabel().getWidth(), 0);
        EXPECT_FALSE (a.isEdited());
    }
}

/** The relative luminance contrast of two colours (1 to 21). */
double contrast (juce::Colour a, juce::Colour b)
{
    // Alpha is ignored, so callers should compare pixels of opaque pictures or allow for that.
    const auto luminance = [] (juce::Colour c)
    {
        // Undoes the sRGB curve, linear near black and a power above it, because the weights below
        // apply to linear light.
        const auto channel = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    // Putting the lighter colour on top makes the argument order irrelevant. White on black gives
    // (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

TEST_F (BrowsersInEditorTest, EveryBottomBarCaptionShowsWholeInBothBrowsersAtEveryFontSize)
{
    // Only indices 0 and 5 are tried, each with a newly opened editor.
    for (const auto fontSizeIndex : { 0, 5 })
    {
        SCOPED_TRACE ("font size index " + juce::String (fontSizeIndex));
        processor->getUserSettings().getTree().setProperty ("ptbFontSize", fontSizeIndex, nullptr);
        auto& opened = openEditor (1.0);
        auto& patchBrowser = opened.getPanel().getPatchBrowser();
        auto& layerBrowser = *layers().layerBrowserView;

        // The bars are checked with the save menu hidden and then shown, since the buttons visible
        // in them may differ.
        for (const auto saveLayout : { false, true })
        {
            saveLayout ? patchBrowser.showSaveMenu() : patchBrowser.hideSaveMenu();
            int checked = 0;
            for (auto* bar : std::initializer_list<juce::Component*> { &patchBrowser.bottomBar, &layerBrowser.bottomBar })
                for (auto* child : bar->getChildren())
                {
                    auto* button = dynamic_cast<juce::TextButton*> (child);
                    if (button == nullptr || ! button->isVisible())
                        continue;
                    auto* look = dynamic_cast<lookandfeel::PatchBrowser*> (&button->getLookAndFeel());
                    ASSERT_NE (look, nullptr) << button->getButtonText();
                    const auto text = button->getButtonText();
                    // Uses the look-and-feel's own font and caption area for this button, so the
                    // test measures with the same rules as the class under test. An empty result
                    // means that the caption does not fit whole.
                    const auto fitted = lookandfeel::PatchBrowser::fitCaption (look->getTextButtonFont (*button, button->getHeight()), text,
                                                                               lookandfeel::PatchBrowser::getCaptionArea (*button));
                    // A caption is shown whole, or a narrow step button shows its arrow.
                    EXPECT_TRUE (fitted.has_value() || text == "Prev" || text == "Next") << text << " in " << button->getBounds().toString();
                    if (fitted.has_value())
                    {
                        // The font may take at most three quarters of the button's height: a
                        // button 40 high allows 30.
                        EXPECT_LE (fitted->getHeight(), 0.75f * (float) button->getHeight()) << text;
                        EXPECT_GE (fitted->getHeight(), 18.0f) << text << ": 9 pixels or more at half size";
                    }
                    ++checked;
                }
            // Counted over both bars together, so the test cannot pass because the casts or the
            // visibility filter left no buttons.
            EXPECT_GE (checked, 8);
        }
        patchBrowser.hideSaveMenu();
    }
}

TEST_F (BrowsersInEditorTest, IconButtonsShowTheirIconLargeAndNoFrame)
{
    auto& browser = openEditor (1.0).getPanel().getPatchBrowser();
    for (auto* button : std::initializer_list<halvane::ptb::IconButton*> { &browser.library.sortButton, &browser.library.refreshButton,
                                                                             &browser.library.collectionMenuButton })
    {
        SCOPED_TRACE (button->getTooltip());
        ASSERT_FALSE (button->getBounds().isEmpty());
        // Starts fully transparent, so any alpha found later was painted by the button.
        juce::Image picture (juce::Image::ARGB, button->getWidth(), button->getHeight(), true);
        {
            juce::Graphics g (picture);
            button->paintEntireComponent (g, false);
        }

        // Grows to the bounding box of all pixels with alpha above 64; fainter antialiasing
        // fringes are left out. A button that paints nothing leaves it empty and fails the checks
        // below.
        juce::Rectangle<int> inked;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getAlpha() > 64)
                    inked = inked.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });

        // Only the icon is drawn: nothing along the edges, and it takes most of the button's height or width.
        EXPECT_TRUE (picture.getBounds().reduced (2).contains (inked)) << inked.toString();
        // Either dimension is enough, because an icon may be wide and flat or tall and narrow. On
        // a button 40 high, ink 20 high passes.
        EXPECT_TRUE (inked.getHeight() >= picture.getHeight() / 2 || inked.getWidth() >= picture.getWidth() / 2)
            << inked.toString() << " in " << picture.getBounds().toString();
    }
}


TEST_F (BrowsersInEditorTest, TheSelectedLayerRowTheLayerTitleAndLongLayerNamesStayReadable)
{
    // Two words and an ampersand make the name too long for one line, and the second patch saved
    // below gives the list another row. Both are saved before the rescan so that the library can
    // list them.
    const auto longName = juce::String ("Brass & Strings Stack");
    const auto file = savePatch (longName, "Saved");
    savePatch ("Glass Pad", "Saved");
    patches().rescanLibrary();
    patches().loadPatchFile (file.getFullPathName());

    auto& opened = openEditor (1.0);
    auto& section = layers();
    // Brings the list up to date before its rows and selection are read.
    section.layerBrowser.bringUpToDate();
    auto& browser = *section.layerBrowserView;
    auto& list = browser.library.layerList;
    ASSERT_GE (list.getNumRows(), 2);
    const auto selected = list.getSelectedRow();
    ASSERT_GE (selected, 0) << "the loaded layer's row is selected";

    // The selected row's text against its (light) ground.
    {
        const auto width = list.getWidth(), height = list.getRowHeight();
        juce::Image row (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (row);
            list.paintListBoxItem (selected, g, width, height, true);
        }
        // Samples the background at about 89% of the width, halfway down: for a row 400 wide, x =
        // 368 - 12 = 356.
        const auto ground = row.getPixelAt (juce::roundToInt (0.92 * width) - juce::roundToInt (0.03 * width), height / 2);
        // Antialiased edge pixels blend text and ground, so the strongest contrast found stands
        // for the text colour. The scan skips a square at the left end and stops at 60% of the
        // width.
        double best = 1.0;
        for (int y = 0; y < height; ++y)
            for (int x = height; x < juce::roundToInt (0.6 * width); ++x)
                best = std::max (best, contrast (row.getPixelAt (x, y), ground));
        EXPECT_GE (best, 4.5) << "text on the selected row";
    }

    // The column title stays left of the search field.
    {
        // Calling paint directly draws the header without its child components, so the search
        // field is missing from the picture and any ink from its left edge onwards belongs to the
        // title.
        auto& header = browser.library.layerHeader;
        juce::Image picture (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
        {
            juce::Graphics g (picture);
            header.paint (g);
        }
        const auto ground = picture.getPixelAt (header.getWidth() - 2, 1);
        const auto searchX = header.layerSearchBar.getX();
        int inkLeft = 0, inkUnder = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (contrast (picture.getPixelAt (x, y), ground) > 3.0)
                    ++(x < searchX ? inkLeft : inkUnder);
        EXPECT_GT (inkLeft, 20) << "the title is drawn";
        EXPECT_EQ (inkUnder, 0) << "nothing of the title runs under the search field at " << searchX;
    }

    // The plate shows as much of a long name as two legible lines hold, and all of it as its tooltip.
    for (auto* display : { &section.displayA, &section.displayB })
    {
        auto& label = display->getNameLabel();
        ASSERT_EQ (label.getText(), longName);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const auto font = label.getFont();
        juce::GlyphArrangement glyphs;
        // Repeats the layout JUCE's standard label drawing uses, with as many lines as whole font
        // heights fit and at least one: an area 40 high with a font 16 high gives 2.
        glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                              (float) area.getHeight(), label.getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
        juce::String shown;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
        // Spaces are dropped before comparing, because a line break can swallow the one it falls
        // on. Only the beginning must match, so the end of the name may be cut.
        EXPECT_TRUE (shown.removeCharacters (" ").startsWith ("Brass&Strings")) << "two lines: " << shown;
        EXPECT_GE (font.getHeight(), 12.0f) << "6 pixels or more at half size";
        EXPECT_EQ (display->layerButton.getTooltip(), longName) << "the whole name on hovering";
    }
    juce::ignoreUnused (opened);
}

TEST_F (BrowsersInEditorTest, RowTextSitsInTheMiddleOfItsRowWithItsDescenders)
{
    auto& browser = openEditor (1.0).getPanel().getPatchBrowser();
    auto* look = dynamic_cast<lookandfeel::PatchBrowser*> (browser.getBrowserLookAndFeel());
    ASSERT_NE (look, nullptr);

    for (const auto scale : { 1.0f, 1.5f })
    {
        // Set directly on the browser's live look-and-feel, so the row height read next follows
        // it; the scale is put back to 1 after the loop.
        look->scale = scale;
        const auto width = 400, height = look->getRowHeight();
        juce::Image row (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (row);
            look->drawListRow (1, g, width, height, "Arpeggio", false, false);
        }
        const auto ground = row.getPixelAt (width - 30, height / 2);
        // Inverted start values: if no text pixel is found, bottom stays below top and the
        // assertion after the scan fails.
        int top = height, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                if (contrast (row.getPixelAt (x, y), ground) > 2.0)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        SCOPED_TRACE (scale);
        ASSERT_GE (bottom, top) << "the text is drawn";
        EXPECT_GT (top, 0) << "nothing cut at the top";
        EXPECT_LT (bottom, height - 1) << "the descenders are not cut";
        // Compares the middle of the ink with the middle of the row. In a row 40 high, ink from 8
        // to 31 centres on 19.5, exactly the row's middle; 2 pixels of drift are allowed.
        EXPECT_NEAR ((top + bottom) * 0.5, (height - 1) * 0.5, 2.0) << "ink from " << top << " to " << bottom << " in " << height;
    }
    look->scale = 1.0f;
}

TEST_F (BrowsersInEditorTest, OpeningThePatchBrowserShowsTheChosenPatchsRow)
{
    juce::File last;
    // Zero padding makes name order equal number order ("Patch 02" before "Patch 10"), which puts
    // the last one saved, "Patch 29", far down a list sorted by name.
    for (int i = 0; i < 30; ++i)
        last = savePatch ("Patch " + juce::String (i).paddedLeft ('0', 2), "Saved");
    patches().rescanLibrary();
    // Chosen before the editor exists, so the browser has to pick up the selection by itself.
    patches().getLibrary()->setSelected (last.getFullPathName(), true);

    auto& browser = openEditor (1.0).getPanel().getPatchBrowser();
    // JUCE ignores setVisible when the state does not change, so hiding first guarantees a real
    // change to visible.
    browser.setVisible (false);
    browser.setVisible (true);

    auto& list = browser.library.patchList;
    const auto row = list.getSelectedRow();
    ASSERT_GE (row, 20) << "the chosen patch is far down the list";
    // Passing true gives the position relative to the list box and not to its scrolled content, so
    // it can be compared with the list's local bounds.
    const auto shown = list.getRowPosition (row, true);
    EXPECT_TRUE (list.getLocalBounds().contains (shown)) << shown.toString() << " in " << list.getLocalBounds().toString();
}
} // namespace
} // namespace osmira::testing
