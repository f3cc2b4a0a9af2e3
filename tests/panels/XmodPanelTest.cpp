/*
 * Builds an XmodPanel on top of the fixture's processor and checks what it shows and what it
 * writes back. The tests change a parameter, the selected target id, the layer or the MIDI learn
 * state and then read the panel's child components, so control mostly runs from shared state to
 * the panel. The sync click and the paste and clear buttons go the other way, from the panel into
 * the parameters. Both directions meet in the current target, which decides the parameter ids that
 * the LFO part, the envelope part and the clipboard work on.
 */
#include "ComponentTestFixture.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "panels/XmodPanel.h"
#include "parameters/SyncableTimeRanges.h"
#include "processor/InstanceSettings.h"

namespace osmira::testing
{
namespace
{
using panels::XmodPanel;

// Counts the top-level entries. The iterator does not enter submenus unless told to, but it does
// stop at separators and headers, so those would count as well.
int countItems (const juce::PopupMenu& menu)
{
    int n = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ++n;
    return n;
}

class XmodPanelTest : public ComponentFixture
{
public:
    XmodPanelTest()
    {
        parent.setSize (1400, 400);
        panel = std::make_unique<XmodPanel> (parameters(), processor->getInstanceSettings(), processor->getPatchManager(), alerts,
                                             processor->getDawSyncHandler());
        panel->setSize (1200, 271);
    }

    // The panel goes first, before the alert manager it was built with and before the base fixture
    // takes down its own state.
    ~XmodPanelTest() override { panel.reset(); }

    // The panel is not called here. It has to pick up the new target from the settings by the time
    // setProperty returns, because the tests read it on the next line.
    void select (const juce::String& id) { processor->getInstanceSettings().setProperty (InstanceSettings::selectedXmodParamId, id); }

    float lfo (const juce::String& suffix, int layer = 1) { return plainValue ("FilterCutoffXlfo" + suffix, layer); }

    juce::Component parent;
    halvane::gui::AlertManager alerts { &parent };
    std::unique_ptr<XmodPanel> panel;
};

TEST_F (XmodPanelTest, TheEnvelopesAmountAndVelocityKnobsAreEightPixelsWiderThanACaptionedKnobIsBuilt)
{
    const components::Labeled<components::Slider> built ("VELOCITY", 0, {}, components::Slider::VectorKnobBipolar, parameters());
    auto& adsr = panel->xadsrPanel;
    for (auto* knob : { &adsr.amount, &adsr.velocity })
    {
        EXPECT_EQ (knob->getWidth(), built.getWidth() + 8);
        EXPECT_EQ (knob->getHeight(), built.getHeight());
    }
    // The LFO's amount keeps the built width.
    EXPECT_EQ (panel->xlfoPanel.amount.getWidth(), built.getWidth());
    // Placed by the anchor less half the caption's extra width, as every captioned control is.
    EXPECT_EQ (adsr.amount.getPosition(), juce::Point<int> (24 - built.getExtraWidth() / 2, 90));
    // The left edge is worked out from the built knob's extra width, so the 8 added pixels
    // lengthen the knob to the right only.
    EXPECT_EQ (adsr.velocity.getPosition(), juce::Point<int> (24 - built.getExtraWidth() / 2, 168));
}

TEST_F (XmodPanelTest, FollowsTheSelectedTargetAndShowsItsNameInUpperCase)
{
    EXPECT_EQ (panel->getTargetId(), "Osc1Freq");
    select ("FilterCutoff");
    const auto name = parameters().getParameter ("FilterCutoff", 0)->getName (200);
    // A name without lower-case letters would equal its upper-case form, and the next check would
    // prove nothing.
    ASSERT_TRUE (name.containsAnyOf ("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ (panel->targetName.getText(), name.toUpperCase());
    EXPECT_EQ (panel->xlfoPanel.scope.getTargetId(), "FilterCutoff");
    EXPECT_EQ (panel->xadsrPanel.editor.getParameterID(), "FilterCutoff");
    EXPECT_EQ (panel->xlfoPanel.amount.getControl().getName(), "L1FilterCutoffXlfoAmnt");
    EXPECT_EQ (panel->clipboard.targetId, "FilterCutoff");
}

TEST_F (XmodPanelTest, TargetWithoutCrossModulationChangesNothing)
{
    select ("FilterCutoff");
    // The case needs an id that takes no cross modulation. After it is selected the settings hold
    // the new id, while the panel stays on FilterCutoff.
    ASSERT_FALSE (parameters().isXmoddedParameter ("SelectedLayer"));
    const auto text = panel->targetName.getText();
    select ("SelectedLayer");
    EXPECT_EQ (panel->targetName.getText(), text);
    EXPECT_EQ (panel->xlfoPanel.scope.getTargetId(), "FilterCutoff");
    EXPECT_EQ (panel->clipboard.targetId, "FilterCutoff");
}

TEST_F (XmodPanelTest, ZeroAmountDimsAllButAmountAndTitle)
{
    auto& lfoPanel = panel->xlfoPanel;
    auto& adsrPanel = panel->xadsrPanel;
    // At amount 0 a section is drawn at half opacity. The 0.5 checks allow 0.01 because JUCE
    // stores a component's alpha in eight bits and cannot hold 0.5 exactly, while 1.0 is exact.
    ASSERT_FLOAT_EQ (plainValue ("Osc1FreqXlfoAmnt", 1), 0.0f);
    EXPECT_NEAR (lfoPanel.rate.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (lfoPanel.scope.getAlpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (lfoPanel.amount.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (lfoPanel.title.getAlpha(), 1.0f);
    EXPECT_NEAR (adsrPanel.editor.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (adsrPanel.release.getAlpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (adsrPanel.amount.getAlpha(), 1.0f);

    setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.4f);
    EXPECT_FLOAT_EQ (lfoPanel.rate.getAlpha(), 1.0f);
    EXPECT_NEAR (adsrPanel.editor.getAlpha(), 0.5f, 0.01f) << "the envelope has its own amount";

    auto& manager = processor->getMidiCCManager();
    // Learn mode lifts the dimming whatever the amounts are. When it ends, each section goes back
    // to what its own amount asks for: the envelope to half, the LFO to full because its amount is
    // now 0.4.
    manager.setLearnEnabled (true);
    EXPECT_FLOAT_EQ (adsrPanel.editor.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (adsrPanel.sync.getAlpha(), 1.0f);
    manager.setLearnEnabled (false);
    EXPECT_NEAR (adsrPanel.editor.getAlpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (lfoPanel.rate.getAlpha(), 1.0f);
}

TEST_F (XmodPanelTest, FadeInMenuOpensOnlyWhileSyncedAndListsEveryIntroLength)
{
    auto& fadeIn = panel->xlfoPanel.fadeIn.getControl();
    EXPECT_FALSE (fadeIn.popupEnabled);
    setPlainValue ("Osc1FreqXlfoSync", 1, 1.0f);
    EXPECT_TRUE (fadeIn.popupEnabled);

    int current = 0;
    const auto menu = fadeIn.buildPopupMenu (current);
    ASSERT_EQ (countItems (menu), xmod::XlfoIntroRange::getSyncTable().size());
    // Every item names a different length of the fade-in table.
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.addIfNotAlreadyThere (it.getItem().text);
    EXPECT_EQ (texts.size(), xmod::XlfoIntroRange::getSyncTable().size());

    setPlainValue ("Osc1FreqXlfoSync", 1, 0.0f);
    EXPECT_FALSE (fadeIn.popupEnabled);
}

TEST_F (XmodPanelTest, EnvelopeTimeMenusListEveryNoteLength)
{
    for (auto* time : panel->xadsrPanel.getTimeControls())
    {
        int current = 0;
        EXPECT_EQ (countItems (time->buildPopupMenu (current)), 34);
        EXPECT_FALSE (time->popupEnabled);
    }
}

TEST_F (XmodPanelTest, SwitchingEnvelopeSyncSnapsTimesButRetargetsAndLoadsDoNot)
{
    // The tempo is fixed because the expected step depends on it. At 100 beats a minute a quarter
    // note lasts 0.6 s, so 0.25 s is 0.417 of one. The attack lands on 3/8 of a quarter note
    // (0.225 s), which is closer than 1/2 (0.3 s).
    processor->getDawSyncHandler().setTempo (100.0, juce::sendNotificationSync);
    const auto free025 = xmod::XadsrTimeRange::toNormalised (0.25f, false);
    const auto synced38 = xmod::XadsrTimeRange::toNormalised (3.0f / 8.0f, true);

    setPlainValue ("Osc1FreqXadsrAtt", 1, free025);
    // triggerClick posts a message instead of acting at once, so the test waits for the sync
    // parameter before it reads the attack.
    panel->xadsrPanel.sync.triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return plainValue ("Osc1FreqXadsrSync", 1) > 0.5f; }));
    EXPECT_NEAR (plainValue ("Osc1FreqXadsrAtt", 1), synced38, 1e-5f);
    EXPECT_TRUE (panel->xadsrPanel.attack.getControl().popupEnabled);

    // A target already synced keeps its times.
    setPlainValue ("FilterCutoffXadsrAtt", 1, free025);
    setPlainValue ("FilterCutoffXadsrSync", 1, 1.0f);
    // FilterCutoff was synced while another target was shown. If the panel took the already synced
    // state for a switch on retargeting, the 0.25 s would be snapped.
    ASSERT_EQ (panel->getTargetId(), "Osc1Freq");
    select ("FilterCutoff");
    EXPECT_NEAR (plainValue ("FilterCutoffXadsrAtt", 1), free025, 1e-5f);

    // A patch load that switches the sync keeps the loaded times.
    juce::ValueTree patch ("patch");
    // Sync really changes between these two calls, from 1 to 0, yet the 0.3 set just before it
    // must survive.
    panel->xadsrPanel.patchLoadStarted (patch, {});
    setPlainValue ("FilterCutoffXadsrAtt", 1, 0.3f);
    setPlainValue ("FilterCutoffXadsrSync", 1, 0.0f);
    panel->xadsrPanel.patchLoadFinished();
    EXPECT_NEAR (plainValue ("FilterCutoffXadsrAtt", 1), 0.3f, 1e-5f);
}

TEST_F (XmodPanelTest, LayerSwitchRebindsAndRecoloursTheTitle)
{
    EXPECT_EQ (panel->getTitleColour(), juce::Colour (0xfff73a3a));
    // The target stays Osc1Freq and only the layer moves, so each control has to be bound again to
    // the same base id with L2 in front.
    selectLayer (2);
    EXPECT_EQ (panel->getTitleColour(), juce::Colour (0xffff8a2d));
    EXPECT_EQ (panel->title.findColour (juce::Label::textColourId), juce::Colour (0xffff8a2d));
    EXPECT_EQ (panel->xlfoPanel.rate.getControl().getName(), "L2Osc1FreqXlfoRate");
    EXPECT_EQ (panel->xlfoPanel.scope.getName(), "L2Osc1FreqXlfoShp");
}

TEST_F (XmodPanelTest, ButtonsCopyPasteAndClear)
{
    setPlainValue ("Osc1FreqXlfoRate", 1, 0.9f);
    // The rate is copied from Osc1Freq and pasted after the target has changed, so the copied
    // values must outlive the switch. Calling onClick directly runs the handler without the
    // message loop.
    panel->copyButton.onClick();
    select ("FilterCutoff");
    panel->pasteButton.onClick();
    EXPECT_NEAR (lfo ("Rate"), 0.9f, 1e-6f);
    panel->clearButton.onClick();
    EXPECT_NEAR (parameters().getParameter ("FilterCutoffXlfoRate", 1)->getValue(),
                 parameters().getParameter ("FilterCutoffXlfoRate", 1)->getDefaultValue(), 1e-6f);
}

TEST_F (XmodPanelTest, LayoutFollowsTheSectionWidth)
{
    EXPECT_EQ (panel->xlfoPanel.getBounds(), juce::Rectangle<int> (0, 0, 500, 271));
    EXPECT_EQ (panel->xadsrPanel.getBounds(), juce::Rectangle<int> (500, 0, 700, 271));
    EXPECT_EQ (panel->title.getBounds(), juce::Rectangle<int> (130, 12, 80, 36));
    EXPECT_EQ (panel->targetName.getBounds(), juce::Rectangle<int> (210, 12, 542, 36));
    EXPECT_EQ (panel->xlfoPanel.scope.getBounds(), juce::Rectangle<int> (120, 56, 192, 192));
    const auto& editor = panel->xadsrPanel.editor;
    // The editor's right edge is 118 + 700 - delay width - 158 = 660 - delay width, and the
    // release knob is anchored 20 pixels beyond it. Wider time knobs therefore shrink the editor.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (118, 56, 700 - panel->xadsrPanel.delay.getWidth() - 158, 192));
    EXPECT_EQ (panel->xadsrPanel.release.getX(), editor.getRight() + 20 - panel->xadsrPanel.release.getExtraWidth() / 2);

    // Below 500 pixels the LFO part takes the whole width and the envelope is left with 0, not a
    // negative width.
    panel->setSize (400, 271);
    EXPECT_EQ (panel->xlfoPanel.getWidth(), 400);
    EXPECT_EQ (panel->xadsrPanel.getWidth(), 0);
}
} // namespace
} // namespace osmira::testing

namespace osmira::testing
{
namespace
{
// Here the amount changes while learn mode hides the dimming. The stored opacity must follow the
// amount even then, or the 0.5 from before learn would come back when it ends. The value -0.3 also
// shows that a negative amount counts as on.
TEST_F (XmodPanelTest, SectionSwitchedOnDuringLearnStaysAtFullOpacityAfterwards)
{
    auto& manager = processor->getMidiCCManager();
    auto& lfoPanel = panel->xlfoPanel;
    ASSERT_NEAR (lfoPanel.noise.getAlpha(), 0.5f, 0.01f);
    manager.setLearnEnabled (true);
    setPlainValue ("Osc1FreqXlfoAmnt", 1, -0.3f);
    EXPECT_FLOAT_EQ (lfoPanel.noise.getAlpha(), 1.0f);
    manager.setLearnEnabled (false);
    EXPECT_FLOAT_EQ (lfoPanel.noise.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (lfoPanel.getStoredAlpha(), 1.0f);
}
} // namespace
} // namespace osmira::testing
