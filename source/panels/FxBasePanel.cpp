/*
 * Builds the header and lock display of an effect panel and links the two effect slots. In a slot
 * panel a listener on each slot parameter feeds one handler, which passes the panel's own type to
 * showEffect and greys the other slot's type in the menu. While onlyShowing is set, as in
 * construction and deliverSlotTypes, a type is displayed without a parameter being written.
 */
#include "panels/FxBasePanel.h"

#include "HV_Shared_Lib/ptb/PatchManager.h"
#include "parameters/Parameters.h"

namespace osmira::panels
{
namespace
{
const juce::StringArray slotTypeIds { "FxSlot1", "FxSlot2" };
} // namespace

FxBasePanel::FxBasePanel (Parameters& params, InstanceSettings& settings, const juce::Identifier& lockPropertyId, const juce::String& enableAId,
                          const juce::String& enableBId, const juce::String& slotType)
    : enableA (enableAId, components::ToggleButton::SmallLayerA, params),
      enableB (enableBId, components::ToggleButton::SmallLayerB, params),
      selector (slotType, params),
      lockToggle (lockPropertyId, components::ToggleButton::LockSquare, settings.getTree()),
      lockOverlay (lockPropertyId, settings.getTree(), nullptr, 4.0f),
      parameters (params),
      slotTypeId (slotType)
{
    setSize (layoutSize.x, layoutSize.y);

    // Without a slot type the selector is a plain title and no listener is attached, so the
    // handler below never runs for such a panel.
    if (slotTypeId.isEmpty())
    {
        selector.setInterceptsMouseClicks (false, false);
        selector.button.setVisible (false);
    }
    else
    {
        for (const auto& id : slotTypeIds)
        {
            auto listener = std::make_unique<halvane::AsyncAudioParameterListener>();
            listener->attachToParameter (parameters.getParameter (id, 0), [this, id] (float value) { handleSlotParameterChanged (id, (int) value); });
            slotListeners.push_back (std::move (listener));
        }
    }

    addAndMakeVisible (background);
    addAndMakeVisible (enableA);
    addAndMakeVisible (enableB);
    addAndMakeVisible (selector);
    addChildComponent (lockOverlay);
    addAndMakeVisible (lockToggle);
    // Pages that a derived panel adds later go in beneath children that are always on top. The
    // overlay is raised first, so the toggle ends up in front of it and can still be clicked.
    lockOverlay.setAlwaysOnTop (true);
    lockToggle.setAlwaysOnTop (true);

    // The lock is kept by the processor; a panel built at any time shows it as stored.
    const auto locked = (bool) settings.getProperty (lockPropertyId);
    lockToggle.setToggleState (locked, juce::dontSendNotification);
    lockOverlay.setVisible (locked);
    onlyShowing = false;
}

FxBasePanel::~FxBasePanel()
{
    for (auto& listener : slotListeners)
        listener->detach();
}

void FxBasePanel::setTitle (const juce::String& name)
{
    selector.dropdown.textFromValueFunction = [name] (double) { return name; };
    selector.dropdown.updateText();
}

// A derived constructor calls this because a virtual call from the base constructor would reach
// the empty showEffect of this class, not the derived one.
void FxBasePanel::deliverSlotTypes()
{
    const juce::ScopedValueSetter<bool> showing (onlyShowing, true);
    for (auto& listener : slotListeners)
        listener->triggerUpdate();
}

void FxBasePanel::handleSlotParameterChanged (const juce::String& id, int type)
{
    if (id == slotTypeId)
    {
        showEffect (type);
        return;
    }

    auto& disabled = selector.dropdown.disabledItems;
    if (type == 0)
    {
        disabled.clear();
        return;
    }

    // With this slot on 2, a 2 arriving from the other slot greys item 2 and is answered by
    // writing 0 to that other slot.
    disabled = { type };

    // One effect per slot: a slot set to this slot's effect goes back to None (which clears the greyed
    // item again), unless the value comes from a patch or host state (it loads as saved) or is only
    // being shown.
    if (! onlyShowing && ! halvane::ptb::PatchManager::isSettingParameterFromPatch()
        && juce::approximatelyEqual (selector.dropdown.getValue(), (double) type))
        parameters.setParameterValue (id, 0.0f);
}

void FxBasePanel::resized()
{
    layoutHeader();
}

void FxBasePanel::layoutHeader()
{
    const auto w = getWidth();
    background.setTopLeftPosition (0, 0);
    enableA.setTopLeftPosition (7, 12);
    enableB.setTopLeftPosition (43, 12);
    lockToggle.setTopLeftPosition (w - lockToggle.getWidth() - 7, 12);
    const auto selectorX = enableB.getRight() + 2;
    selector.setBounds (selectorX, 12, std::max (0, lockToggle.getX() - selectorX), selector.getHeight());
    lockOverlay.setBounds (0, 0, w, getHeight());
}
} // namespace osmira::panels
