#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Decodes the pictures an editor is about to draw first on threads of their own, so its first paint
    finds them ready instead of decoding them one after another: the visible image strips and images
    under a component whose pictures are not decoded yet, each at the size its component will draw it
    (half size where the editor's scale shows no more), the biggest first.

    Threads are started only when there is something to decode: later editors find the pictures
    decoded already. Waits for the decoding under way when destroyed. Message thread. */
class ImagePrefetcher
{
public:
    ImagePrefetcher() = default;
    ~ImagePrefetcher();

    /** Starts decoding what the visible components under `root` will draw. */
    void start (juce::Component& root);

private:
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (ImagePrefetcher)
};
