#pragma once

// The processor's editor in a real window on the suite's private virtual display, driven by the X
// server's pointer and keyboard (XTEST) while the test renders the processor's sound.

#include "TestHome.h"
#include "components/Keyboard.h"
#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// last: the X headers define macros that clash with names in other headers
#include "XServerInput.h"

namespace osmira::testing
{
class EditorWindowTest : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    EditorWindowTest()
    {
        const auto archive = osmira::getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
        archive.getParentDirectory().createDirectory();
        juce::File (OSMIRA_FACTORY_ARCHIVE).copyFileTo (archive);
        GuiResources::resetSharedSources();

        processor = std::make_unique<PluginProcessor>();
        // a release long enough to hear the tail
        auto* release = processor->getParameters().getParameter ("AmplifierRelease", 1);
        release->setValueNotifyingHost (release->convertTo0to1 (0.5f));
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ~EditorWindowTest() override
    {
        window.reset();
        editor.reset();
        processor->releaseResources();
        processor.reset();
        GuiResources::resetSharedSources();
    }

    bool canDriveTheDisplay() const
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr && input.isAvailable();
    }

    /** A window at the screen's top left holding the processor's editor. */
    void openWindow()
    {
        editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        content.addAndMakeVisible (*editor);
        content.setSize (editor->getWidth(), editor->getHeight());

        window = std::make_unique<juce::DocumentWindow> ("Osmira", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (&content, true);
        window->setTopLeftPosition (0, 0);
        const auto size = window->getBounds().getBottomRight();
        window->setVisible (true);
        // A window manager may give the window a size of its own as it frames it: ask again.
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    if (! isSettled (*window))
                                        return false;
                                    if (window->getBounds().getBottomRight() - window->getPosition() == size)
                                        return true;
                                    window->setSize (size.x, size.y);
                                    return false;
                                }))
            << "the window never settled on screen at its size";

        // The window takes the pointer's events once the framework sees the pointer over it.
        const auto restingPoint = editor->localPointToGlobal (editor->getLocalBounds().getCentre());
        int step = 0;
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    input.moveTo (restingPoint.translated (step++ % 8, 0));
                                    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
                                    return under != nullptr && (under == editor.get() || editor->isParentOf (under));
                                }))
            << "the window never saw the pointer";
    }

    /** Renders `seconds` and returns the left channel. */
    std::vector<float> render (double seconds)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < (int) (seconds * sampleRate) / blockSize; ++block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return out;
    }

    static double rms (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += (double) x[i] * x[i];
        return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
    }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Handles the window's events until the condition holds, nudging the pointer every 100 ms. */
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMs = 3000)
    {
        const auto start = juce::Time::getMillisecondCounter();
        for (int round = 1; ! condition(); ++round)
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
                return false;
            pump (10);
            if (round % 10 == 0)
                input.nudge();
        }
        return true;
    }

    /** Waits until a top-level window shows, a window manager (when one runs) has framed it, and
        the framework knows the place the X server gives it. */
    bool waitUntilSettled (juce::Component& topLevel)
    {
        return pumpUntil ([&] { return isSettled (topLevel); });
    }

    bool isSettled (juce::Component& topLevel)
    {
        auto* peer = topLevel.getPeer();
        if (peer == nullptr || ! topLevel.isShowing())
            return false;
        const auto outer = input.getOuterWindow (*peer);
        return outer.framed == input.hasWindowManager() && outer.bounds == peer->getFrameSize().addedTo (topLevel.getScreenBounds());
    }

    /** Moves the pointer as a hand does, arriving in a few steps. */
    void moveInSteps (juce::Point<int> screenPoint)
    {
        for (const auto offset : { 12, 6, 0 })
        {
            input.moveTo (screenPoint.translated (offset, offset));
            pump (30);
        }
    }

    void clickAt (juce::Point<int> screenPoint)
    {
        moveInSteps (screenPoint);
        pump (60);
        input.leftButton (true);
        pump (40);
        input.leftButton (false);
        pump (60);
    }

    /** The screen point of `localPoint` (default: the centre) of `component`, which must be what the
        pointer finds there. */
    juce::Point<int> uncoveredPoint (juce::Component& component, std::optional<juce::Point<int>> localPoint = {})
    {
        EXPECT_TRUE (component.isShowing()) << component.getName();
        const auto point = localPoint.value_or (component.getLocalBounds().getCentre());
        auto* top = component.getTopLevelComponent();
        auto* hit = top->getComponentAt (top->getLocalPoint (&component, point));
        EXPECT_TRUE (hit == &component || component.isParentOf (hit))
            << "covered: " << component.getName() << " by " << (hit != nullptr ? typeid (*hit).name() : "nothing") << " in a window at "
            << top->getScreenBounds().toString();
        return component.localPointToGlobal (point);
    }

    void clickOn (juce::Component& component, std::optional<juce::Point<int>> localPoint = {})
    {
        clickAt (uncoveredPoint (component, localPoint));
    }

    osmira::testing::ScopedTestHome home;
    XServerInput input;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
    juce::Component content;
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace osmira::testing
