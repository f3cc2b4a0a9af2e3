/*
 * Builds a row of four knobs with captions beneath them and keeps the captions in step with the
 * selected library entry. The constructor creates the knobs and registers with the library
 * manager, whose change calls then arrive in libraryEntryChanged. Layout is proportional, so
 * resized derives each position from the section's current size.
 */
#include "MacroSection.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

namespace halvane::ptb
{
MacroSection::MacroSection (MDL_Manager* manager) : libraryManager (manager)
{
    if (libraryManager != nullptr)
        libraryManager->addListener (this);

    for (int i = 1; i <= 4; ++i)
    {
        auto& knob = *knobs.emplace_back (std::make_unique<MacroKnob::Slider>());
        addAndMakeVisible (knob);
        knob.setName ("Macro" + juce::String (i));
        knob.setComponentID (juce::String (i));
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 1.0);

        addAndMakeVisible (knob.caption);
        knob.caption.setText (getDefaultCaption (i), juce::dontSendNotification);
        knob.caption.setJustificationType (juce::Justification::centred);
        knob.caption.setComponentID (juce::String (i));
    }
}

MacroSection::~MacroSection()
{
    // The manager is used again here, so it must outlive the section; unregistering stops it from
    // calling a destroyed listener.
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);
}

void MacroSection::libraryEntryChanged (juce::ValueTree& entry)
{
    // Deselected entries are skipped, so the captions of the last selected entry stay until
    // another one is selected.
    if (!(bool)entry["selected"])
        return;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto number = (int)i + 1;
        const auto label = entry["macro_label" + juce::String (number)].toString();
        knobs[i]->caption.setText (label.isNotEmpty() ? label : getDefaultCaption (number), juce::dontSendNotification);
    }
}

void MacroSection::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel != nullptr)
        for (auto& knob : knobs)
            knob->caption.setFont (GUI_Base::lookAndFeel->getHeaderFont());
}

void MacroSection::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (-1, -1, juce::jmax (0, getWidth() + 2), juce::jmax (0, getHeight() + 2));
}

void MacroSection::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto n = (int)knobs.size();
    const auto side = juce::roundToInt (0.8f * (float)H);
    const auto eighth = juce::roundToInt (0.125f * (float)W);

    for (int k = 0; k < n; ++k)
    {
        auto& knob = *knobs[(size_t)k];
        // With four knobs this gives (2k + 1) eighths of the width plus one pixel: for W = 400 the
        // centres are 51, 151, 251 and 351. The constant 9 fits a count of four; any other count
        // would push the row off centre.
        const auto centreX = (2 * k - 2 * n + 9) * eighth + 1;
        knob.setSize (side, side);
        knob.setCentrePosition (centreX, juce::roundToInt (0.4f * (float)H));
        knob.caption.setSize (knob.getWidth(), juce::roundToInt (0.2f * (float)H));
        knob.caption.setCentrePosition (centreX, juce::roundToInt (0.875f * (float)H));
    }
}
} // namespace halvane::ptb
