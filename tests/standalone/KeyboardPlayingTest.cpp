// The on-screen keyboard played with a real mouse event in a real window, while the processor renders:
// a held key sounds, its release rings out. The computer keyboard plays it too, through the X server
// (XTEST), whatever was clicked last. Runs on the suite's private virtual display.

#include "TestHome.h"
#include "components/Keyboard.h"
#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

// last: the X headers define macros that clash with names in other headers
#include "XServerInput.h"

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

namespace
{
using osmira::testing::XServerInput;

/** The editor in a real window, played from the X server's keyboard and mouse. */
class ComputerKeyboardTest : public KeyboardWindowTest
{
protected:
    static constexpr int noteOfKeyA = 48; // "a" plays the C of the base octave, 4

    template <typename Condition>
    static bool pumpUntil (Condition condition, int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        return true;
    }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    PluginEditor& pluginEditor() { return *dynamic_cast<PluginEditor*> (editor.get()); }

    void clickAt (juce::Point<int> screenPoint)
    {
        input.moveTo (screenPoint);
        pump (60);
        input.leftButton (true);
        pump (40);
        input.leftButton (false);
        pump (60);
    }

    /** A click at `localPoint` of `component`, which must be what the pointer finds there. */
    void clickOn (juce::Component& component, std::optional<juce::Point<int>> localPoint = {})
    {
        ASSERT_TRUE (component.isShowing()) << component.getName();
        const auto point = localPoint.value_or (component.getLocalBounds().getCentre());
        auto* top = component.getTopLevelComponent();
        auto* hit = top->getComponentAt (top->getLocalPoint (&component, point));
        ASSERT_TRUE (hit == &component || component.isParentOf (hit)) << "covered: " << component.getName();
        clickAt (component.localPointToGlobal (point));
    }

    /** Renders until the output has been silent for 0.1 s (at most 4 s). */
    void renderUntilSilent()
    {
        for (int i = 0; i < 40; ++i)
        {
            const auto block = render (0.1);
            if (rms (block, 0, block.size()) < 1.0e-4)
                return;
        }
        FAIL() << "the sound does not end";
    }

    /** Holds key "a" for 0.4 s and returns the level of the note it plays (0 when none starts). */
    double levelOfKeyA()
    {
        renderUntilSilent();
        if (! input.key (XK_a, true))
            return -1.0;
        const auto started = pumpUntil ([this] { return processor->getKeyboardState().isNoteOn (1, noteOfKeyA); }, 1000);
        const auto held = render (0.4);
        input.key (XK_a, false);
        EXPECT_TRUE (pumpUntil ([this] { return ! processor->getKeyboardState().isNoteOn (1, noteOfKeyA); }, 1000))
            << "the key's release ends the note";
        return started ? rms (held, held.size() / 2, held.size()) : 0.0;
    }

    XServerInput input;
};

TEST_F (ComputerKeyboardTest, KeyAPlaysAtStartAndAfterClicksOnAKnobAButtonAndAKey)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr || ! input.isAvailable())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& panel = pluginEditor().getPanel();
    auto& main = panel.getMainPanel();
    // the pointer rests on the panel's product mark, where nothing takes a click
    input.moveTo (main.localPointToGlobal (juce::Point<int> (200, 640)));
    ASSERT_TRUE (pumpUntil ([this] { return pluginEditor().hasKeyboardFocus (true); })) << "the editor takes the keyboard when its window opens";

    const auto atStart = levelOfKeyA();
    EXPECT_GT (atStart, 0.01) << "right after opening";

    ASSERT_NO_FATAL_FAILURE (clickOn (main.masterVolume));
    const auto afterKnob = levelOfKeyA();
    EXPECT_GT (afterKnob, 0.01) << "after a click on a knob";

    ASSERT_NO_FATAL_FAILURE (clickOn (main.layers.selectB));
    ASSERT_TRUE (pumpUntil ([this] { return processor->getParameters().getActiveLayerManager().getActiveLayer() == 2; }))
        << "the click reached the layer switch";
    const auto afterButton = levelOfKeyA();
    EXPECT_GT (afterButton, 0.01) << "after a click on a button";

    const auto keyRectangle = main.keyboard.getRectangleForKey (72);
    const juce::Point<int> onKey ((int) keyRectangle.getCentreX(), (int) keyRectangle.getBottom() - 40);
    ASSERT_EQ (main.keyboard.getNoteAt (onKey), 72);
    ASSERT_NO_FATAL_FAILURE (clickOn (main.keyboard, onKey));
    const auto afterKey = levelOfKeyA();
    EXPECT_GT (afterKey, 0.01) << "after a click on an on-screen key";

    std::cout << "RMS of the note of key a: at start " << atStart << ", after a knob " << afterKnob << ", after a button "
              << afterButton << ", after a key " << afterKey << "\n";
}

TEST_F (ComputerKeyboardTest, KeysTypeIntoATextFieldUntilAClickElsewhereEndsTheTyping)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr || ! input.isAvailable())
        GTEST_SKIP() << "needs a display with the XTEST extension";

    openWindow();
    window->toFront (true);
    auto& panel = pluginEditor().getPanel();
    auto& header = panel.getFrame().header;
    ASSERT_NO_FATAL_FAILURE (clickOn (header.browseButton));
    ASSERT_TRUE (pumpUntil ([&] { return panel.getPatchBrowser().isVisible(); }));

    auto& searchBar = panel.getPatchBrowser().library.patchHeader.searchBar;
    ASSERT_NO_FATAL_FAILURE (clickOn (searchBar));
    ASSERT_TRUE (pumpUntil ([&] { return searchBar.hasKeyboardFocus (true); }));
    renderUntilSilent();
    input.key (XK_a, true);
    pump (100);
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, noteOfKeyA)) << "a key typed into a text field plays nothing";
    input.key (XK_a, false);
    pump (50);
    EXPECT_EQ (searchBar.getText(), "a");

    // the footer's tuning knob lies outside the browser: a click on it ends the typing
    ASSERT_NO_FATAL_FAILURE (clickOn (panel.getFrame().footer.tuningSlider));
    ASSERT_TRUE (pumpUntil ([&] { return ! searchBar.hasKeyboardFocus (true); }));
    EXPECT_GT (levelOfKeyA(), 0.01) << "the keys play again";
    EXPECT_EQ (searchBar.getText(), "a");
}
} // namespace
