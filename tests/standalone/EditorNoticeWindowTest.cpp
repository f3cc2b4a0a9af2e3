// Notices found away from the editor reach the player only in an editor that is really on screen: an
// editor a host creates to probe for one and throws away uses none of them up. Runs on the suite's
// private virtual display.

#include "TestHome.h"
#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class EditorNoticeWindowTest : public ::testing::Test
{
protected:
    EditorNoticeWindowTest()
    {
        GuiResources::resetSharedSources();
        processor = std::make_unique<PluginProcessor>();
    }

    ~EditorNoticeWindowTest() override
    {
        window.reset();
        editor.reset();
        processor.reset();
        GuiResources::resetSharedSources();
    }

    PluginEditor& openEditor()
    {
        window.reset();
        editor.reset(); // the processor hands out its existing editor while one lives
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    void showInWindow()
    {
        window = std::make_unique<juce::DocumentWindow> ("Osmira", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
    }

    /** Lets the message loop run until the condition holds (or a generous limit passes). */
    static bool runUntil (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return condition();
    }

    int alertsStanding() { return editor->getPanel().getAlertManager().getNumAlerts(); }

    osmira::testing::ScopedTestHome home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};

TEST_F (EditorNoticeWindowTest, AProbedEditorLeavesTheNoticeForTheOneThatShows)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the suite runs on a display";
    const auto before = [&] { return processor->getUserNotices().hasPending(); };
    processor->getUserNotices().post ("WARNING", "The settings file was damaged and has been reset.");

    // The probe: created, never shown, destroyed.
    openEditor();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    EXPECT_EQ (alertsStanding(), 0);
    editor.reset();
    EXPECT_TRUE (before());

    openEditor();
    showInWindow();
    ASSERT_TRUE (runUntil ([&] { return alertsStanding() == 1; }));
    const auto* alert = editor->getPanel().getAlertManager().getAlert (0);
    EXPECT_EQ (alert->getTitle(), "WARNING");
    EXPECT_EQ (alert->getMessage(), "The settings file was damaged and has been reset.");
    EXPECT_FALSE (before());
}

TEST_F (EditorNoticeWindowTest, ANoticePostedWhileTheEditorShowsAppearsAtOnceAndOnlyOnce)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the suite runs on a display";
    openEditor();
    showInWindow();
    ASSERT_TRUE (runUntil ([&] { return editor->isShowing(); }));
    EXPECT_EQ (alertsStanding(), 0);

    processor->getUserNotices().post ("ERROR", "No audio output is open.");
    ASSERT_TRUE (runUntil ([&] { return alertsStanding() == 1; }));

    // A second editor of the same instance does not show it again.
    openEditor();
    showInWindow();
    ASSERT_TRUE (runUntil ([&] { return editor->isShowing(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (alertsStanding(), 0);
}
} // namespace
