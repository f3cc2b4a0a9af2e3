// Readable at the size the editor opens: the whole editor rendered at scale 0.5 with the build's own
// art, and in every caption box (the art manifest's titles, rule captions, legends and texts, the
// labels, value readouts and text buttons the panels, header and footer draw, the labels and icons
// of the image buttons) the glyphs' ink is found and measured. Capital letters and icons are at
// least 7 pixels tall there (14 design pixels). The texts the editor draws itself (labels, value
// readouts, displays, alerts and their buttons) also stand out from their ground by a contrast of
// at least 4.5 : 1 (relative luminance as the web's accessibility guidelines define it). The
// settings dialog, a window of its own that is not scaled, is measured at its own size.

#include "PanelTestFixture.h"
#include "TextInk.h"
#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"
#include "HV_Shared_Lib/gui/UnopenedLinkAlert.h"
#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "browser/LayerBrowser.h"
#include "editor/PluginFrame.h"
#include "components/Button.h"
#include "components/Slider.h"
#include "components/ToggleButton.h"
#include "editor/PluginEditor.h"
#include "lookandfeel/Fonts.h"
#include "panels/LayerDisplay.h"

#include <algorithm>
#include <cmath>
#include <numeric>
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
    bool drawnByEditor = false; // text the editor draws itself (not the art): its contrast is checked too
    bool inactive = false;      // dimmed with its inactive control, as the guidelines allow: no contrast asked
    bool byLine = false;        // text of several lines: each line's capitals are measured, the smallest counts
};

/** A control dimmed as inactive: it or one of its parents is drawn translucent. */
bool isDimmed (juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (c->getAlpha() < 1.0f)
            return true;
    return false;
}

constexpr double minimumContrast = 4.5;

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
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().trim().isNotEmpty())
        {
            // captions, and the value readouts and displays of sliders and dropdowns
            const auto inSlider = dynamic_cast<juce::Slider*> (label->getParentComponent()) != nullptr;
            const auto textArea = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            out.push_back ({ (inSlider ? "readout " : "label ") + label->getText() + " of " + label->getParentComponent()->getName(),
                             editor.getLocalArea (child, textArea), true, isDimmed (*label) });
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText().trim().isNotEmpty())
        {
            out.push_back ({ "text button " + button->getButtonText(), box, true, isDimmed (*button) });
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
            else if (auto* slider = dynamic_cast<components::Slider*> (child); slider != nullptr && slider->getStrip().hasImage())
                if (const auto entry = art.find (slider->getStrip().getImageName());
                    entry != art.end() && entry->second["painter"].toString() == "dropdown")
                {
                    // the choice the dropdown's art shows, inside its glass and left of its chevron
                    const auto glass = child->getLocalBounds().reduced (child->getWidth() / 20, child->getHeight() / 6);
                    out.push_back ({ "dropdown " + entry->first, editor.getLocalArea (child, glass.withTrimmedRight (child->getHeight())) });
                    continue;
                }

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
    std::vector<std::pair<Caption, std::optional<Ink>>> measure (bool extended)
    {
        processor->getUserSettings().getTree().setProperty ("scaleFactor", (double) captionScale, nullptr);
        processor->getUserSettings().getTree().setProperty ("extendedMode", extended, nullptr);
        // the cross-modulation editors active, so their readouts are measured at full strength
        setPlain ("Osc1FreqXlfoAmnt", extended ? 0.4f : 0.0f, 1);
        setPlain ("Osc1FreqXadsrAmnt", extended ? 0.4f : 0.0f, 1);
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

        return measureAll (picture, captions);
    }

    static std::vector<std::pair<Caption, std::optional<Ink>>> measureAll (const juce::Image& picture, const std::vector<Caption>& captions)
    {
        std::vector<std::pair<Caption, std::optional<Ink>>> measured;
        for (const auto& caption : captions)
        {
            auto ink = measureInk (picture, caption.box);
            if (const auto lines = measureLineHeights (picture, caption.box); ink && caption.byLine && ! lines.empty())
                ink->height = *std::min_element (lines.begin(), lines.end());
            measured.push_back ({ caption, ink });
        }
        return measured;
    }

    /** Checks every caption's height and, for the texts the editor draws, its contrast; prints the
        smallest and the faintest. */
    static void check (std::vector<std::pair<Caption, std::optional<Ink>>> measured, const juce::String& where)
    {
        const auto listed = (size_t) juce::SystemStats::getEnvironmentVariable ("OSMIRA_LIST_CAPTIONS", "12").getIntValue();
        std::sort (measured.begin(), measured.end(),
                   [] (const auto& a, const auto& b) { return a.second.has_value() && b.second.has_value() ? a.second->height < b.second->height : ! a.second.has_value(); });
        std::cout << where << ", the smallest texts (pixels):\n";
        for (size_t i = 0; i < std::min (listed, measured.size()); ++i)
            std::cout << "  " << (measured[i].second ? measured[i].second->height : 0) << "  " << measured[i].first.what << "\n";

        std::sort (measured.begin(), measured.end(),
                   [] (const auto& a, const auto& b) { return a.second.has_value() && b.second.has_value() ? a.second->contrast < b.second->contrast : ! a.second.has_value(); });
        std::cout << where << ", the faintest texts the editor draws (contrast : 1):\n";
        size_t shown = 0;
        for (size_t i = 0; i < measured.size() && shown < listed; ++i)
            if (measured[i].first.drawnByEditor && ! measured[i].first.inactive && measured[i].second)
            {
                std::cout << "  " << juce::String (measured[i].second->contrast, 2) << "  " << measured[i].first.what << "\n";
                ++shown;
            }

        for (const auto& [caption, ink] : measured)
        {
            ASSERT_TRUE (ink.has_value()) << caption.what << " shows no ink in " << caption.box.toString();
            if (const auto exception = cannotGrow.find (caption.what); exception != cannotGrow.end())
                EXPECT_GE (ink->height, exception->second.atLeast) << caption.what << ": " << exception->second.reason;
            else
                EXPECT_GE (ink->height, minimumCapHeight) << caption.what << " in " << caption.box.toString();
            if (caption.drawnByEditor && ! caption.inactive)
                EXPECT_GE (ink->contrast, minimumContrast) << caption.what << " in " << caption.box.toString();
        }
    }

    /** The texts of a standing alert, in the picture's pixels: title, message, buttons, text box. */
    static std::vector<Caption> alertCaptions (juce::Component& root, halvane::gui::AlertComponentBase& alert)
    {
        const auto area = [&] (juce::Rectangle<float> share)
        {
            const auto w = (float) alert.getWidth(), h = (float) alert.getHeight();
            const juce::Rectangle<int> inAlert (juce::roundToInt (share.getX() * w), juce::roundToInt (share.getY() * h),
                                                juce::roundToInt (share.getWidth() * w), juce::roundToInt (share.getHeight() * h));
            return root.getLocalArea (&alert, inAlert);
        };

        std::vector<Caption> captions { { "alert title " + alert.getTitle(), area ({ 0.25f, 0.05f, 0.5f, 0.15f }), true } };
        auto* prompt = dynamic_cast<halvane::gui::AlertWithTextbox*> (&alert);
        if (alert.getMessage().isNotEmpty())
            captions.push_back ({ "alert message " + alert.getMessage(),
                                  area (prompt != nullptr ? juce::Rectangle<float> { 0.2f, 0.3f, 0.6f, 0.2f } : juce::Rectangle<float> { 0.05f, 0.3f, 0.9f, 0.48f }),
                                  true, false, true });
        if (prompt != nullptr)
            captions.push_back ({ "alert text box " + prompt->textEditor->getText(),
                                  root.getLocalArea (prompt->textEditor.get(), prompt->textEditor->getLocalBounds().reduced (4)), true, false, true });
        if (auto* job = dynamic_cast<halvane::gui::AlertWithProgressBar*> (&alert))
        {
            auto& bar = job->getProgressBar();
            captions.push_back ({ "alert progress bar",
                                  root.getLocalArea (&bar, bar.getLocalBounds().reduced (bar.getHeight() / 4, bar.getHeight() / 6)), true });
        }
        if (auto* withButtons = dynamic_cast<halvane::gui::AlertWithButtons*> (&alert))
            for (int i = 0; i < withButtons->getNumButtons(); ++i)
            {
                auto* button = withButtons->getButton (i);
                // inside the button's frame
                const auto inner = button->getLocalBounds().reduced (juce::jmax (4, button->getWidth() / 12), juce::jmax (4, button->getHeight() / 6));
                captions.push_back ({ "alert button " + button->getButtonText(), root.getLocalArea (button, inner), true });
            }
        return captions;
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
        check (std::move (measured), extended ? "extended layout at scale 0.5" : "normal layout at scale 0.5");
    }
}

TEST_F (EditorCaptionsTest, EveryAlertOfTheEditorReadsAtHalfSize)
{
    measure (false);
    auto& panel = editor->getPanel();
    auto& layers = panel.getMainPanel().layers;
    layers.layerBrowser.bringUpToDate();
    ASSERT_NE (layers.layerBrowserView, nullptr);

    // a question, a prompt of the layer browser (its section is small) and one of the patch browser,
    // the path of a file no program showed, and a background job's progress, one at a time
    std::atomic<bool> release { false };
    const std::vector<std::function<halvane::gui::AlertComponentBase*()>> alerts {
        [&] {
            return panel.getAlertManager().showAlertWithButtons (
                "WARNING", "All MIDI CC mappings will be removed. Do you want to continue?\nPress No to keep them.", {}, { "Yes", "No" });
        },
        [&] {
            auto* prompt = layers.layerBrowserView->getAlertManager().showAlertWithTextbox ("RENAME PATCH", "Enter a new name", {}, { "Confirm", "Cancel" });
            prompt->textEditor->setText ("Warm Pad");
            return prompt;
        },
        [&] {
            auto* prompt = panel.getPatchBrowser().getAlertManager().showAlertWithTextbox ("RENAME COLLECTION", "Enter a new name", {}, { "Confirm", "Cancel" });
            prompt->textEditor->setText ("Evening Set");
            return prompt;
        },
        [&] {
            // no file manager took a patch file's folder
            return halvane::gui::UnopenedLinkAlert::show (panel.getPatchBrowser().getAlertManager(), "ERROR",
                                                          halvane::ptb::PatchBrowserTexts::patchFileNotShown,
                                                          getDataFolders().getUserPatchFolder().getChildFile ("Cello & Violins Split.xml").getFullPathName());
        },
        [&] {
            return panel.getAlertManager().showAlertWithThread (
                "RESCANNING LIBRARY",
                [&release] (halvane::gui::AlertWithThread* alert)
                {
                    alert->setProgress (0.42);
                    while (! release && ! alert->shouldExit())
                        juce::Thread::sleep (5);
                },
                {});
        },
    };

    for (const auto& show : alerts)
    {
        auto* alert = show();
        SCOPED_TRACE (alert->getTitle().toStdString());
        ASSERT_TRUE (editor->isParentOf (alert));
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        check (measureAll (picture, alertCaptions (*editor, *alert)), "alert " + alert->getTitle() + " at scale 0.5");
        release = true;
        alert->setVisible (false); // closes it; a job's alert waits for its job
        osmira::test::pumpMessagesFor (20);
    }
}

TEST_F (EditorCaptionsTest, TheLayerPlateReadsTheLongestNamesAndTheNoticeOfACutNameReadsToo)
{
    // The factory names that take the plate's font the most room, widest first.
    lookandfeel::registerEmbeddedFonts();
    std::vector<std::pair<float, juce::File>> factory;
    for (const auto& file : juce::File (OSMIRA_FACTORY_COLLECTION).findChildFiles (juce::File::findFiles, true, "*.xml"))
        factory.push_back ({ lookandfeel::makeLegendFont().getStringWidthFloat (PatchManager::readPatchNameFromFile (file.getFullPathName())), file });
    ASSERT_GE (factory.size(), 3u);
    std::sort (factory.begin(), factory.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    // A name longer than a file may keep: cut to 128 characters when it is read.
    const auto longName = juce::String::repeatedString ("Evening Strings Over Distant Hills ", 6).trim();
    const auto longFile = getDataFolders().getFactoryFolder().getParentDirectory().getChildFile ("Long.xml");
    {
        auto xml = juce::parseXML (factory.front().second);
        ASSERT_NE (xml, nullptr);
        xml->getChildByName ("metadata")->setAttribute ("name", longName);
        ASSERT_TRUE (xml->writeTo (longFile));
    }
    const auto cutName = longName.substring (0, 128);

    measure (false);
    auto& display = editor->getPanel().getMainPanel().layers.displayA;
    auto& label = display.getNameLabel();

    struct Case
    {
        juce::File file;
        juce::String name;
        bool whole;
    };
    std::vector<Case> cases;
    for (size_t i = 0; i < 3; ++i)
        cases.push_back ({ factory[i].second, PatchManager::readPatchNameFromFile (factory[i].second.getFullPathName()), true });
    cases.push_back ({ longFile, cutName, false });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        processor->getUserNotices().takePending();
        ASSERT_TRUE (patches().loadPatchFile (c.file.getFullPathName()));
        ASSERT_TRUE (osmira::test::pumpMessagesUntil ([&] { return label.getText() == c.name; })) << label.getText();
        EXPECT_EQ (display.layerButton.getTooltip(), c.name) << "the plate's tooltip holds the whole name";

        // One line in the plate's own font, the whole name when it is a factory name.
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (label.getFont(), c.name, area.getX(), area.getY(), area.getWidth(), area.getHeight(), label.getJustificationType(), 1,
                              label.getMinimumHorizontalScale());
        ASSERT_GT (glyphs.getNumGlyphs(), 0);
        EXPECT_EQ (glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getCharacter() == c.name.getLastCharacter(), c.whole)
            << (c.whole ? "a factory name shows whole" : "a name too long for the plate is shortened");
        EXPECT_GE (label.getFont().getHeight(), lookandfeel::makeLegendFont().getHeight()) << "it is never set smaller to fit";

        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto lines = measureLineHeights (picture, editor->getLocalArea (&label, area.toNearestInt()));
        ASSERT_EQ (lines.size(), 1u) << "one line";
        std::cout << "layer plate, capitals " << lines.front() << " pixels: " << label.getText() << "\n";
        EXPECT_GE (lines.front(), minimumCapHeight) << "capitals of the plate";

        // The load of the long name is told in a notice: every line of it reads.
        if (c.whole)
            continue;

        const auto notices = processor->getUserNotices().takePending();
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_TRUE (notices.front().message.contains ("the name (cut to 128 characters)")) << notices.front().message;
        auto* alert = editor->getPanel().getAlertManager().showAlertWithButtons (notices.front().title, notices.front().message, {}, { "Close" });
        ASSERT_NE (alert, nullptr);
        const auto withNotice = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        check (measureAll (withNotice, alertCaptions (*editor, *alert)), "the notice of a cut name at scale 0.5");

        // the message may take the alert's width and its height down to the buttons
        const auto room = editor->getLocalArea (alert, alert->getLocalBounds().getProportion (juce::Rectangle<float> (0.05f, 0.3f, 0.9f, 0.48f)));
        const auto messageLines = measureLineHeights (withNotice, room);
        ASSERT_FALSE (messageLines.empty());
        std::cout << "notice of a cut name, capitals of its lines (pixels):";
        for (const auto height : messageLines)
            std::cout << " " << height;
        std::cout << "\n";
        for (size_t i = 0; i < messageLines.size(); ++i)
            EXPECT_GE (messageLines[i], minimumCapHeight) << "line " << i + 1 << " of the notice";
        alert->setVisible (false);
        osmira::test::pumpMessagesFor (20);
    }
}

TEST_F (EditorCaptionsTest, TheSettingsDialogAndItsAlertReadAtTheirOwnSize)
{
    lookandfeel::registerEmbeddedFonts();
    auto settings = std::make_shared<juce::ValueTree> (processor->getUserSettings().getTree());
    halvane::gui::PluginSettingsDialogue dialogue (settings, components::PluginFrame::createSettingsList(), processor.get());
    dialogue.setSize (600, 700);
    dialogue.linkOpener.launcher = [] (const juce::String&, const std::function<bool()>&) { return false; }; // no web browser
    dialogue.manualButton.triggerClick();
    ASSERT_TRUE (osmira::test::pumpMessagesUntil ([&] { return dialogue.alerts.getNumAlerts() > 0; }));
    auto* alert = dialogue.alerts.getAlert (0);
    const auto withAlert = dialogue.createComponentSnapshot (dialogue.getLocalBounds(), true, 1.0f);
    check (measureAll (withAlert, alertCaptions (dialogue, *alert)), "the manual's address in the settings dialog");

    alert->setVisible (false); // closes it
    std::vector<Caption> captions;
    collectComponentCaptions (dialogue, dialogue, {}, captions);
    check (measureAll (dialogue.createComponentSnapshot (dialogue.getLocalBounds(), true, 1.0f), captions), "settings dialog");
}
} // namespace osmira::testing
