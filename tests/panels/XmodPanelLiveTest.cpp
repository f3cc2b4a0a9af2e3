/*
 * Renders a held note with the real processor on a second thread and checks that an open panel's
 * scope trace and envelope dot move. The test thread pumps messages meanwhile, which lets the
 * panel's timers run. An atomic flag ends the rendering and an atomic counter reports its
 * progress. The processor must be prepared before the thread starts and released only after it has
 * joined.
 */
#include "ComponentTestFixture.h"
#include "GuiTestSupport.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "panels/XmodPanel.h"

#include <atomic>
#include <thread>

namespace osmira::testing
{
namespace
{
using panels::XmodPanel;

/** The real processor renders on a thread of its own, as a host's audio thread does, with one note held;
    the section reads the engine's display rings on its own timers on the message thread. */
class XmodPanelLiveTest : public ComponentFixture
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    XmodPanelLiveTest()
    {
        // All of this is set before startAudio(), so the first block, which carries the note,
        // already renders with it.
        setPlainValue ("Osc1FreqXlfoAmnt", 1, 0.8f);
        setPlainValue ("Osc1FreqXlfoRate", 1, 0.2f);
        setPlainValue ("Osc1FreqXadsrAmnt", 1, 0.5f);
        setPlainValue ("Osc1FreqXadsrAtt", 1, 0.55f);
        setPlainValue ("Osc1FreqXadsrDec", 1, 0.55f);
        setPlainValue ("Osc1FreqXadsrSus", 1, 0.5f);
        processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ~XmodPanelLiveTest() override
    {
        // The thread is joined first so that no processBlock() is running when the resources go.
        // This also covers a test that a failed ASSERT ends early.
        stopAudio();
        processor->releaseResources();
    }

    void startAudio()
    {
        audio = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
            while (! stopRequested.load())
            {
                buffer.clear();
                processor->processBlock (buffer, midi);
                // The note-on belongs to the first block only. No note-off follows, so the note
                // stays held.
                midi.clear();
                blocks.fetch_add (1);
                // Sleeps for the length of one block, 256 / 48000 s or about 5333 microseconds, to
                // keep rendering near real time.
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate)));
            }
        });
    }

    void stopAudio()
    {
        // Can be called twice, as the test and the destructor do, because a joined thread is no
        // longer joinable. The flag is not cleared again, so a later startAudio() would render
        // nothing.
        stopRequested.store (true);
        if (audio.joinable())
            audio.join();
    }

    // The distance from lowest to highest sample, so a flat trace gives 0 at whatever level it
    // lies.
    static float spread (const std::array<float, components::XlfoScope::traceSize>& trace)
    {
        const auto [lo, hi] = std::minmax_element (trace.begin(), trace.end());
        return *hi - *lo;
    }

    // Must stay above `alerts`, which takes its address and is destroyed before it.
    juce::Component parent;
    halvane::gui::AlertManager alerts { &parent };
    std::thread audio;
    std::atomic<bool> stopRequested { false };
    std::atomic<int> blocks { 0 };
};

TEST_F (XmodPanelLiveTest, HeldNoteDrawsAMovingTraceAndMovesTheEnvelopeDot)
{
    XmodPanel panel (parameters(), processor->getInstanceSettings(), processor->getPatchManager(), alerts, processor->getDawSyncHandler());
    panel.setSize (1200, 271);
    panel.setVisible (true); // displays off screen are not polled
    auto& scope = panel.xlfoPanel.scope;
    auto& renderer = panel.xadsrPanel.editor.getRenderer();

    startAudio();
    // -1 means no dot has been seen yet; the first position found is kept for the later
    // comparison.
    float firstDot = -1.0f;
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&] {
            if (renderer.isPointShown() && firstDot < 0.0f)
                firstDot = renderer.getPosition();
            return spread (scope.getTrace()) > 0.5f;
        },
        5000))
        << "blocks rendered: " << blocks.load();

    // No messages are pumped between these two reads, so the trace copy and the write index belong
    // to the same moment.
    const auto before = scope.getTrace();
    const auto writeBefore = scope.getWriteIndex();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return scope.getWriteIndex() != writeBefore; }, 2000));
    EXPECT_NE (scope.getTrace(), before);
    EXPECT_FLOAT_EQ (scope.getTraceAlpha(), 1.0f);
    EXPECT_FALSE (scope.isFadingToShape());

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return renderer.isPointShown() && renderer.getPosition() > firstDot; }, 3000));
    for (auto v : scope.getTrace())
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f);

    stopAudio();
}
} // namespace
} // namespace osmira::testing
