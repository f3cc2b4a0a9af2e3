/*
 * Drives a clipboard that copies, pastes and clears the modulation sub-parameters of whichever
 * target its targetId names. The tests set targetId before each operation, then compare vectors of
 * normalised values read from the parameters of one layer. Copied entries stay in the clipboard
 * across changes of target, and offset editing widens paste and clear from layer 1 to both layers.
 * Undo and the confirmation dialog finish asynchronously, so those tests run the message loop
 * before they look at the outcome.
 */
#include "ComponentTestFixture.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/gui/AlertWithButtons.h"
#include "helpers/XmodClipboard.h"

namespace osmira::testing
{
namespace
{
using helpers::XmodClipboard;

class XmodClipboardTest : public ComponentFixture
{
public:
    XmodClipboardTest() { parent.setSize (800, 600); }

    // The modifier state is static and shared by the whole process. Resetting it here keeps a
    // simulated Ctrl out of later tests, even when an assertion ends a test early.
    ~XmodClipboardTest() override { juce::ModifierKeys::currentModifiers = {}; }

    // The LFO suffixes come first, then the envelope ones. values() and defaults() both walk this
    // list, so equal positions in their results belong to the same suffix.
    static juce::StringArray allSuffixes()
    {
        auto all = XmodClipboard::getLfoSuffixes();
        all.addArray (XmodClipboard::getEnvelopeSuffixes());
        return all;
    }

    /** Gives every copied sub-parameter of a target a value away from its default. */
    void setNonDefaults (const juce::String& id, int layer)
    {
        for (const auto& suffix : allSuffixes())
        {
            auto* p = parameters().getParameter (id + suffix, layer);
            // The new value lands on the other side of 0.5 from the default: a default of 0 gets
            // 0.8, a default of 1 gets 0.2. The pointer is not checked, so id must be a target
            // that has all these sub-parameters.
            p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.2f : 0.8f);
        }
    }

    std::vector<float> values (const juce::String& id, int layer)
    {
        std::vector<float> result;
        for (const auto& suffix : allSuffixes())
            result.push_back (parameters().getParameter (id + suffix, layer)->getValue());
        return result;
    }

    // Takes the full ID with its layer prefix, such as L1Osc1FreqXlfoRtrg. The tree stores plain
    // values, so the parameter's normalised value is converted before the two are compared.
    bool isInTree (const juce::String& fullId)
    {
        auto* p = parameters().getParameter (fullId);
        const auto child = parameters().getValueTreeState().state.getChildWithProperty ("id", fullId);
        return juce::approximatelyEqual ((float) child["value"], p->convertFrom0to1 (p->getValue()));
    }

    std::vector<float> defaults (const juce::String& id, int layer)
    {
        std::vector<float> result;
        for (const auto& suffix : allSuffixes())
            result.push_back (parameters().getParameter (id + suffix, layer)->getDefaultValue());
        return result;
    }

    // The order of these members matters: alerts points to parent and clipboard is built from
    // alerts, so each is constructed after what it uses and destroyed before it.
    juce::Component parent;
    halvane::gui::AlertManager alerts { &parent };
    XmodClipboard clipboard { parameters(), alerts };
};

TEST_F (XmodClipboardTest, PasteBeforeCopyDoesNothing)
{
    clipboard.targetId = "Osc1Freq";
    const auto before = values ("Osc1Freq", 1);
    setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.5f);
    clipboard.paste();
    EXPECT_FLOAT_EQ (plainValue ("Osc1FreqXlfoAmnt", 1), 0.5f);
    EXPECT_TRUE (clipboard.getEntries().isEmpty());
}

TEST_F (XmodClipboardTest, CopyThenPasteOnAnotherTargetWritesTwentyOneValuesAndLeavesPhaseLock)
{
    setNonDefaults ("Osc1Freq", 1);
    // Phase lock is switched on at the source only, so a 0 on the target after the paste shows
    // that it was not carried over.
    setPlainValue ("Osc1FreqXlfoPhsLck", 1, 1.0f);
    clipboard.targetId = "Osc1Freq";
    clipboard.copy();
    EXPECT_EQ (clipboard.getEntries().size(), 21);

    clipboard.targetId = "FilterCutoff";
    clipboard.paste();
    EXPECT_EQ (values ("FilterCutoff", 1), values ("Osc1Freq", 1));
    EXPECT_FLOAT_EQ (plainValue ("FilterCutoffXlfoPhsLck", 1), 0.0f);
    EXPECT_EQ (values ("FilterCutoff", 2), defaults ("FilterCutoff", 2)) << "layer B untouched without offset editing";

    // One copy serves several pastes.
    clipboard.targetId = "Osc2Freq";
    clipboard.paste();
    EXPECT_EQ (values ("Osc2Freq", 1), values ("Osc1Freq", 1));
}

TEST_F (XmodClipboardTest, OffsetEditingPastesAndClearsOnBothLayers)
{
    setNonDefaults ("Osc1Freq", 1);
    clipboard.targetId = "Osc1Freq";
    clipboard.copy();
    // Copying came before the toggle, so the entries hold layer 1 values alone; the paste then
    // writes those same values to both layers of the target.
    parameters().getOffsetEditManager().toggleOffsetEdit();

    clipboard.targetId = "FilterCutoff";
    clipboard.paste();
    EXPECT_EQ (values ("FilterCutoff", 1), values ("Osc1Freq", 1));
    EXPECT_EQ (values ("FilterCutoff", 2), values ("Osc1Freq", 1));

    clipboard.clear();
    EXPECT_EQ (values ("FilterCutoff", 1), defaults ("FilterCutoff", 1));
    EXPECT_EQ (values ("FilterCutoff", 2), defaults ("FilterCutoff", 2));
}

TEST_F (XmodClipboardTest, ClearResetsTheTargetAndOneUndoRestoresIt)
{
    setNonDefaults ("Osc1Freq", 1);
    // The second target is a control: clearing the first must leave it as it is.
    setNonDefaults ("FilterCutoff", 1);
    // The parameter tree takes new values on its own timer; only values it holds can be undone.
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return isInTree ("L1Osc1FreqXadsrRelCrv") && isInTree ("L1Osc1FreqXlfoRtrg"); }));
    // This snapshot is taken after the wait, when the tree has caught up, and is the state that a
    // single undo must bring back.
    const auto before = values ("Osc1Freq", 1);
    const auto other = values ("FilterCutoff", 1);

    clipboard.targetId = "Osc1Freq";
    clipboard.clear();
    EXPECT_EQ (values ("Osc1Freq", 1), defaults ("Osc1Freq", 1));
    EXPECT_EQ (values ("FilterCutoff", 1), other);

    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return parameters().getUndoManager()->canUndo(); }));
    // canUndo() tells only that some step exists. The extra 100 ms lets the tree's timer take in
    // the remaining cleared values, so that the one undo below covers them all.
    test::pumpMessagesFor (100);
    parameters().getUndoManager()->undo();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return values ("Osc1Freq", 1) == before; }));
    const auto after = values ("Osc1Freq", 1);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_FLOAT_EQ (after[i], before[i]) << allSuffixes()[(int) i];
}

TEST_F (XmodClipboardTest, CtrlClearAsksBeforeClearingEveryParameter)
{
    setNonDefaults ("Osc1Freq", 1);
    setNonDefaults ("FilterCutoff", 2);
    clipboard.targetId = "Osc1Freq";
    // clear() behaves differently while Ctrl is held. The modifier stays set for the rest of the
    // test, so the second clear() asks as well.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::ctrlModifier;

    clipboard.clear();
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    auto* alert = dynamic_cast<halvane::gui::AlertWithButtons*> (alerts.getAlert (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Clear All X-Modulation");
    EXPECT_EQ (alert->getMessage(), "Pressing Yes will clear all X-Modulation for every parameter. \n\nAre you sure you want to do this?");
    ASSERT_EQ (alert->getNumButtons(), 2);
    EXPECT_EQ (alert->getButton (0)->getButtonText(), "Yes");
    EXPECT_EQ (alert->getButton (1)->getButtonText(), "No");
    EXPECT_NE (values ("Osc1Freq", 1), defaults ("Osc1Freq", 1)) << "nothing is cleared before the answer";

    // triggerClick() only posts the click, so the message loop has to run before the alert can
    // close.
    alert->getButton (1)->triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return alerts.getNumAlerts() == 0; }));
    EXPECT_NE (values ("Osc1Freq", 1), defaults ("Osc1Freq", 1));

    clipboard.clear();
    ASSERT_EQ (alerts.getNumAlerts(), 1);
    // The first alert is gone by now, so the new one is fetched again instead of reusing the old
    // pointer.
    dynamic_cast<halvane::gui::AlertWithButtons*> (alerts.getAlert (0))->getButton (0)->triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return alerts.getNumAlerts() == 0; }));
    EXPECT_EQ (values ("Osc1Freq", 1), defaults ("Osc1Freq", 1));
    // Layer 2 of a target other than targetId is reset too, with offset editing untouched: Yes
    // ignores both the target and the layer selection.
    EXPECT_EQ (values ("FilterCutoff", 2), defaults ("FilterCutoff", 2));
}

TEST_F (XmodClipboardTest, TargetsWithoutSubParametersAreSkipped)
{
    clipboard.targetId = "NoSuchParameter";
    clipboard.copy();
    EXPECT_TRUE (clipboard.getEntries().isEmpty());
    clipboard.paste();
    // With nothing copied and an unknown target, the calls just have to return.
    clipboard.clear();

    setNonDefaults ("Osc1Freq", 1);
    const auto before = values ("Osc1Freq", 1);
    clipboard.targetId = "Osc1Freq";
    clipboard.copy();
    // Now the clipboard is full and only the target is unknown, so paste and clear must skip it
    // without losing the 21 entries or touching the source.
    clipboard.targetId = "NoSuchParameter";
    clipboard.paste();
    clipboard.clear();
    EXPECT_EQ (clipboard.getEntries().size(), 21);
    EXPECT_EQ (values ("Osc1Freq", 1), before);
}
} // namespace
} // namespace osmira::testing
