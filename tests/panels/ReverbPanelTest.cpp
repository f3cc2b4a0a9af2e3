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
    for (const auto& [name, index] : { std::pair { "Huge", 4 }, std::pair { "slapback", 0 }, std::pair { " Large ", 3 } })
    {
        presets.setValue (presets.getValueFromText (name), juce::sendNotificationSync);
        EXPECT_EQ ((int) settings().getProperty ("reverbPreset"), index) << name;
    }
}

TEST_F (ReverbTest, ThePresetShownFollowsTheStoredOneAlsoAfterARestore)
{
    settings().setProperty ("reverbPreset", 2);
    panels::ReverbPanel panel (parameters(), settings());
    auto& presets = panel.preset.getControl();
    EXPECT_EQ (presets.getTextFromValue (presets.getValue()), "Medium");

    // A restore while the panel is open.
    PluginProcessor source;
    source.getInstanceSettings().setProperty ("reverbPreset", 3);
    juce::MemoryBlock state;
    source.getStateInformation (state);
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
} // namespace
} // namespace osmira::testing
