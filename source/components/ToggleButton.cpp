/*
 * Shows a two-frame image button whose state comes from a parameter attachment or from a property
 * in a settings tree. With a parameter, the attachment links button and value, and a layer change
 * may swap the image. With a property, clicked() writes the tree and valueTreePropertyChanged()
 * follows changes made elsewhere. Both kinds share setup() and the strip.
 */
#include "components/ToggleButton.h"

#include "helpers/MidiLearnLookup.h"
#include "parameters/Parameters.h"

namespace osmira::components
{
namespace
{
juce::String imageOfType (int type)
{
    // The order must match the Type enum, because the type is used as the index. Types outside the
    // table, such as -1 or 25, give an empty name.
    static const char* const names[] = {
        "buttons/one-led-black.png", "buttons/one-led-white.png", "buttons/arp-chord-enable.png", "buttons/velocity.png",
        "buttons/release-velocity.png", "buttons/timbre.png", "buttons/pressure.png", "buttons/sync.png",
        "buttons/sample-and-hold.png", "buttons/layer-a.png", "buttons/layer-b.png", "buttons/solo.png",
        "buttons/control.png", "buttons/arp.png", "buttons/chord.png", "buttons/layer.png", "buttons/small-layer-a.png",
        "buttons/small-layer-b.png", "buttons/lock.png", "buttons/lock-square.png", "buttons/sync-square.png",
        "buttons/loop.png", "buttons/crossfeed.png", "buttons/link.png", "buttons/retrigger.png"
    };
    return type >= 0 && type < (int) std::size (names) ? juce::String (names[type]) : juce::String();
}

const juce::String globalHoldId { "GlobalHold" };
} // namespace

ToggleButton::Style::Style (int t)
    : type (t), isLed (t == 0 || t == 1), hasLayerImage (t >= 0 && t <= 2), imageName (imageOfType (t)),
      layerBImageName (imageName.endsWith (".png") ? imageName.dropLastCharacters (4) + "-b.png" : imageName)
{
}

ToggleButton::ToggleButton (const juce::String& id, int type, Parameters& params)
    : MidiMappableGuiBase (static_cast<juce::Component&> (*this)), LayeredParameter (id, &params), style (type),
      isGlobalHold (id == globalHoldId), strip (this, style.imageName, 2, style.isLed)
{
    currentImageName = style.imageName;
    updateAttachment();
    setup();
}

ToggleButton::ToggleButton (const juce::String& id, int type, Parameters& params, int on, std::optional<int> off)
    : MidiMappableGuiBase (static_cast<juce::Component&> (*this)), LayeredParameter (id, &params), style (type),
      isGlobalHold (id == globalHoldId), strip (this, style.imageName, 2, style.isLed), onValue (on), offValue (off.value_or (on)),
      selectsValue (true)
{
    currentImageName = style.imageName;
    updateAttachment();
    setup();
}

ToggleButton::ToggleButton (const juce::Identifier& settingsProperty, int type, juce::ValueTree& settings)
    : ToggleButton (settingsProperty, type, settings, 1, 0)
{
}

// Without an off value, off equals on, so clicking a selected tab writes the same value and it
// stays selected. The tree is held by pointer and must outlive the button, whose destructor
// removes the listener through it.
ToggleButton::ToggleButton (const juce::Identifier& settingsProperty, int type, juce::ValueTree& settings, int on, std::optional<int> off)
    : MidiMappableGuiBase (static_cast<juce::Component&> (*this)), LayeredParameter ({}, nullptr), tree (&settings), style (type),
      strip (this, style.imageName, 2, style.isLed), property (settingsProperty), onValue (on), offValue (off.value_or (on)),
      selectsValue (true)
{
    currentImageName = style.imageName;
    tree->addListener (this);
    setup();
}

ToggleButton::~ToggleButton()
{
    if (tree != nullptr)
        tree->removeListener (this);
    attachment.reset();
}

void ToggleButton::setup()
{
    // A click must not flip the state by itself; the attachment or clicked() sets it.
    setClickingTogglesState (false);
    overlayAlpha = 0.75f;
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
    if (parameters != nullptr)
    {
        // Settings buttons have no layers, so only parameter buttons react to a layer change.
        onActiveLayerChanged = [this] { refreshImage(); };
        refreshImage();
    }
}

void ToggleButton::setDisplayOverride (std::optional<bool> shouldShowOn)
{
    displayOverride = shouldShowOn;
    updateToggleFrame (true);
    repaint();
}

// An override wins in both modes, so it survives the call from paint(). Without one, paint()
// releases the fixed proportion again and leaves the frame to the strip.
void ToggleButton::updateToggleFrame (bool fromToggleState)
{
    if (displayOverride.has_value())
    {
        strip.useFixedProportion = true;
        strip.proportion = *displayOverride ? 1.0f : 0.0f;
    }
    else if (fromToggleState)
    {
        strip.useFixedProportion = true;
        strip.proportion = getToggleState() ? 1.0f : 0.0f;
    }
    else
    {
        strip.useFixedProportion = false;
    }
}

void ToggleButton::refreshImage()
{
    if (parameters == nullptr || ! style.hasLayerImage)
        return;
    // Layer B's look needs a layered id, layer 2 active and an id other than "GlobalHold".
    const auto wantB = parameters->isLayerParameterId (parameterID) && parameters->getActiveLayerManager().getActiveLayer() == 2 && ! isGlobalHold;
    const auto& name = wantB ? style.layerBImageName : style.imageName;
    // Returning when the right image is already shown avoids loading it again on every call.
    if (wantB == showingLayerB || name.isEmpty())
        return;
    currentImageName = name;
    showingLayerB = wantB;
    strip.loadGuiImageIntoStrip (name, 2, style.isLed);
    repaint();
}

void ToggleButton::setParameterID (juce::String id)
{
    // Compared before the move below, which leaves id without a dependable value.
    isGlobalHold = id == globalHoldId;
    parameterID = std::move (id);
    updateAttachment();
    refreshImage();
}

void ToggleButton::updateAttachment()
{
    if (parameters != nullptr && parameterID.isNotEmpty())
        if (auto* parameter = parameters->getParameter (parameterID, 0))
        {
            const auto activeId = parameters->getLayerParameterId (parameterID, 0);
            const auto previousId = parameters->getLayerParameterId (parameterID, parameters->getActiveLayerManager().getPreviousLayer());
            // Released first so that two attachments never drive this button at once.
            attachment.reset();
            attachment = std::make_unique<attachments::ToggleButtonAttachment> (*parameter, *this, *parameters, onValue, selectsValue);
            setName (activeId);
            if (auto* manager = helpers::getMidiCCManager (*parameters))
                setMidiCCManager (manager);
            // A pending MIDI learn follows the button from the previous layer's id to the active
            // one.
            if (midiCCManager != nullptr && midiCCManager->isLearnParameter (previousId))
                midiCCManager->setLearnParameter (activeId);
        }
    refreshImage();
}

void ToggleButton::paint (juce::Graphics& g)
{
    updateToggleFrame (false);
    strip.paint (g);
}

void ToggleButton::paintOverChildren (juce::Graphics& g)
{
    if (isLearning())
        paintOverlay (g, getLocalBounds().toFloat(), (float) std::max (1, getHeight()));
}

void ToggleButton::clicked (const juce::ModifierKeys&)
{
    // Parameter buttons have no property and stop here.
    if (property.isNull() || tree == nullptr)
        return;
    // With on 1 and off 0, a button that is on writes 0 and goes off. With on and off both 3, it
    // writes 3 again and stays on.
    const auto value = getToggleState() ? offValue : onValue;
    setToggleState (value == onValue, juce::dontSendNotification);
    // This button is left out of the notification, which is why its state was set by hand above.
    // The null undo manager keeps the click out of the undo history.
    tree->setPropertyExcludingListener (this, property, value, nullptr);
}

void ToggleButton::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty)
{
    if (property.isNull() || changedProperty != property)
        return;
    // Buttons sharing a property act as a group: when it becomes 3, the one with on value 3 lights
    // and the others go off. A missing property counts as 0.
    setToggleState ((int) changed.getProperty (changedProperty, 0) == onValue, juce::dontSendNotification);
}
} // namespace osmira::components
