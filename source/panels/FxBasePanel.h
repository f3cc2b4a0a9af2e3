#pragma once

#include "components/FxSelector.h"
#include "components/Image.h"
#include "components/LockOverlay.h"
#include "components/ToggleButton.h"
#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "processor/InstanceSettings.h"

#include <memory>
#include <vector>

namespace osmira::panels
{
/** The frame of every effect panel: a header row with the layer-A and layer-B enable toggles, the
    effect selector and the lock toggle, a lock overlay, and the background. The lock itself (which
    parameters it covers) is kept by the processor; the panel shows it and switches it.

    Panels with a slot-type parameter follow both slots' types: their own type picks the page shown,
    the other slot's type is greyed out in their menu, and a slot set to the effect the other slot
    holds goes back to None, except while a patch or host state is applied (a patch loads exactly as
    saved). The panel has the size of its background's place in the layout, whether that picture
    decodes or not. Message thread. */
class FxBasePanel : public juce::Component
{
public:
    static constexpr juce::Point<int> layoutSize { 270, 271 };

    FxBasePanel (Parameters& parameters, InstanceSettings& instanceSettings, const juce::Identifier& lockPropertyId,
                 const juce::String& enableAId, const juce::String& enableBId, const juce::String& slotTypeId);
    ~FxBasePanel() override;

    void resized() override;

    /** Shows the page of an effect type; nothing here. */
    virtual void showEffect (int type) { juce::ignoreUnused (type); }

    const juce::String& getSlotTypeId() const noexcept { return slotTypeId; }

    components::ToggleButton enableA, enableB;
    components::FxSelector selector;
    components::ToggleButton lockToggle;
    components::LockOverlay lockOverlay;
    components::Image background { "backgrounds/fx-panel.png", layoutSize };

protected:
    /** Lays out the header; derived panels call it first. */
    void layoutHeader();
    /** Shows the current slot types (the end of a slot panel's construction). */
    void deliverSlotTypes();
    /** Makes the selector a fixed title showing `name` (panels without a slot type). */
    void setTitle (const juce::String& name);

    Parameters& parameters;

private:
    void handleSlotParameterChanged (const juce::String& id, int type);

    juce::String slotTypeId;
    std::vector<std::unique_ptr<halvane::AsyncAudioParameterListener>> slotListeners;
    bool onlyShowing = true;
};
} // namespace osmira::panels
