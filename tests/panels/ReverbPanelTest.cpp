/*
 * Builds the reverb panel directly on a processor's parameters and settings, then checks its
 * preset choice, its lock and its layout. The chosen preset is an index stored in the instance
 * settings: the control writes it there, and a state restore has to reach an open panel from
 * there. Positions are compared with fixed coordinates.
 */
#include "PanelTestFixture.h"
#include "panels/ReverbPanel.h"

namespace osmira::testing
{
namespace
{
using ReverbTest = PanelFixture;

TEST_F (ReverbTest, ChoosingAPresetStoresItsIndex)
{
    panels::ReverbPanel panel (parameters(), settings());
    auto& presets = panel.preset.getControl();
    // The names go through the control's own text parsing, where case and surrounding spaces must
    // not matter: "slapback" gives 0 and " Large " gives 3.
    for (const auto& [name, index] : { std::pair { "Huge", 4 }, std::pair { "slapback", 0 }, std::pair { " Large ", 3 } })
    {
        presets.setValue (presets.getValueFromText (name), juce::sendNotificationSync);
        EXPECT_EQ ((int) settings().getProperty ("reverbPreset"), index) << name;
    }
}

TEST_F (ReverbTest, ThePresetShownFollowsTheStoredOneAlsoAfterARestore)
{
    // Stored before the panel is built, so the first check covers what the constructor picks up,
    // not a later update.
    settings().setProperty ("reverbPreset", 2);
    panels::ReverbPanel panel (parameters(), settings());
    auto& presets = panel.preset.getControl();
    EXPECT_EQ (presets.getTextFromValue (presets.getValue()), "Medium");

    // A restore while the panel is open.
    PluginProcessor source;
    source.getInstanceSettings().setProperty ("reverbPreset", 3);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    // The panel is showing index 2 when the restore brings 3. Its text must follow, and the final
    // check makes sure it has not written its old index back.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (presets.getTextFromValue (presets.getValue()), "Large");
    EXPECT_EQ ((int) settings().getProperty ("reverbPreset"), 3);
}

TEST_F (ReverbTest, TheLockLeavesTheEnablesAndThePresetFree)
{
    panels::ReverbPanel panel (parameters(), settings());
    settings().setProperty ("lockFx4", true);
    EXPECT_TRUE (locked ("ReverbDecay"));
    EXPECT_FALSE (locked ("FxReverbEnableA"));
    EXPECT_FALSE (locked ("FxReverbEnableB"));
    EXPECT_EQ (panel.selector.dropdown.getTextFromValue (0.0), "Reverb");
}

TEST_F (ReverbTest, ControlsSitAtTheirAnchors)
{
    panels::ReverbPanel panel (parameters(), settings());
    panel.resized();
    // Transcribed from the panel's design: caption, parameter, anchor.
    const std::vector<std::tuple<const char*, const char*, int, int>> expected {
        { "PRE", "ReverbPredelay", 24, 64 },   { "SIZE", "ReverbSize", 122, 64 },     { "FREQ", "ReverbModFreq", 220, 64 },
        { "DEPTH", "ReverbModDpth", 318, 64 }, { "DECAY", "ReverbDecay", 122, 160 }, { "FILTER", "ReverbFilter", 220, 160 },
        { "LEVEL", "ReverbLevel", 318, 160 },
    };
    // This has to stop the test on a mismatch, because the loop uses the expected list's indices
    // on panel.knobs.
    ASSERT_EQ (panel.knobs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [caption, id, x, y] = expected[i];
        auto& knob = *panel.knobs[i];
        EXPECT_EQ (knob.getCaption().getText(), caption);
        EXPECT_EQ (knob.getControl().getParameterID(), id);
        // Anchors leave out the extra width, half of which lies to the left. With an extra width
        // of 10, anchor 122 would mean a position of 117.
        EXPECT_EQ (knob.getPosition(), juce::Point<int> (x - knob.getExtraWidth() / 2, y)) << caption;
    }
    EXPECT_EQ (panel.preset.getPosition(), juce::Point<int> (24 - panel.preset.getExtraWidth() / 2, 159));
    EXPECT_EQ (panel.preset.getCaption().getText(), "PRESET");
    EXPECT_EQ (panel.modLabel.getBounds(), juce::Rectangle<int> (252 + 21, 46, 58, 20));
    // The fixture installs the build's real image archive, so this compares the panel with the
    // actual artwork's size.
    EXPECT_EQ (panel.getLocalBounds(), image ("backgrounds/fx-delay-reverb-panel.png").getBounds());
}
} // namespace
} // namespace osmira::testing
