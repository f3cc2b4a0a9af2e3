// Opens the built VST3's editor in a real window, as a host does, many times over one instance.
// Needs a display: CTest runs these under xvfb-run through their own entry (OSMIRA_WINDOW_TESTS=1).

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "VirtualDisplay.h"
#include "HostedOsmira.h"

namespace
{
using osmira::testing::windowTestsEnabled;

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (Vst3Editor, OpensResizesAndClosesTwentyTimesWhileProcessing)
{
    if (!windowTestsEnabled())
        GTEST_SKIP() << "needs a display: runs under xvfb-run through its own CTest entry";

    auto instance = osmira::test::loadOsmiraVst3 (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto processSome = [&]
    {
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
        }
    };

    for (int opening = 0; opening < 20; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << opening;

        // The instrument's own editor at its stored scale, never the generic parameter list.
        EXPECT_GE (editor->getWidth(), 650);
        EXPECT_GE (editor->getHeight(), 305);
        const auto aspect = (double)editor->getWidth() / editor->getHeight();

        editor->addToDesktop (0);
        editor->setVisible (true);
        pump (30);
        processSome();

        // The host asks the plug-in to check the size it wants: the aspect ratio holds.
        const auto wantedWidth = 700 + 25 * opening;
        editor->setSize (wantedWidth, 1000);
        pump (20);
        processSome();
        EXPECT_NEAR (editor->getWidth(), wantedWidth, wantedWidth / 20) << "opening " << opening;
        EXPECT_NEAR ((double)editor->getWidth() / editor->getHeight(), aspect, 0.01) << "opening " << opening;

        // The framework's window embedding answers late X events with deferred calls that hold the
        // embedding component: let them all run before the host closes the window.
        pump (100);
        editor->removeFromDesktop();
        editor.reset();
        processSome();
        pump (10);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    instance->releaseResources();
}
