// The patch browser's texts fit their fields at every editor scale and browser font size: the editor
// is rendered, and each text's ink is found as the difference between a picture with the text and
// one with the text drawn transparent. Text fields show their whole line with its descenders inside
// the field and clear of their character counter; column titles stay inside their header and clear
// of the buttons and the search box that stand on it.

#include "PanelTestFixture.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/browser/ListHeader.h"
#include "HV_Shared_Lib/browser/SearchBar.h"
#include "HV_Shared_Lib/browser/TextBar.h"
#include "editor/PluginEditor.h"

#include <functional>
#include <optional>
#include <typeinfo>

namespace osmira::testing
{
namespace
{
// The capital reaches up and g, j, p, q and y reach below the baseline, so a line cut at the top
// or bottom loses rows of ink.
const juce::String sampleText ("Agjpqy");

/** Where two pictures of the same area differ: the ink of what was drawn in one and not the other. */
std::optional<juce::Rectangle<int>> inkBetween (const juce::Image& with, const juce::Image& without)
{
    // Stays empty when the pictures match, which callers treat as text that does not show. Both
    // pictures must have the same size, since the loops take their bounds from the first.
    std::optional<juce::Rectangle<int>> ink;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
            const auto difference = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                                std::abs (a.getBlue() - b.getBlue()) });
            // Compares the largest difference of the three colour channels. Faint differences up
            // to 48, such as the palest edge pixels of a glyph, do not count as ink.
            if (difference > 48)
                ink = ink.has_value() ? ink->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
        }
    return ink;
}

/** The rows the ink of `text` takes in `font`, drawn whole at `scale`. */
int wholeInkHeight (const juce::Font& font, const juce::String& text, float scale)
{
    // Leaves room for three font heights with the baseline in the middle, so nothing is cut. A
    // font of height 14 at scale 2 gets 92 rows and a baseline at 21 units, which is row 42.
    const auto size = juce::roundToInt (font.getHeight() * scale * 3.0f) + 8;
    juce::Image picture (juce::Image::RGB, juce::roundToInt (font.getStringWidthFloat (text) * scale) + 16, size, true);
    // Needs createCopy because a plain copy of an Image shares its pixels; the text would then
    // appear in both pictures and leave no difference.
    const auto blank = picture.createCopy();
    {
        // The graphics context ends with this block, so drawing is complete before the pixels are
        // read.
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 4, juce::roundToInt (font.getHeight() * 1.5f));
    }
    const auto ink = inkBetween (picture, blank);
    return ink.has_value() ? ink->getHeight() : 0;
}

// Opens the real editor at a given scale and font size, then measures text by rendering an area
// twice, with and without it. The two check functions each take one page of the browser, which
// must be visible at that moment.
class BrowserTextFitTest : public PanelFixture
{
public:
    BrowserTextFitTest()
    {
        // Replaces the host environment with a fixed one whose screen is 7680 by 4320, so the
        // result does not depend on the display of the machine. The setting is static and outlives
        // the fixture, so the destructor takes it back.
        PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment { juce::Rectangle<int> (0, 0, 7680, 4320), false });
    }

    ~BrowserTextFitTest() override
    {
        // The editor is closed first, while the processor and the environment it was opened under
        // still exist.
        editor.reset();
        PluginEditor::setHostEnvironmentOverride (std::nullopt);
    }

    void openEditor (double scale, int fontSizeIndex)
    {
        // The old editor has to go first, since createEditorIfNeeded returns an editor that is
        // still open instead of making one. The two settings are written before the new editor is
        // created so that it opens with them. The unique_ptr then owns it.
        editor.reset();
        processor->getUserSettings().getTree().setProperty ("ptbFontSize", fontSizeIndex, nullptr);
        processor->getUserSettings().getTree().setProperty ("scaleFactor", scale, nullptr);
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    /** The ink `change` takes away, in editor pixels, within `area` of the editor. */
    std::optional<juce::Rectangle<int>> inkOf (juce::Rectangle<int> area, const std::function<void (bool shown)>& change)
    {
        // The clipped area replaces the parameter because the ink is found relative to the
        // picture's corner. Shifting it back by an unclipped origin would misplace it for a field
        // near the edge of the editor.
        area = area.getIntersection (editor->getLocalBounds());
        change (true);
        const auto with = editor->createComponentSnapshot (area, true, 1.0f);
        change (false);
        const auto without = editor->createComponentSnapshot (area, true, 1.0f);
        // Puts the text back after the second picture, so the component is left as it was found
        // and later measurements include it.
        change (true);
        const auto ink = inkBetween (with, without);
        return ink.has_value() ? std::optional (ink->translated (area.getX(), area.getY())) : std::nullopt;
    }

    // Converts through the component's parents and their transforms, so the result is in the same
    // pixels as the ink.
    juce::Rectangle<int> inEditor (juce::Component& component) { return editor->getLocalArea (&component, component.getLocalBounds()); }

    // Gathers the visible components of type T below a component, parents before their children. A
    // child that is hidden or at most one pixel wide or high is skipped together with everything
    // inside it, so parts of a closed page are not measured.
    template <typename T>
    static void collect (juce::Component& component, std::vector<T*>& out)
    {
        for (auto* child : component.getChildren())
            if (child->isVisible() && child->getWidth() > 1 && child->getHeight() > 1)
            {
                if (auto* found = dynamic_cast<T*> (child))
                    out.push_back (found);
                collect (*child, out);
            }
    }

    // Takes the text bars of a page in turn: fills in the sample text, measures its ink, then
    // measures the character counter where there is one. The scale must be the one the editor was
    // opened with, as the reference height is drawn with it.
    void checkTextBars (juce::Component& page, float scale)
    {
        std::vector<halvane::ptb::TextBar*> bars;
        collect (page, bars);
        ASSERT_FALSE (bars.empty());
        for (auto* bar : bars)
        {
            SCOPED_TRACE (bar->placeholder);
            // text fields report a change asynchronously, as typing does; a text the browser
            // restored is cleared first
            bar->setText ({}, true);
            osmira::test::pumpMessagesFor (20);
            bar->setText (sampleText, true);
            ASSERT_TRUE (osmira::test::pumpMessagesUntil ([bar] { return ! bar->isEmpty; }));
            const auto field = inEditor (*bar);
            const auto colour = bar->findColour (juce::TextEditor::textColourId);
            // Only the colour changes between the pictures, so the layout stays put and the
            // counter, present in both, cancels out. The area is 8 pixels larger than the field on
            // each side so that ink outside the field is found too.
            const auto text = inkOf (field.expanded (8), [&] (bool shown) {
                bar->applyColourToAllText (shown ? colour : colour.withAlpha (0.0f), true);
                bar->repaint();
            });
            ASSERT_TRUE (text.has_value()) << "the text shows in " << field.toString();
            EXPECT_TRUE (field.reduced (1).contains (*text)) << "ink " << text->toString() << " in the field " << field.toString();
            // Compares with the same text drawn without a field around it. One row less is allowed
            // for rounding: if the reference has 20 rows, 19 pass and 18 mean that the line is
            // cut.
            EXPECT_GE (text->getHeight(), wholeInkHeight (bar->getFont(), sampleText, scale) - 1) << "the whole line, descenders too: ink " << text->toString() << " in " << field.toString();

            if (bar->maxLength > 0 && dynamic_cast<halvane::ptb::SearchBar*> (bar) == nullptr)
            {
                const auto limit = bar->maxLength;
                // A limit of 0 takes the counter out of the second picture, so the difference is
                // the counter alone. The sample text is drawn in both and drops out.
                const auto counter = inkOf (field.expanded (8), [&] (bool shown) {
                    bar->maxLength = shown ? limit : 0;
                    bar->repaint();
                });
                bar->maxLength = limit;
                ASSERT_TRUE (counter.has_value()) << "the counter shows";
                EXPECT_TRUE (field.contains (*counter)) << "counter " << counter->toString() << " in the field " << field.toString();
                EXPECT_FALSE (counter->intersects (*text)) << "counter " << counter->toString() << ", text " << text->toString();
                EXPECT_GE (counter->getHeight(), 5) << "the counter reads";
            }
            bar->setText ({}, true);
            osmira::test::pumpMessagesUntil ([bar] { return bar->isEmpty; });
        }
    }

    // Finds each title by switching its colour between white and transparent, then compares the
    // ink with the components that could cover it.
    void checkHeaders (juce::Component& page)
    {
        std::vector<halvane::ptb::ListHeader*> headers;
        collect (page, headers);
        ASSERT_GE (headers.size(), 4u);
        for (auto* header : headers)
        {
            SCOPED_TRACE (header->title);
            const auto area = inEditor (*header);
            const auto title = inkOf (area, [&] (bool shown) {
                header->setColour (juce::ListBox::textColourId, shown ? juce::Colours::white : juce::Colours::transparentBlack);
                header->repaint();
            });
            // Drops the colour set for the measurement, so the header goes back to the one it
            // inherits.
            header->removeColour (juce::ListBox::textColourId);
            ASSERT_TRUE (title.has_value()) << "the title shows in " << area.toString();
            EXPECT_TRUE (area.contains (*title)) << "ink " << title->toString() << " in the header " << area.toString();

            // nothing that stands on the header, its search box or its parent's buttons, covers the title
            std::vector<juce::Component*> onTop;
            // Collecting as plain Component matches whatever is visible, at any depth. The loop
            // below keeps the direct children of the header and of its parent, so deeper
            // descendants are not compared.
            collect (*header, onTop);
            if (auto* parent = header->getParentComponent())
                for (auto* sibling : parent->getChildren())
                    if (sibling != header && sibling->isVisible() && sibling->getBounds().intersects (header->getBounds()))
                        onTop.push_back (sibling);
            for (auto* other : onTop)
                if (other->getParentComponent() == header || other->getParentComponent() == header->getParentComponent())
                    EXPECT_FALSE (inEditor (*other).intersects (*title))
                        << "title " << title->toString() << " under " << typeid (*other).name() << " at " << inEditor (*other).toString();
        }
    }

    std::unique_ptr<PluginEditor> editor;
};
} // namespace

TEST_F (BrowserTextFitTest, TextsFitTheirFieldsAtEveryScaleAndFontSize)
{
    // Makes six combinations, each with a newly opened editor: three scales, each at the smallest
    // and the largest font index used here. The label works out index 0 as 100 % and index 5 as
    // 150 %.
    for (const auto scale : { 0.5, 1.0, 2.0 })
        for (const auto fontSizeIndex : { 0, 5 })
        {
            SCOPED_TRACE ("editor scale " + juce::String (scale) + ", browser font " + juce::String (100 + 10 * fontSizeIndex) + " %");
            openEditor (scale, fontSizeIndex);
            auto& browser = editor->getPanel().getPatchBrowser();
            browser.setVisible (true);

            // The save menu is closed for the checks of the library and opened for its own. The
            // order matters because collect passes over hidden components, and a page checked
            // while hidden would yield no text bars and fail.
            browser.hideSaveMenu();
            checkTextBars (browser.library, (float) scale);
            checkHeaders (browser.library);

            browser.showSaveMenu();
            checkTextBars (browser.saveMenu, (float) scale);
            checkHeaders (browser.saveMenu);
            browser.hideSaveMenu();
        }
}
} // namespace osmira::testing
