/*
 * Draws and lays out a strip of buttons and switches it between three sets of visible ones.
 * Audition mode travels in a loop: a toggle click writes auditionModeActive to the per-instance
 * tree, and the listener on that tree passes the value to the processor and back to the toggle.
 * The audition note takes a shorter path, from the dial or its popup straight to the processor.
 * setPerInstanceState must have supplied a tree before a toggle click can reach the processor.
 * Each use of the processor is guarded, so the strip also works without one.
 */
#include "BottomBar.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"
#include "HV_Shared_Lib/ptb/AuditionProcessor.h"
#include "HV_Shared_Lib/ptb/GUIProperties.h"

namespace halvane::ptb
{
namespace
{
void fillDimmedBackground (juce::Component& component, juce::Graphics& g)
{
    const auto background = component.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Scales one colour channel to 80% and cuts off the fraction, so 200 becomes 160 and 101
    // becomes 80. Alpha is passed on unscaled.
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) (int)((float)c * 0.8f); };
    g.setColour (
        juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    g.fillRect (-1, -1, juce::jmax (0, component.getWidth() + 2), juce::jmax (0, component.getHeight() + 2));
}

const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
} // namespace

//==============================================================================
BottomBar::AuditionComponent::AuditionComponent (AuditionProcessor* processor) : auditionProcessor (processor)
{
    noteButton.setRange (0.0, 127.0, 1.0);
    noteButton.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    noteButton.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    noteButton.setDoubleClickReturnValue (true, (double)AuditionProcessor::defaultNote);
    noteButton.setVelocityModeParameters (1.0, 0, 0.0, false, juce::ModifierKeys::shiftModifier);
    // Middle C counts as octave 4 here, so note 60 reads "C4" and agrees with its place in the
    // "Octave 4" submenu: (4 + 1) * 12 + 0 = 60.
    noteButton.textFromValueFunction = [] (double value)
    { return juce::MidiMessage::getMidiNoteName ((int)value, true, true, 4); };

    // Eleven full octaves would run to note 131, so the check against 127 ends the last submenu at
    // G: (9 + 1) * 12 + 7 = 127. Item ids are note + 1 because a popup menu reports 0 when it is
    // dismissed.
    for (int octave = -1; octave <= 9; ++octave)
    {
        juce::PopupMenu notes;

        for (int n = 0; n < 12; ++n)
            if (const auto note = (octave + 1) * 12 + n; note <= 127)
                notes.addItem (note + 1, noteNames[n]);

        noteButton.popup.menu.addSubMenu ("Octave " + juce::String (octave), notes);
    }

    addAndMakeVisible (auditionToggle);
    addAndMakeVisible (noteButton);

    noteButton.onValueChange = [this]
    {
        if (auditionProcessor != nullptr)
            auditionProcessor->setNote ((int)noteButton.getValue());
    };
    noteButton.onPopupResult = [this] (int itemId) { handlePopupResult (itemId); };
    // Comes last, once both callbacks are in place, and takes the same path as a popup choice:
    // note 60 goes in as id 61 and lands on the dial as 60.
    handlePopupResult ((auditionProcessor != nullptr ? auditionProcessor->getNote() : AuditionProcessor::defaultNote) + 1);
}

void BottomBar::AuditionComponent::handlePopupResult (int itemId)
{
    if (itemId <= 0)
        return;

    noteButton.popup.selectedItemId = itemId;
    // A changed value runs onValueChange before this call returns. Choosing the note already on
    // the dial sends no notification, and the direct setNote below still hands it to the
    // processor.
    noteButton.setValue ((double)(itemId - 1), juce::sendNotificationSync);

    // setNote releases a sounding note before the new one is used.
    if (auditionProcessor != nullptr)
        auditionProcessor->setNote (itemId - 1);
}

void BottomBar::AuditionComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    g.setColour (juce::Colours::white);

    const auto captionWidth = juce::jmin (w, (int)(0.5f * (float)w));
    auto font = g.getCurrentFont();

    if (GUI_Base::lookAndFeel != nullptr)
    {
        font = GUI_Base::lookAndFeel->getHeaderFont();
        // The header font takes 80% of the height times the look and feel's scale, but no more
        // than the full height: at h = 20 and scale 1.5, 16 * 1.5 = 24 is capped to 20.
        font.setHeight (juce::jmin ((float)h, (float)juce::roundToInt (0.8f * (float)h) * GUI_Base::lookAndFeel->scale));
    }

    // The whole word, smaller when its half of the component is narrow, rather than a cut one.
    const auto captionFont = font.withHeight (juce::jmin (font.getHeight(), font.getHeight() * 0.95f * (float)captionWidth
                                                                              / juce::jmax (1.0f, font.getStringWidthFloat ("Audition"))));
    g.setFont (captionFont);
    g.drawFittedText ("Audition", 0, 0, captionWidth, h, juce::Justification::centredRight, 1);
}

void BottomBar::AuditionComponent::resized()
{
    // The caption takes the left half and the controls are placed from the right edge. For 200 x
    // 40: d = 6, a = 28, and the note button is 49 wide at x = 151. Of the 51 pixels left over, 7
    // become the gap, so the 28-pixel square toggle sits at x = 116 and ends at 144.
    const auto width = juce::jmax (getWidth(), 0);
    const auto h = getHeight();
    const auto caption = juce::jmin (width, (int)(0.5f * (float)width));
    const auto d = juce::roundToInt (0.15f * (float)h);
    const auto a = juce::jmax (0, h - 2 * d);
    const auto e = juce::jmin (width - caption, (int)(1.75f * (float)a));
    noteButton.setBounds (width - e, d, e, a);

    const auto b = width - caption - e;
    const auto bPrime = b - juce::jmin (b, (int)(0.25f * (float)a));
    const auto s = juce::jmin (bPrime, a);
    auditionToggle.setBounds (caption + bPrime - s, d, s, a);
}

//==============================================================================
BottomBar::BottomBar (AuditionProcessor* processor, juce::AudioProcessor::WrapperType wrapperType)
    : auditionComponent (processor), progChangeButtonShown (wrapperType != juce::AudioProcessor::wrapperType_VST3)
{
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (initPatchButton);
    addAndMakeVisible (randomButton);
    addAndMakeVisible (auditionComponent);

    // A VST3 host offers program changes through its own program list, so the button is left out.
    if (progChangeButtonShown)
        addAndMakeVisible (progChangeButton);

    addAndMakeVisible (closeButton);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (clearBoxesButton);

    auditionComponent.auditionToggle.onClick = [this]
    {
        if (perInstanceState != nullptr)
            perInstanceState->setProperty (GUIProperties::auditionModeActive, auditionComponent.auditionToggle.getToggleState(),
                                           nullptr);
    };
}

void BottomBar::setPerInstanceState (std::shared_ptr<juce::ValueTree>& state)
{
    perInstanceState = state;

    if (perInstanceState == nullptr)
        return;

    propertyListener.attachTo (*perInstanceState);
    propertyListener.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (property != GUIProperties::auditionModeActive)
            return;

        // A tree without this property yields a void value, which reads as false.
        const auto active = (bool)tree[property];

        if (auditionComponent.auditionProcessor != nullptr)
            auditionComponent.auditionProcessor->setActive (active);

        // Sent without notification, since a notified change would run onClick and write the
        // property again from inside its own listener.
        auditionComponent.auditionToggle.setToggleState (active, juce::dontSendNotification);
    };
    // Must follow the assignment of the callback, which is what applies the stored mode.
    propertyListener.notifyAllProperties (false);
}

void BottomBar::showLibraryButtons()
{
    for (auto* button : {&prevButton, &nextButton, &initPatchButton, &randomButton})
        button->setVisible (true);

    auditionComponent.setVisible (true);
    // The flag decides rather than a plain true, so switching layouts cannot bring back a button
    // the constructor left out.
    progChangeButton.setVisible (progChangeButtonShown);
    saveButton.setVisible (false);
    clearBoxesButton.setVisible (false);
    messageLabel.setVisible (false);
}

void BottomBar::showSaveMenuButtons()
{
    for (auto* button : {&prevButton, &nextButton, &initPatchButton})
        button->setVisible (true);

    saveButton.setVisible (true);
    clearBoxesButton.setVisible (true);
    randomButton.setVisible (false);
    auditionComponent.setVisible (false);
    progChangeButton.setVisible (false);
    messageLabel.setVisible (false);
}

void BottomBar::showMessageLabel()
{
    // None of the three layout methods touches closeButton, so it stays visible in each of them.
    for (auto* button : {&prevButton, &nextButton, &initPatchButton, &randomButton, &progChangeButton, &clearBoxesButton})
        button->setVisible (false);

    saveButton.setVisible (false);
    auditionComponent.setVisible (false);
    messageLabel.setVisible (true);
}

void BottomBar::paint (juce::Graphics& g)
{
    fillDimmedBackground (*this, g);
}

void BottomBar::resized()
{
    // The left group is measured from the left edge, the right group from the right, and each
    // width is capped by the space remaining. For 800 x 40: c = 10, e = 80, l = 30, o = 224, which
    // puts "Prev" at 80, "Next" at 110, "Close" at 374, "Random" at 650 and "Prog Change" at 730.
    const auto W = getWidth();
    const auto H = getHeight();
    const auto c = juce::roundToInt (0.0125f * (float)W);
    const auto d = juce::roundToInt (0.25f * (float)H);
    const auto e = juce::roundToInt (0.1f * (float)W);
    const auto l = juce::roundToInt (0.0375f * (float)W);
    const auto o = juce::roundToInt (0.28f * (float)W);
    const auto bh = juce::jmax (0, H - 2 * d);
    const auto Wp = juce::jmax (W, 0);
    const auto col1 = juce::jmin (Wp, e);
    const auto w1 = juce::jmax (0, col1 - 2 * c);
    const auto rest = Wp - col1;

    initPatchButton.setBounds (c, d, w1, bh);
    const auto w2 = juce::jmin (rest, l);
    prevButton.setBounds (col1, d, w2, bh);
    const auto w3 = juce::jmin (rest - w2, l);
    nextButton.setBounds (col1 + w2, d, w3, bh);
    const auto g = juce::jmin (rest - w2 - w3, o);
    closeButton.setBounds (col1 + w2 + w3 + g + c, d, juce::jmax (0, juce::jmin (rest - w2 - w3 - g, e) - 2 * c), bh);
    progChangeButton.setBounds (Wp - col1 + c, d, w1, bh);

    const auto c5 = juce::jmin (rest, e);
    randomButton.setBounds (Wp - col1 - c5 + c, d, juce::jmax (0, c5 - 2 * c), bh);
    const auto c6 = juce::jmin (rest - c5, e);
    const auto a = juce::jmax (0, c6 - 2 * c);
    // Audition gets half a button more width, grown to the left so its right edge stays put: at W
    // = 800 it is 60 + 30 = 90 wide and starts at 540.
    const auto half = (int)((float)a * 0.5f);
    auditionComponent.setBounds (Wp - col1 - c5 - c6 + c - half, d, a + half, bh);

    // These share the places of "Prog Change" and "Random", so a layout must not show both buttons
    // of a pair.
    saveButton.setBounds (progChangeButton.getBounds());
    clearBoxesButton.setBounds (randomButton.getBounds());
    messageLabel.setBounds (initPatchButton.getBounds());
}
} // namespace halvane::ptb
