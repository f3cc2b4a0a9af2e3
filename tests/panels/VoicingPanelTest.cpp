/*
 * Checks when the voice count display is live and when it is blanked, as play mode, unison and the
 * edited layer change.
 */
#include "FrontPanelFixture.h"

namespace osmira::testing
{
namespace
{
class VoicingSection : public FrontPanelFixture
{
public:
    VoicingSection() { writeArchive ({{"displays/polyphony.png", makeStrip (10, 8, 6)}}); }

    bool countShown()
    {
        auto& display = panel->voicing.voiceCount;
        return display.isEnabled() && !display.getStrip().useFixedProportion;
    }

    // Blanked means disabled and pinned to proportion 0, which must also select frame 0. This is
    // not the plain opposite of countShown(): a half-applied state makes both return false.
    bool countBlanked()
    {
        auto& display = panel->voicing.voiceCount;
        return !display.isEnabled() && display.getStrip().useFixedProportion && display.getStrip().proportion == 0.0f &&
               display.getStrip().getCurrentFrame() == 0;
    }
};

TEST_F (VoicingSection, VoiceCountIsBlankedWithoutPolyOrUnison)
{
    openMainPanel();
    setPlainValue ("ControlsPoly", 1, 6.0f);
    setPlainValue ("ControlsUnison", 1, 0.0f);

    setPlainValue ("ControlsPolyMode", 1, 1.0f);
    EXPECT_TRUE (countBlanked()) << "Mono";
    setPlainValue ("ControlsPolyMode", 1, 2.0f);
    EXPECT_TRUE (countBlanked()) << "Legato";

    // The mode is still Legato here, so unison alone has to bring the count back.
    setPlainValue ("ControlsUnison", 1, 1.0f);
    EXPECT_TRUE (countShown()) << "unison";

    setPlainValue ("ControlsUnison", 1, 0.0f);
    setPlainValue ("ControlsPolyMode", 1, 0.0f);
    EXPECT_TRUE (countShown()) << "Poly";
}

TEST_F (VoicingSection, ALayerSwitchShowsThatLayersState)
{
    openMainPanel();
    setPlainValue ("ControlsPolyMode", 1, 0.0f);
    setPlainValue ("ControlsPolyMode", 2, 1.0f);
    setPlainValue ("ControlsUnison", 2, 0.0f);
    EXPECT_TRUE (countShown());

    selectLayer (2);
    EXPECT_TRUE (countBlanked());
    // Both layers change, in opposite directions, so a display that followed layer A would be
    // blanked here.
    setPlainValue ("ControlsPolyMode", 1, 1.0f);
    setPlainValue ("ControlsPolyMode", 2, 0.0f);
    EXPECT_TRUE (countShown()) << "follows layer B only";
}
} // namespace
} // namespace osmira::testing
