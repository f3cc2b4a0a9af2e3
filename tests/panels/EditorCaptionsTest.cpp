// Readable at the size the editor opens: the whole editor rendered at scale 0.5 with the build's own
// art, and in every caption box (the art manifest's titles, rule captions, legends and texts, the
// labels and text buttons the panels, header and footer draw, the labels and icons of the image
// buttons) the glyphs' ink is found and measured. Capital letters and icons are at least 7 pixels
// tall there (14 design pixels).

#include "PanelTestFixture.h"
#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "components/Button.h"
#include "components/ToggleButton.h"
#include "editor/PluginEditor.h"
#include "lookandfeel/Fonts.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace osmira::testing
{
namespace
{
constexpr float captionScale = 0.5f;
constexpr int minimumCapHeight = 7;

/** What cannot grow in its space, why, and the least it measures. */
struct Exception
{
    int atLeast;
    const char* reason;
};

const std::map<juce::String, Exception> cannotGrow {
    { "image button buttons/arrow-up.png", { 4, "the layer name plate's step arrows stand two in its 36-pixel row, 16 high each" } },
    { "image button buttons/arrow-down.png", { 4, "the layer name plate's step arrows stand two in its 36-pixel row, 16 high each" } },
};

/** One thing to read, where it is in the editor's picture. */
struct Caption
{
    juce::String what;
    juce::Rectangle<int> box; // in the picture's pixels
};

/** The height in pixels of the ink in `box`: the rows from the first to the last that hold a pixel
    standing out from the box's ground by more than half the contrast in the box (light on dark or
    dark on light). Nothing when the box shows no ink. */
std::optional<int> inkHeight (const juce::Image& picture, juce::Rectangle<int> box)
{
    box = box.getIntersection (picture.getBounds());
    if (box.isEmpty())
        return std::nullopt;

    std::vector<float> luminance;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            luminance.push_back (0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue());
        }

    auto sorted = luminance;
    std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
    const auto ground = sorted[sorted.size() / 2];
    const auto [darkest, lightest] = std::minmax_element (luminance.begin(), luminance.end());
    const auto lightOnDark = *lightest - ground >= ground - *darkest;
    const auto extreme = lightOnDark ? *lightest : *darkest;
    if (std::abs (extreme - ground) < 40.0f)
        return std::nullopt;

    const auto threshold = (extreme + ground) * 0.5f;
    int first = -1, last = -1;
    for (int row = 0; row < box.getHeight(); ++row)
        for (int column = 0; column < box.getWidth(); ++column)
        {
            const auto l = luminance[(size_t) (row * box.getWidth() + column)];
            if (lightOnDark ? l > threshold : l < threshold)
            {
                if (first < 0)
                    first = row;
                last = row;
                break;
            }
        }

    if (first < 0)
        return std::nullopt;
    return last - first + 1;
}

bool isCaptionText (const juce::String& text)
{
    return text.trim().isNotEmpty() && text == text.toUpperCase() && text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

juce::var readManifest()
{
    juce::var manifest;
    EXPECT_TRUE (juce::JSON::parse (juce::File (OSMIRA_ART_MANIFEST).loadFileAsString(), manifest).wasOk());
    return manifest;
}

juce::Rectangle<float> readBounds (const juce::var& list)
{
    return { (float) list[0], (float) list[1], (float) list[2], (float) list[3] };
}

/** The font the art draws an item of the layout with: the item's, else its style's. */
juce::Font styleFont (const juce::var& item, const juce::var& style)
{
    const auto role = item.getProperty ("font", style.getProperty ("font", "legend")).toString();
    const auto size = (float) item.getProperty ("size", style.getProperty ("size", 17));
    auto font = halvane::gui::makeFont ("Oswald", size, role == "title");
    font.setExtraKerningFactor ((float) item.getProperty ("tracking", style.getProperty ("tracking", 0.05)));
    font.setHorizontalScale ((float) item.getProperty ("squeeze", 1.0));
    return font;
}

/** The manifest's caption boxes of the front panel, in front-panel coordinates. */
std::vector<std::pair<juce::String, juce::Rectangle<float>>> manifestCaptionBoxes()
{
    lookandfeel::registerEmbeddedFonts();
    const auto layout = readManifest()["layouts"]["frontPanel"];
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> boxes;

    const auto titleBar = (float) layout.getProperty ("titleBarHeight", 24);
    for (const auto& section : *layout["sections"].getArray())
        if (const auto title = section["title"].toString(); title.isNotEmpty())
        {
            const auto bounds = readBounds (section["bounds"]);
            boxes.push_back ({ "title " + title, bounds.withHeight (titleBar).withTrimmedLeft (20.0f).withWidth (200.0f) });
        }

    const auto captionStyle = layout["captionStyle"];
    for (const auto& rule : *layout["rules"].getArray())
    {
        const auto font = styleFont (rule, captionStyle);
        const auto width = font.getStringWidthFloat (rule["text"].toString()) + 4.0f;
        const auto centre = ((float) rule["from"] + (float) rule["to"]) * 0.5f;
        boxes.push_back ({ "rule " + rule["text"].toString(),
                           { centre - width * 0.5f, (float) rule["y"] - font.getHeight() * 0.5f, width, font.getHeight() } });
    }

    const auto legendStyle = layout["legendStyle"];
    for (const auto& legend : *layout["legends"].getArray())
    {
        const auto font = styleFont (legend, legendStyle);
        const auto width = font.getStringWidthFloat (legend["text"].toString()) + 4.0f;
        boxes.push_back ({ "legend " + legend["text"].toString(),
                           { (float) legend["at"][0] - width * 0.5f, (float) legend["at"][1], width, font.getHeight() } });
    }

    for (const auto& text : *layout["texts"].getArray())
        boxes.push_back ({ "text " + text["text"].toString(), readBounds (text["bounds"]) });

    return boxes;
}

/** Labels and text buttons with caption text, and image buttons whose art carries a label or an
    icon, under `root`, in the picture's pixels. */
void collectComponentCaptions (juce::Component& editor, juce::Component& component, const std::map<juce::String, juce::var>& art,
                               std::vector<Caption>& out)
{
    for (auto* child : component.getChildren())
    {
        // the editor is not on screen: the visible ones of the visible ones
        if (! child->isVisible())
            continue;

        const auto box = editor.getLocalArea (child, child->getLocalBounds());
        if (auto* label = dynamic_cast<juce::Label*> (child);
            label != nullptr && dynamic_cast<juce::Slider*> (label->getParentComponent()) == nullptr && isCaptionText (label->getText()))
        {
            out.push_back ({ "label " + label->getText(), box });
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && isCaptionText (button->getButtonText()))
        {
            out.push_back ({ "text button " + button->getButtonText(), box });
        }
        else if (auto* drawable = dynamic_cast<juce::DrawableButton*> (child))
        {
            out.push_back ({ "icon button " + drawable->getName() + " " + drawable->getTooltip(), box });
        }
        else
        {
            const components::FilmStrip* strip = nullptr;
            if (auto* toggle = dynamic_cast<components::ToggleButton*> (child))
                strip = &toggle->getStrip();
            else if (auto* plain = dynamic_cast<components::Button*> (child))
                strip = &plain->getStrip();

            if (strip != nullptr)
                if (const auto entry = art.find (strip->getImageName()); entry != art.end())
                {
                    const auto& options = entry->second["options"];
                    if (options.hasProperty ("label") || options.hasProperty ("icon"))
                        out.push_back ({ "image button " + entry->first, box });
                }
        }

        collectComponentCaptions (editor, *child, art, out);
    }
}

class EditorCaptionsTest : public PanelFixture
{
public:
    EditorCaptionsTest()
    {
        PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment { juce::Rectangle<int> (0, 0, 7680, 4320), false });
    }

    ~EditorCaptionsTest() override
    {
        editor.reset();
        PluginEditor::setHostEnvironmentOverride (std::nullopt);
    }

    /** Every caption of the editor opened at half size in one layout, with its measured height. */
    std::vector<std::pair<Caption, std::optional<int>>> measure (bool extended)
    {
        processor->getUserSettings().getTree().setProperty ("scaleFactor", (double) captionScale, nullptr);
        processor->getUserSettings().getTree().setProperty ("extendedMode", extended, nullptr);
        editor.reset();
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        std::vector<Caption> captions;
        auto& main = editor->getPanel().getMainPanel();
        for (const auto& [what, box] : manifestCaptionBoxes())
            captions.push_back ({ what, editor->getLocalArea (&main, box).getSmallestIntegerContainer() });

        std::map<juce::String, juce::var> art;
        const auto manifest = readManifest();
        for (const auto& entry : *manifest["entries"].getArray())
            art[entry["name"].toString()] = entry;
        collectComponentCaptions (*editor, editor->getPanel(), art, captions);

        std::vector<std::pair<Caption, std::optional<int>>> measured;
        for (const auto& caption : captions)
            measured.push_back ({ caption, inkHeight (picture, caption.box) });
        return measured;
    }

    std::unique_ptr<PluginEditor> editor;
};
} // namespace

TEST_F (EditorCaptionsTest, EveryCaptionAndIconIsAtLeastSevenPixelsTallAtHalfSize)
{
    for (const auto extended : { false, true })
    {
        SCOPED_TRACE (extended ? "extended layout" : "normal layout");
        auto measured = measure (extended);
        ASSERT_GT (measured.size(), 100u);
        std::sort (measured.begin(), measured.end(), [] (const auto& a, const auto& b) { return a.second.value_or (0) < b.second.value_or (0); });

        std::cout << (extended ? "extended" : "normal") << " layout, the smallest captions at scale 0.5 (pixels):\n";
        for (size_t i = 0; i < std::min<size_t> (juce::SystemStats::getEnvironmentVariable ("OSMIRA_LIST_CAPTIONS", "12").getIntValue(), measured.size()); ++i)
            std::cout << "  " << measured[i].second.value_or (0) << "  " << measured[i].first.what << "\n";

        for (const auto& [caption, height] : measured)
        {
            ASSERT_TRUE (height.has_value()) << caption.what << " shows no ink in " << caption.box.toString();
            if (const auto exception = cannotGrow.find (caption.what); exception != cannotGrow.end())
                EXPECT_GE (*height, exception->second.atLeast) << caption.what << ": " << exception->second.reason;
            else
                EXPECT_GE (*height, minimumCapHeight) << caption.what << " in " << caption.box.toString();
        }
    }
}
} // namespace osmira::testing
