/*
 * Checks how the plugin editor sizes itself, scales its panel and keeps its settings while it
 * opens, is dragged, changes layout and closes. The tests write settings, open an editor through
 * the fixture and read back its bounds, its constrainer and the settings tree. The panel keeps its
 * design size and is scaled by a transform, so window width, stored scale and transform must
 * agree: 2600 design pixels at 0.5 make a 1300 pixel window. Whatever an opening depends on has to
 * be in place before openEditor() is called.
 */
#include "EditorTestFixture.h"

#include "processor/SettingsTree.h"

#include <cmath>

using osmira::testing::EditorFixture;
using Panel = osmira::panels::PluginPanel;

namespace
{
float scaleOf (const juce::Component& component)
{
    return component.getTransform().mat00;
}

/** Drags the editor's right edge to the given width, through its constrainer. */
void dragRightEdgeTo (PluginEditor& editor, int width)
{
    // The flags name the edges being stretched: top, left, bottom, right. With the right edge
    // alone moving, a fixed aspect ratio keeps the requested width, within the limits, and works
    // out the height from it.
    editor.getConstrainer()->setBoundsForComponent (&editor, editor.getBounds().withWidth (width), false, false, false, true);
}

/** Drags the bottom-right corner to a size far from the aspect ratio. */
void dragCornerTo (PluginEditor& editor, int width, int height)
{
    editor.getConstrainer()->setBoundsForComponent (&editor, editor.getBounds().withSize (width, height), false, false, true,
                                                    true);
}
} // namespace

// The window size expected at scale 0.5; designHeight is the panel's own height before its
// transform.
struct OpeningSize
{
    bool extended;
    int width, height, designHeight;
};

class PluginEditorOpening : public EditorFixture, public ::testing::WithParamInterface<OpeningSize>
{
};

TEST_P (PluginEditorOpening, OpensAtTheStoredScaleWithThePanelAtItsDesignSize)
{
    const auto expected = GetParam();
    userSettings().setProperty ("extendedMode", expected.extended, nullptr);
    userSettings().setProperty ("scaleFactor", 0.5, nullptr);

    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), expected.width);
    EXPECT_EQ (editor->getHeight(), expected.height);
    EXPECT_EQ (editor->getPanel().getWidth(), Panel::designWidth);
    EXPECT_EQ (editor->getPanel().getHeight(), expected.designHeight);
    EXPECT_FLOAT_EQ (scaleOf (editor->getPanel()), 0.5f);
    EXPECT_EQ (editor->getPanel().getExtensionPanel().isVisible(), expected.extended);
    EXPECT_EQ (editor->getPanel().getBackground().getImageName(),
               expected.extended ? "backgrounds/main-extended.png" : "backgrounds/main.png");
}

// Half of 1223 is 611.5 and the window is expected at 611, so the half pixel is dropped; 1506
// halves evenly to 753.
INSTANTIATE_TEST_SUITE_P (BothLayouts, PluginEditorOpening,
                          ::testing::Values (OpeningSize{false, 1300, 611, 1223}, OpeningSize{true, 1300, 753, 1506}));

// The minimum is a quarter of the 2600 by 1223 design, with 305.75 cut to 305. The maximum is cut
// the same way: 1862.4 to 1862 and 1008.8 to 1008.
TEST_F (EditorFixture, ConstrainerKeepsAspectRatioMinimumAndDisplayLimit)
{
    userSettings().setProperty ("extendedMode", false, nullptr);
    auto editor = openEditor();
    const auto* constrainer = editor->getConstrainer();

    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 2600.0 / 1223.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 650);
    EXPECT_EQ (constrainer->getMinimumHeight(), 305);
    // 0.97 of a 1920 x 1040 user area.
    EXPECT_EQ (constrainer->getMaximumWidth(), 1862);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1008);

    dragCornerTo (*editor, 100, 40);
    EXPECT_GE (editor->getWidth(), 650);
    EXPECT_GE (editor->getHeight(), 305);
    // Whole pixels cannot meet the ratio exactly: 650 / 305 is 2.1311 against 2.1259, which the
    // tolerance admits.
    EXPECT_NEAR ((double)editor->getWidth() / editor->getHeight(), 2600.0 / 1223.0, 0.01);
}

// With the second field set, the expected limits match 0.92 of the display: 1766.4 cut to 1766 and
// 956.8 cut to 956. On the 7680 by 4320 display 0.97 would allow about 7449 by 4190, but twice the
// design is smaller and wins: 5200 by 3012, from the extended height of 1506.
TEST_F (EditorFixture, ReaperKeepsTheWindowSmallerAndLargeDisplaysStopAtTwiceTheDesign)
{
    PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment{juce::Rectangle<int> (0, 0, 1920, 1040), true});
    auto editor = openEditor();
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 1766);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 956);
    editor.reset();

    PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment{juce::Rectangle<int> (0, 0, 7680, 4320), false});
    userSettings().setProperty ("extendedMode", true, nullptr);
    editor = openEditor();
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 5200);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 3012);
}

TEST_F (EditorFixture, CornerResizerSitsInTheCornerAtItsScaledSize)
{
    auto editor = openEditor();
    const auto& corner = editor->getCornerResizer();

    EXPECT_TRUE (corner.isVisible());
    EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (editor->getWidth() - 16, editor->getHeight() - 16, 16, 16));
    // The last child lies on top and is asked first for mouse events; behind the panel the resizer
    // would not get the drag.
    EXPECT_EQ (editor->getIndexOfChildComponent (&corner), editor->getNumChildComponents() - 1);
}

// One drag has to reach the window, the stored scale (1950 / 2600 = 0.75), the panel's transform
// and the resizer. The larger display is needed because the limit on a 1920 pixel one is 1862.
TEST_F (EditorFixture, DraggingToWidth1950StoresScale075AndThePanelFollows)
{
    PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment{juce::Rectangle<int> (0, 0, 3840, 2100), false});
    userSettings().setProperty ("extendedMode", false, nullptr);
    auto editor = openEditor();

    dragRightEdgeTo (*editor, 1950);

    EXPECT_EQ (editor->getWidth(), 1950);
    EXPECT_NEAR (editor->getHeight(), 1950.0 * 1223.0 / 2600.0, 1.0);
    EXPECT_DOUBLE_EQ ((double)userSettings()["scaleFactor"], 0.75);
    EXPECT_FLOAT_EQ (scaleOf (editor->getPanel()), 0.75f);
    EXPECT_EQ (editor->getPanel().getBoundsInParent().getWidth(), 1950);
    EXPECT_NEAR (editor->getPanel().getBoundsInParent().getHeight(), 0.75 * 1223, 1.0);
    EXPECT_EQ (editor->getCornerResizer().getWidth(), 24);

    // The next editor opens at the stored size.
    editor.reset();
    editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 1950);
}

// No message loop runs between the change and the checks, so the open editor has to resize before
// setProperty returns. The height goes from about 917 to about 1129.
TEST_F (EditorFixture, SwitchingTheLayoutKeepsTheScale)
{
    PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment{juce::Rectangle<int> (0, 0, 3840, 2100), false});
    userSettings().setProperty ("extendedMode", false, nullptr);
    userSettings().setProperty ("scaleFactor", 0.75, nullptr);
    auto editor = openEditor();
    ASSERT_EQ (editor->getWidth(), 1950);

    userSettings().setProperty ("extendedMode", true, nullptr);

    EXPECT_EQ (editor->getWidth(), 1950);
    EXPECT_NEAR (editor->getHeight(), 0.75 * 1506, 1.0);
    EXPECT_TRUE (editor->getPanel().getExtensionPanel().isVisible());
    EXPECT_EQ (editor->getPanel().getHeight(), 1506);
    EXPECT_NEAR ((double)userSettings()["scaleFactor"], 0.75, 1.0e-6);
}

// The offset edit manager is reached through the processor and outlives the editor. An editor that
// lost focus or closed may not see the key come up, so both have to count as a release or the
// state would stick.
TEST_F (EditorFixture, AltKeySwitchesOffsetEditingUntilFocusIsLostOrTheEditorCloses)
{
    auto editor = openEditor();
    auto& offsetEdit = processor->getParameters().getOffsetEditManager();

    editor->updateAltKeyState (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (offsetEdit.isAltHeld());
    editor->updateAltKeyState (juce::ModifierKeys());
    EXPECT_FALSE (offsetEdit.isAltHeld());

    editor->updateAltKeyState (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    editor->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (offsetEdit.isAltHeld());

    editor->updateAltKeyState (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    editor.reset();
    EXPECT_FALSE (offsetEdit.isAltHeld());
}

namespace
{
/** Records the order in which the opening editor's broadcast reaches its listeners. */
struct BroadcastRecorder : public osmira::ActiveLayerManager::LayerListener, public juce::ValueTree::Listener
{
    explicit BroadcastRecorder (PluginProcessor& p) : processor (p) {}

    void activeLayerChanged (int) override { record ("layer"); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        record (tree.getType().toString() + "." + property.toString());
    }

    void record (const juce::String& event)
    {
        events.add (event);
        reverbsLoading.push_back (processor.getSynth (osmira::Enums::layerA).getEffects().getReverb().isLoading() &&
                                  processor.getSynth (osmira::Enums::layerB).getEffects().getReverb().isLoading());
    }

    PluginProcessor& processor;
    juce::StringArray events;
    std::vector<bool> reverbsLoading;
};
} // namespace

TEST_F (EditorFixture, OpeningAnnouncesTheLayerThenUserThenInstanceSettingsWithTheReverbsMarked)
{
    BroadcastRecorder recorder (*processor);
    processor->getParameters().getActiveLayerManager().addLayerListener (&recorder);
    userSettings().addListener (&recorder);
    instanceSettings().addListener (&recorder);

    auto editor = openEditor();

    // Detached right after opening, so the list holds nothing later and no pointer to this stack
    // object is left behind.
    processor->getParameters().getActiveLayerManager().removeLayerListener (&recorder);
    userSettings().removeListener (&recorder);
    instanceSettings().removeListener (&recorder);

    // The layer first, then every user setting in the tree's order, then every instance setting.
    juce::StringArray expected{"layer"};
    for (int i = 0; i < userSettings().getNumProperties(); ++i)
        expected.add ("userSettings." + userSettings().getPropertyName (i).toString());
    for (int i = 0; i < instanceSettings().getNumProperties(); ++i)
        expected.add ("instanceSettings." + instanceSettings().getPropertyName (i).toString());

    // Resizing while "extendedMode" is announced stores the scale again, which changes nothing.
    juce::StringArray broadcast;
    // Repeats of the scale factor alone are dropped; another event sent twice stays in and fails
    // the comparison.
    for (const auto& event : recorder.events)
        if (broadcast.isEmpty() || event != "userSettings.scaleFactor" || !broadcast.contains (event))
            broadcast.add (event);
    EXPECT_EQ (broadcast, expected);

    for (bool loading : recorder.reverbsLoading)
        EXPECT_TRUE (loading);
    EXPECT_FALSE (processor->getSynth (osmira::Enums::layerA).getEffects().getReverb().isLoading());
    EXPECT_FALSE (processor->getSynth (osmira::Enums::layerB).getEffects().getReverb().isLoading());
}

// Opening announces reverbPreset along with the other instance settings. If that counted as
// choosing the preset, it would overwrite what the user had edited since.
TEST_F (EditorFixture, OpeningWithAStoredReverbPresetLeavesEveryReverbParameterUnchanged)
{
    instanceSettings().setProperty ("reverbPreset", 3, nullptr); // Large: applies its values now

    // The user then edits every reverb value of both layers away from the preset.
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> reverbValues;
    for (auto* parameter : processor->getParameters().getValueTreeState().processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || !ranged->getParameterID().contains ("Reverb"))
            continue;
        // Moves the value by at least 0.29 into the other half of the range: 0.5 goes to 0.21 and
        // 0.49 to 0.83.
        ranged->setValueNotifyingHost (ranged->getValue() < 0.5f ? 0.83f : 0.21f);
        reverbValues.emplace_back (parameter, parameter->getValue());
    }
    // Keeps the checks below from passing on an empty list if the IDs stop matching.
    ASSERT_GE (reverbValues.size(), 14u);

    auto editor = openEditor();

    for (const auto& [parameter, value] : reverbValues)
        EXPECT_FLOAT_EQ (parameter->getValue(), value) << parameter->getName (64);

    // After opening, choosing a preset applies it again.
    instanceSettings().setProperty ("reverbPreset", 0, nullptr);
    int changed = 0;
    for (const auto& [parameter, value] : reverbValues)
        changed += parameter->getValue() != value ? 1 : 0;
    EXPECT_GT (changed, 0);
}

// Each round expects the width the previous one dragged to. The widths run from 901 to 1604,
// inside the limits of 650 and 1862, and a coarsely stored scale such as 901 / 2600 would show up
// as a lost pixel.
TEST_F (EditorFixture, OpensAndClosesManyTimesOnOneProcessor)
{
    int lastWidth = 1300;
    for (int i = 0; i < 20; ++i)
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), lastWidth); // never a pixel lost to rounding
        lastWidth = 901 + 37 * i;
        dragRightEdgeTo (*editor, lastWidth);
        ASSERT_EQ (editor->getWidth(), lastWidth);
        EXPECT_EQ (processor->getActiveEditor(), editor.get());
    }
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
    EXPECT_FALSE (processor->getParameters().getOffsetEditManager().isAltHeld());
}
