#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"

#include <atomic>

namespace osmira
{
/** The layer the editor is editing (1 = layer A, 2 = layer B) and the one it edited before. Follows the
    internal parameter "SelectedLayer" and tells its listeners of every notification. */
class ActiveLayerManager
{
public:
    /** Interface of everything that re-binds to the active layer. */
    class LayerListener
    {
    public:
        virtual ~LayerListener() = default;
        /** Message thread. */
        virtual void activeLayerChanged (int layer) = 0;
    };

    /** The listener type that follows "SelectedLayer". */
    class AsyncAudioParameterListener : public halvane::AsyncAudioParameterListener
    {
    };

    ActiveLayerManager() = default;

    /** Follows `parameter` ("SelectedLayer"); the callback runs once at once. Message thread. */
    void bindLayerParameter (juce::RangedAudioParameter* parameter);

    /** Tells every listener the active layer again, as a change of "SelectedLayer" would; on the
        message thread at once. */
    void reannounceActiveLayer() { listener.triggerUpdate(); }

    /** Stops following "SelectedLayer" without telling anyone. Message thread. */
    void unbindLayerParameter() { listener.detach(); }

    /** Atomic loads; any thread. */
    int getActiveLayer() const noexcept { return activeLayer.load(); }
    int getPreviousLayer() const noexcept { return previousLayer.load(); }

    /** Adds a listener once. Message thread. */
    void addLayerListener (LayerListener* listener);
    /** Safe during a notification walk. Message thread. */
    void removeLayerListener (LayerListener* listener);

private:
    void layerParameterChanged (float value);

    std::atomic<int> activeLayer { 1 };
    std::atomic<int> previousLayer { 1 };
    AsyncAudioParameterListener listener;
    juce::ListenerList<LayerListener> layerListeners;

    JUCE_DECLARE_NON_COPYABLE (ActiveLayerManager)
};
} // namespace osmira
