#include "parameters/ActiveLayerManager.h"

namespace osmira
{
void ActiveLayerManager::bindLayerParameter (juce::RangedAudioParameter* parameter)
{
    listener.attachToParameter (parameter, [this] (float value) { layerParameterChanged (value); });
}

void ActiveLayerManager::layerParameterChanged (float value)
{
    const auto layer = static_cast<int> (value);
    previousLayer.store (activeLayer.load());
    activeLayer.store (layer);
    layerListeners.call ([layer] (LayerListener& l) { l.activeLayerChanged (layer); });
}

void ActiveLayerManager::addLayerListener (LayerListener* layerListener)
{
    layerListeners.add (layerListener);
}

void ActiveLayerManager::removeLayerListener (LayerListener* layerListener)
{
    layerListeners.remove (layerListener);
}
} // namespace osmira
