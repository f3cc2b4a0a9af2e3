/*
 * Checks the view state that the patch browser keeps as a tree of properties: what a fresh tree
 * holds and in which order, and that repeated requests for one patch manager give the same state.
 * Two further tests cover neighbouring pieces, the shared identifier constants and the way an
 * injected file choice is handed over. The tests that need a patch manager, folders or a desktop
 * take them from BrowserFixture, the others run without set-up.
 */
#include "BrowserFixture.h"

#include "browser/BrowserIdentifiers.h"
#include "browser/BrowserViewState.h"

using namespace osmira::testing;
using osmira::components::BrowserViewState;

TEST (BrowserViewState, FreshTreeHasItsFourteenKeysAndTheSaveDialogDefaults)
{
    const auto tree = BrowserViewState::createGuiProperties();
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getType().toString(), "GUIProperties");

    const juce::StringArray keys{"addCollectionVisible", "saveMenuVisible",   "searchBarText",  "showProgChange",
                                 "colLBState",           "catLBState",        "typLBState",     "timLBState",
                                 "patchLBState",         "colEditLBState",    "catEditLBState", "typEditLBState",
                                 "timEditLBState",       "auditionModeActive"};
    // Asserted before the loop, so a surplus or missing property stops the test here and the loop
    // can compare by index.
    ASSERT_EQ (tree->getNumProperties(), keys.size());

    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (tree->getPropertyName (i).toString(), keys[i]);

    EXPECT_EQ ((*tree)["patchLBState"], juce::var (juce::Array<juce::var>{-1}));
    EXPECT_EQ ((*tree)["colLBState"], juce::var (juce::Array<juce::var>{0}));

    const auto input = tree->getChildWithName ("IVT_State");
    ASSERT_TRUE (input.isValid());
    EXPECT_EQ (input["name"].toString(), "Untitled");
    EXPECT_EQ (input["collection"].toString(), "User");
    // Four properties come before the numbered ones, so the first numbered name sits at index 4.
    // With timbres0 next at index 5, the numbered names begin as a pair and not as a block of
    // types.
    EXPECT_EQ (input.getNumProperties(), 4 + 20);
    EXPECT_EQ (input.getPropertyName (4).toString(), "types0");
    EXPECT_EQ (input.getPropertyName (5).toString(), "timbres0");

    const auto metadata = BrowserViewState::createDefaultPatchMetadata ("IVT_State");
    EXPECT_TRUE (metadata.isEquivalentTo (input));
}

TEST_F (BrowserFixture, BothBrowsersOfAnInstanceShareOneViewState)
{
    const auto first = BrowserViewState::obtain (*patchManager);
    const auto second = BrowserViewState::obtain (*patchManager);
    EXPECT_EQ (first, second);
    // Ties the shared state to its holder: it is the one kept in this patch manager's per-instance
    // state.
    EXPECT_EQ (patchManager->getPerInstanceState(), first);
}

TEST (BrowserIdentifiers, SharedConstants)
{
    EXPECT_EQ (osmira::ids::getNumSyncNoteLengths(), 18);
    EXPECT_EQ (osmira::ids::arpRhythmPatterns.size(), 25u);
    EXPECT_EQ (osmira::ids::selected_patch_layer_id[1].toString(), "selected_patch_layer_id_2");
    EXPECT_EQ (osmira::ids::keyElement (12).toString(), "Key_12");
    EXPECT_EQ (osmira::ids::assetElement (0).toString(), "Asset_0");
    EXPECT_EQ (osmira::ids::layers_metadata.toString(), "layers_metadata");
}

TEST_F (BrowserFixture, InjectedChooserResultsArriveAsynchronously)
{
    desktop.injectChooserResult ({folders.user});
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Array<juce::File> chosen;
    bool called = false;
    halvane::ptb::BrowserDesktop::choose (chooser, "Choose", {}, "*.hvosCol", juce::FileBrowserComponent::openMode,
                                          [&] (juce::Array<juce::File> files)
                                          {
                                              chosen = files;
                                              called = true;
                                          });
    // The call has returned but the callback has not run yet; it arrives only while pumpUntil
    // turns the message loop.
    EXPECT_FALSE (called);
    EXPECT_TRUE (pumpUntil ([&called] { return called; }));
    EXPECT_EQ (chosen, juce::Array<juce::File>{folders.user});
    EXPECT_EQ (chooser, nullptr);
}
