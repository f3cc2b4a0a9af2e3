/*
 * Opens the complete editor on a processor and checks what depends on the whole of it: the layer
 * browser stays inside its section and the editor at several scales, and the name plates are right
 * as soon as the editor is up. State goes in before the editor is built: the scale is written to
 * the user settings and patches are saved and loaded first. The old editor is destroyed before the
 * next one is created.
 */
#include "PanelTestFixture.h"
#include "editor/PluginEditor.h"
#include "panels/LayersPanel.h"

namespace osmira::testing
{
namespace
{
/** The whole editor opened on a fresh processor, as a host opens it. */
class LayerBrowserInEditorTest : public PanelFixture
{
public:
    LayerBrowserInEditorTest()
    {
        // A display large enough for the largest scale.
        PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment { juce::Rectangle<int> (0, 0, 7680, 4320), false });
    }

    ~LayerBrowserInEditorTest() override
    {
        // The editor goes while the host override it was opened under still holds.
        editor.reset();
        // The override is static and would otherwise carry over into later tests in the same
        // process.
        PluginEditor::setHostEnvironmentOverride (std::nullopt);
    }

    PluginEditor& openEditor (double scale = 0.5)
    {
        // createEditorIfNeeded() hands back the active editor if there is one, so the old one must
        // be gone before a new scale can take effect.
        editor.reset();
        // Written before the editor is created, and with no undo manager, so it adds no undo step.
        processor->getUserSettings().getTree().setProperty ("scaleFactor", scale, nullptr);
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    panels::LayersPanel& layers() { return editor->getPanel().getMainPanel().layers; }

    /** Saves the current sound with both layers heard, into the factory patch folder or a folder of it. */
    juce::File savePatch (const juce::String& name, const juce::String& folderName = {})
    {
        setPlain ("LayerMode", 2.0f);
        auto folder = patches().getInitPatchFile().getParentDirectory();
        // An empty folder name keeps the factory patch folder itself, which is where the "Init"
        // case saves.
        if (folderName.isNotEmpty())
            folder = folder.getChildFile (folderName);
        folder.createDirectory();
        EXPECT_TRUE (patches().savePatch (juce::ValueTree ("metadata", { { "name", name }, { "collection", "User" } }), folder.getFullPathName(), false));
        return folder.getChildFile (name + ".xml");
    }

    std::unique_ptr<PluginEditor> editor;
};

/** Every component under `root` that is shown, down to but not into scrolled content, with its
    bounds in `root`'s space. */
void collectShown (juce::Component& root, juce::Component& component, std::vector<std::pair<juce::String, juce::Rectangle<int>>>& out)
{
    for (auto* child : component.getChildren())
    {
        // A hidden or empty child is skipped together with everything inside it.
        if (! child->isVisible() || child->getBounds().isEmpty())
            continue;
        // Unnamed components are listed by their class name, so a failure message can still point
        // at one.
        out.emplace_back (child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name()),
                          root.getLocalArea (child, child->getLocalBounds()));
        // The viewport itself is recorded, but its content may rightly reach beyond the visible
        // area.
        if (dynamic_cast<juce::Viewport*> (child) == nullptr)
            collectShown (root, *child, out);
    }
}

TEST_F (LayerBrowserInEditorTest, TheLayerBrowserAndEverythingInItStayInsideTheLayersSectionAndTheEditor)
{
    // The casts keep the last scale from being an integer division.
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
        // Conversion through the whole parent chain also catches a section that itself reaches
        // beyond the editor.
        const auto inEditor = opened.getLocalArea (&browser, browser.getLocalBounds());
        EXPECT_TRUE (opened.getLocalBounds().contains (inEditor)) << inEditor.toString() << " in " << opened.getLocalBounds().toString();

        std::vector<std::pair<juce::String, juce::Rectangle<int>>> shown;
        collectShown (browser, browser, shown);
        // Keeps the loop below from passing on a nearly empty list.
        EXPECT_GT (shown.size(), 10u);
        for (const auto& [name, bounds] : shown)
            EXPECT_TRUE (browser.getLocalBounds().contains (bounds)) << name << " at " << bounds.toString();
    }
}

TEST_F (LayerBrowserInEditorTest, TheNamePlatesShowTheLoadedSoundAsSoonAsTheEditorOpens)
{
    // A badge number of 0 means that neither badge is shown; 1 or 2 names the patch layer the
    // sound came from.
    struct Case
    {
        const char* what;
        std::function<void()> load;
        juce::String nameA, nameB;
        int badgeA, badgeB;
    };

    const Case cases[] = {
        { "a fresh instrument, nothing loaded", [] {}, "Init", "Init", 0, 0 },
        { "the factory Init patch", [this] { patches().loadPatchFile (savePatch ("Init").getFullPathName()); }, "Init", "Init", 0, 0 },
        { "a library patch", [this] { patches().loadPatchFile (savePatch ("Glass Pad", "Saved").getFullPathName()); }, "Glass Pad",
          "Glass Pad", 1, 2 },
        { "layer B taken from another patch",
          [this]
          {
              // Layer 1 of "Deep Bass" goes into layer 2, so plate B shows badge 1, while a whole
              // patch gives it badge 2.
              const auto other = savePatch ("Deep Bass", "Saved");
              patches().loadPatchFile (savePatch ("Glass Pad", "Saved").getFullPathName());
              patches().loadLayerFromFile (other.getFullPathName(), 1, 2);
          },
          "Glass Pad", "Deep Bass", 1, 1 },
    };

    // The processor is shared by the cases, so the fresh instrument has to come first.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With no editor open during the load, the new plates can only take their names from
        // stored state.
        editor.reset();
        c.load();
        openEditor();
        ASSERT_NE (editor, nullptr);
        auto& a = layers().displayA;
        auto& b = layers().displayB;
        EXPECT_EQ (a.getNameLabel().getText(), c.nameA);
        EXPECT_EQ (b.getNameLabel().getText(), c.nameB);
        EXPECT_EQ (a.isBadgeShown (1), c.badgeA == 1);
        EXPECT_EQ (a.isBadgeShown (2), c.badgeA == 2);
        EXPECT_EQ (b.isBadgeShown (1), c.badgeB == 1);
        EXPECT_EQ (b.isBadgeShown (2), c.badgeB == 2);
        EXPECT_GT (a.getNameLabel().getWidth(), 0);
        EXPECT_FALSE (a.isEdited());
    }
}
} // namespace
} // namespace osmira::testing
