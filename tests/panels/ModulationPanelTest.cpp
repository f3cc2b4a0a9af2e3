/*
 * Changes settings and parameters and checks how an open main panel's modulation section answers:
 * which velocity and aftertouch pages are up, whether their selectors show, and which parameter
 * each amount knob is bound to. The chosen pages are stored as tab indices in the instance
 * settings, so a test can write them before the panel exists. The tests read the widgets straight
 * after each setter, so the panel has to have reacted by the time the setter returns.
 */
#include "FrontPanelFixture.h"
#include "processor/InstanceSettings.h"

namespace osmira::testing
{
namespace
{
class ModulationSection : public FrontPanelFixture
{
public:
    // Takes the velocity selector as the reference and expects the other three to agree with it,
    // so one bool can stand for all four. A mismatch is recorded as a failure, yet the reference
    // state is still returned. It reads through `panel`, so the main panel must be open.
    bool selectorsVisible()
    {
        auto& m = panel->modulation;
        const auto visible = m.velocitySelector.isVisible();
        EXPECT_EQ (m.releaseVelocitySelector.isVisible(), visible);
        EXPECT_EQ (m.timbreSelector.isVisible(), visible);
        EXPECT_EQ (m.pressureSelector.isVisible(), visible);
        return visible;
    }
};

TEST_F (ModulationSection, MpeOffShowsVelocityAndAftertouchWithoutSelectors)
{
    auto& m = openMainPanel().modulation;
    setSetting (InstanceSettings::enableMpe, true);
    // Moves the stored velocity tab away from 0 while MPE is on, so the 0 expected below has to
    // come from switching MPE off.
    setSetting (InstanceSettings::velocityTab, 1);
    setSetting (InstanceSettings::enableMpe, false);

    EXPECT_FALSE (selectorsVisible());
    EXPECT_EQ ((int)settings()[InstanceSettings::velocityTab], 0);
    EXPECT_EQ ((int)settings()[InstanceSettings::aftertouchTab], 0);
    EXPECT_EQ (m.velocityTabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (m.aftertouchTabs.getCurrentTabIndex(), 0);
}

TEST_F (ModulationSection, MpeOnShowsVelocityAndTimbrePagesAndTheirSelectors)
{
    auto& m = openMainPanel().modulation;
    setSetting (InstanceSettings::enableMpe, true);

    EXPECT_TRUE (selectorsVisible());
    EXPECT_EQ (m.velocityTabs.getCurrentContentComponent(), &m.velocityPage);
    EXPECT_EQ (m.aftertouchTabs.getCurrentContentComponent(), &m.timbrePage);

    m.pressureSelector.triggerClick();
    // triggerClick() only posts a message, so the page does not change until the message loop has
    // run.
    test::pumpMessagesFor (10);
    EXPECT_EQ (m.aftertouchTabs.getCurrentContentComponent(), &m.pressurePage);
    EXPECT_TRUE (m.pressurePage.isVisible() && m.pressureRise.isVisible() && m.pressureFall.isVisible());
    EXPECT_EQ (panelPosition (m.pressureRise), juce::Point<int> (2446, 114));

    m.releaseVelocitySelector.triggerClick();
    test::pumpMessagesFor (10);
    EXPECT_EQ (m.velocityTabs.getCurrentContentComponent(), &m.releaseVelocityPage);
}

TEST_F (ModulationSection, AStoredPageSurvivesTheFirstMpeAnnouncement)
{
    // These are written before the panel is opened, so it starts up with MPE already on and must
    // keep tabs 1 and 2 instead of resetting them.
    setSetting (InstanceSettings::enableMpe, true);
    setSetting (InstanceSettings::velocityTab, 1);
    setSetting (InstanceSettings::aftertouchTab, 2);
    auto& m = openMainPanel().modulation;
    EXPECT_TRUE (selectorsVisible());
    EXPECT_EQ (m.velocityTabs.getCurrentTabIndex(), 1);
    EXPECT_EQ (m.aftertouchTabs.getCurrentTabIndex(), 2);
}

TEST_F (ModulationSection, TheDestinationRebindsTheAmountKnob)
{
    auto& m = openMainPanel().modulation;
    EXPECT_EQ (m.velocityPage.amount.getName(), "L1VDAmFilterCutoff");

    setPlainValue ("VelocityDestination", 1, 3.0f);
    EXPECT_EQ (m.velocityPage.amount.getName(), "L1VDAOsc1Level");
    EXPECT_TRUE (m.velocityPage.amount.isBound());

    setPlainValue ("AftertouchTimbreDestination", 1, 8.0f);
    EXPECT_EQ (m.aftertouchPage.amount.getName(), "L1ADAFilterResonance");
    EXPECT_EQ (m.timbrePage.amount.getName(), "L1ADAFilterResonance") << "one destination for both pages";

    // The velocity list is shorter than the aftertouch one: 8 named a parameter there, while 7 is
    // already past the end here. The knob must then drop its earlier binding.
    m.velocityPage.onDestinationChanged (7.0f);
    EXPECT_TRUE (m.velocityPage.getAmountParameterID (7).isEmpty());
    EXPECT_FALSE (m.velocityPage.amount.isBound()) << "an index beyond the list binds nothing";
}

TEST_F (ModulationSection, ALayerSwitchBindsTheOtherLayersDestinationAmount)
{
    auto& m = openMainPanel().modulation;
    // The layers get different destinations, so swapping only the layer prefix, which would give
    // L2VDAAmp, is not enough to pass.
    setPlainValue ("VelocityDestination", 1, 1.0f);
    setPlainValue ("VelocityDestination", 2, 5.0f);
    EXPECT_EQ (m.velocityPage.amount.getName(), "L1VDAAmp");
    selectLayer (2);
    EXPECT_EQ (m.velocityPage.amount.getName(), "L2VDANoiseLevel");
    EXPECT_EQ (m.velocityPage.destination.getName(), "L2VelocityDestination");
}
} // namespace
} // namespace osmira::testing
