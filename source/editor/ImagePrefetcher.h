#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** Decodes the pictures an editor is about to draw first on threads of their own, so its first paint
    finds them ready instead of decoding them one after another: the visible image strips and images
    under a component whose pictures are not decoded yet, each at the size its component will draw it
    (half size where the editor's scale shows no more), the biggest first.

    Threads are started only when there is something to decode (later editors find the pictures
    decoded already) and end when it is decoded, so an editor at rest keeps no idle threads waking.
    Waits for the decoding under way when destroyed. Message thread. */
class ImagePrefetcher : private juce::AsyncUpdater
{
public:
    ImagePrefetcher() = default;
    ~ImagePrefetcher() override;

    /** Starts decoding what the visible components under `root` will draw. */
    void start (juce::Component& root);

private:
    void handleAsyncUpdate() override;

    std::unique_ptr<juce::ThreadPool> pool;
    std::atomic<int> jobsLeft { 0 };

    JUCE_DECLARE_NON_COPYABLE (ImagePrefetcher)
};
