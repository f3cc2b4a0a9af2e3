#pragma once

#include "parameters/ActiveLayerManager.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace osmira
{
class Parameters;
}

namespace osmira::helpers
{
/** Mix-in of a widget that edits a per-layer parameter: keeps the base id ("Osc1Freq") and re-binds the
    owner to the active layer's parameter on every layer switch. The owner must go before the Parameters.
    Message thread only (the id is a plain member). */
class LayeredParameter : public ActiveLayerManager::LayerListener
{
public:
    LayeredParameter (const juce::String& parameterID, Parameters* parameters);
    ~LayeredParameter() override;

    /** Re-binds a layered id (global ids keep their binding), then tells onActiveLayerChanged. */
    void activeLayerChanged (int layer) override;

    /** Re-targets the owner to another parameter and binds it. */
    virtual void setParameterID (juce::String id);

    /** Drops the owner's binding and binds to the active layer's parameter of the id. */
    virtual void updateAttachment() = 0;

    const juce::String& getParameterID() const noexcept { return parameterID; }
    Parameters* getParameters() const noexcept { return parameters; }

    std::function<void()> onActiveLayerChanged;

protected:
    bool isLayered() const;

    juce::String parameterID;
    Parameters* parameters = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (LayeredParameter)
};
} // namespace osmira::helpers
