// The on-screen keyboard played with a real mouse event in a real window, while the processor renders:
// a held key sounds, its release rings out. Runs on the suite's private virtual display.

#include "TestHome.h"
#include "components/Keyboard.h"
#include "editor/GuiResources.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using osmira::components::Keyboard;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

Keyboard* findKeyboard (juce::Component& root)
{
    if (auto* keyboard = dynamic_cast<Keyboard*> (&root))
        return keyboard;
    for (auto* child : root.getChildren())
        if (auto* keyboard = findKeyboard (*child))
            return keyboard;
    return nullptr;
}

class KeyboardWindowTest : public ::testing::Test
{
protected:
    KeyboardWindowTest()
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

    ~KeyboardWindowTest() override
    {
        window.reset();
        ownKeyboard.reset();
        editor.reset();
        processor->releaseResources();
        processor.reset();
        GuiResources::resetSharedSources();
    }

    /** A window with the processor's editor; while the editor shows no keyboard of its own, one on
        the processor's keyboard state sits below it. */
    void openWindow()
    {
        editor.reset (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        content.addAndMakeVisible (*editor);
        auto size = editor->getBounds();
        if (findKeyboard (*editor) == nullptr)
        {
            ownKeyboard = std::make_unique<Keyboard> (processor->getKeyboardState());
            content.addAndMakeVisible (*ownKeyboard);
            ownKeyboard->setTopLeftPosition (0, editor->getBottom());
            size = size.getUnion (ownKeyboard->getBounds());
        }
        content.setSize (size.getWidth(), size.getHeight());

        window = std::make_unique<juce::DocumentWindow> ("Osmira", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (&content, true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    /** Renders `seconds` and returns the left channel. */
    std::vector<float> render (double seconds)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < (int)(seconds * sampleRate) / blockSize; ++block)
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
            sum += (double)x[i] * x[i];
        return to > from ? std::sqrt (sum / (double)(to - from)) : 0.0;
    }

    /** A mouse event as the window system delivers it, at a point of the keyboard. */
    void sendMouse (Keyboard& keyboard, juce::Point<float> point, bool buttonDown)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inPeer = peer->globalToLocal (keyboard.localPointToGlobal (point));
        const auto modifiers = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    osmira::testing::ScopedTestHome home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Keyboard> ownKeyboard;
    juce::Component content;
    std::unique_ptr<juce::DocumentWindow> window;
};

TEST_F (KeyboardWindowTest, AMousePressOnAKeySoundsAndItsReleaseRingsOut)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the suite runs on a display";
    openWindow();
    auto* keyboard = findKeyboard (*window);
    ASSERT_NE (keyboard, nullptr);
    ASSERT_TRUE (keyboard->isShowing());

    // a white key's front that nothing else in the window covers
    int note = -1;
    juce::Point<float> point;
    for (const auto candidate : {60, 64, 72, 48, 79, 55})
    {
        const auto r = keyboard->getRectangleForKey (candidate);
        const auto p = juce::Point<float> (r.getCentreX(), r.getBottom() - 40.0f);
        auto* hit = window->getComponentAt (window->getLocalPoint (keyboard, p.toInt()));
        if (hit == keyboard || (hit != nullptr && keyboard->isParentOf (hit)))
        {
            note = candidate;
            point = p;
            break;
        }
    }
    ASSERT_GE (note, 0) << "some key is uncovered";

    const auto before = render (0.1);
    EXPECT_LT (rms (before, 0, before.size()), 1.0e-4) << "silent before the press";

    sendMouse (*keyboard, point, false);
    sendMouse (*keyboard, point, true);
    EXPECT_TRUE (processor->getKeyboardState().isNoteOn (1, note));
    const auto held = render (0.5);
    const auto heldLevel = rms (held, held.size() / 2, held.size());
    EXPECT_GT (heldLevel, 0.01) << "a held key sounds (" << heldLevel << ")";

    sendMouse (*keyboard, point, false);
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, note));
    const auto tail = render (2.0);
    const auto window100ms = (size_t)(0.1 * sampleRate);
    std::vector<double> levels;
    for (size_t from = 0; from + window100ms <= tail.size(); from += window100ms)
        levels.push_back (rms (tail, from, from + window100ms));
    EXPECT_GT (levels.front(), 0.2 * heldLevel) << "the release rings on (" << levels.front() << ")";
    for (size_t i = 1; i < 6; ++i)
        EXPECT_LE (levels[i], 1.1 * levels[i - 1]) << "and decays, window " << i;
    EXPECT_LT (levels.back(), 0.01 * levels.front()) << "to silence (" << levels.back() << ")";
    for (const auto x : tail)
        ASSERT_TRUE (std::isfinite (x));
}
} // namespace
