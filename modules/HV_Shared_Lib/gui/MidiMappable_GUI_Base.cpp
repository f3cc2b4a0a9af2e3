/*
 * Lays a child overlay on a host control and turns clicks on it into MIDI-learn requests. The
 * owner's component name is the key in both directions: clicks and removals send it to the
 * manager, and the listener callbacks compare it before they touch ccNumber or isLearnTarget.
 * Those changes just request a repaint of the owner, and paintOverlay then draws the result into
 * the graphics context it is given.
 */
#include "HV_Shared_Lib/gui/MidiMappable_GUI_Base.h"

namespace halvane::gui
{
namespace
{
/** Below this the number is drawn at this height anyway (clipped with an ellipsis). */
constexpr float smallestFontHeight = 1.0f;
} // namespace

MidiMappable_GUI_Base::Overlay::Overlay (MidiMappable_GUI_Base& owner) : base (owner)
{
    // The learn click arrives as a focus change, so without this focusGained would not run and no
    // target would be chosen.
    setWantsKeyboardFocus (true);
}

void MidiMappable_GUI_Base::Overlay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (base.isLearning() && base.ccNumber != -1)
        base.removeMapping();
}

// Focus gained by tabbing or by code leaves the target alone. The flag isn't set here either:
// midiLearnParameterChanged does that once the manager reports the new target.
void MidiMappable_GUI_Base::Overlay::focusGained (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick && base.midiCCManager != nullptr)
        base.midiCCManager->setLearnParameter (base.owner->getName());
}

void MidiMappable_GUI_Base::Overlay::focusLost (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
        base.owner->repaint();
}

MidiMappable_GUI_Base::MidiMappable_GUI_Base (juce::Component& ownerComponent) : owner (&ownerComponent), overlay (*this)
{
    // Added hidden and without a size: midiLearnModeChanged shows it, and componentMovedOrResized
    // gives it the owner's size.
    owner->addChildComponent (overlay, -1);
    owner->addComponentListener (this);
}

// The owner's Component part must still exist here, so a control that inherits both has to list
// its component base first.
MidiMappable_GUI_Base::~MidiMappable_GUI_Base()
{
    owner->removeComponentListener (this);

    if (midiCCManager != nullptr)
        midiCCManager->removeListener (this);

    owner->removeChildComponent (&overlay);
}

// The owner needs its final name before this call, because the mapping and the learn target are
// looked up by it.
void MidiMappable_GUI_Base::setMidiCCManager (MidiCCManager* manager)
{
    if (midiCCManager != nullptr && midiCCManager != manager)
        midiCCManager->removeListener (this);

    midiCCManager = manager;

    if (midiCCManager == nullptr)
        return;

    midiCCManager->addListener (this);
    ccNumber = midiCCManager->getMappedController (owner->getName());
    // A control made or rebound while learning (an editor opened in learn mode) shows whether it is the target.
    isLearnTarget = midiCCManager->isLearnParameter (owner->getName());
    owner->repaint();
}

void MidiMappable_GUI_Base::removeMapping()
{
    if (midiCCManager != nullptr)
        midiCCManager->removeMapping (owner->getName());
}

juce::String MidiMappable_GUI_Base::getOverlayText() const
{
    return ccNumber == -1 ? juce::String ("--") : juce::String (ccNumber);
}

// Lowers the height in steps of 0.1 until the rounded-up text width fits or the next step would
// fall below 1. A start height of 0.5 is returned unchanged, since 0.4 is already under that
// limit.
float MidiMappable_GUI_Base::fitFontHeight (const juce::String& text, float areaWidth, float fontHeight)
{
    auto height = fontHeight;
    auto textWidth = [&text] (float h) { return std::ceil (juce::Font (h).getStringWidthFloat (text)); };

    while (areaWidth < textWidth (height) && height - 0.1f >= smallestFontHeight)
        height -= 0.1f;

    return height;
}

void MidiMappable_GUI_Base::paintOverlay (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    paintOverlayBox (g, area, fontHeight, juce::Colours::grey, isLearnTarget ? juce::Colour (0xff0000ffu) : juce::Colours::white);
}

void MidiMappable_GUI_Base::paintOverlayBox (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight,
                                             juce::Colour boxColour, juce::Colour textColour) const
{
    const auto text = getOverlayText();
    const auto height = fitFontHeight (text, area.getWidth(), fontHeight);
    // The default 0.5 gives 127.5, rounded to 128; values outside 0 to 1 are pinned to 0 or 255
    // before the cast to a byte.
    const auto alphaByte = overlayAlpha <= 0.0f ? 0 : overlayAlpha >= 1.0f ? 255 : juce::roundToInt (overlayAlpha * 255.0f);

    g.setColour (boxColour.withAlpha ((juce::uint8) alphaByte));
    g.fillRect (area);
    g.setColour (textColour);
    g.setFont (g.getCurrentFont().withHeight (height));
    g.drawText (text, area, juce::Justification::centred, true);
}

void MidiMappable_GUI_Base::componentMovedOrResized (juce::Component&, bool, bool)
{
    overlay.setBounds (0, 0, owner->getWidth(), owner->getHeight());
}

void MidiMappable_GUI_Base::midiLearnModeChanged (bool learning)
{
    overlay.setVisible (learning);

    // Only raises the flag; midiLearnParameterChanged lowers it when another parameter becomes the
    // target.
    if (learning && midiCCManager != nullptr && midiCCManager->isLearnParameter (owner->getName()))
        isLearnTarget = true;

    owner->repaint();
}

void MidiMappable_GUI_Base::midiLearnParameterChanged (juce::String parameterId)
{
    const auto target = parameterId == owner->getName();

    if (target != isLearnTarget)
    {
        isLearnTarget = target;
        owner->repaint();
    }
}

void MidiMappable_GUI_Base::midiCCChanged (juce::String parameterId, int cc)
{
    if (parameterId == owner->getName())
    {
        ccNumber = cc;
        owner->repaint();
    }
}

void MidiMappable_GUI_Base::midiCCAssigned (juce::String parameterId, int cc)
{
    midiCCChanged (parameterId, cc);
}

void MidiMappable_GUI_Base::midiCCRemoved (juce::String parameterId)
{
    if (parameterId == owner->getName())
    {
        ccNumber = -1;
        owner->repaint();
    }
}
} // namespace halvane::gui
