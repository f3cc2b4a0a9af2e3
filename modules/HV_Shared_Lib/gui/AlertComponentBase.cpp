#include "HV_Shared_Lib/gui/AlertComponentBase.h"

namespace halvane::gui
{
juce::Component* AlertComponentBase::Traverser::getDefaultComponent (juce::Component* parentComponent)
{
    if (auto* alert = dynamic_cast<AlertComponentBase*> (parentComponent))
        return alert->getDefaultFocusComponent();

    return nullptr;
}

AlertComponentBase::AlertComponentBase (juce::String titleText, juce::String messageText)
    : title (std::move (titleText)), message (std::move (messageText))
{
}

void AlertComponentBase::setAlertLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    lookAndFeel = newLookAndFeel;
    setLookAndFeel (newLookAndFeel);
}

std::unique_ptr<juce::ComponentTraverser> AlertComponentBase::createKeyboardFocusTraverser()
{
    return std::make_unique<Traverser>();
}

AlertComponentBase::LookAndFeelMethods* AlertComponentBase::getAlertMethods()
{
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

void AlertComponentBase::paint (juce::Graphics& g)
{
    juce::Rectangle<int> titleArea, messageArea;

    if (auto* methods = getAlertMethods())
        methods->drawAlert (g, getLocalBounds(), title, message, titleArea, messageArea);
    else
        paintPlainAlert (g, getLocalBounds().reduced (getWidth() / 10, getHeight() / 4));
}

void AlertComponentBase::paintPlainAlert (juce::Graphics& g, juce::Rectangle<int> messageArea)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (findColour (juce::TextButton::buttonColourId));
    g.drawRect (getLocalBounds(), 2);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (juce::Font ("Oswald", (float) getHeight() * 0.12f, juce::Font::bold));
    g.drawText (title, getLocalBounds().removeFromTop (getHeight() / 4), juce::Justification::centred);
    drawMessage (g, message, messageArea, juce::Font ("Sintony", (float) getHeight() * 0.08f, juce::Font::plain),
                 findColour (juce::Label::textColourId), 3);
}

void AlertComponentBase::drawMessage (juce::Graphics& g, const juce::String& message, juce::Rectangle<int> area, const juce::Font& font,
                                       juce::Colour colour, int maximumLines, float minimumHorizontalScale)
{
    const auto layoutAt = [&] (float height)
    {
        juce::AttributedString text (message);
        text.setFont (font.withHeight (height));
        text.setColour (colour);
        text.setJustification (juce::Justification::centred);
        juce::TextLayout layout;
        layout.createLayout (text, (float) area.getWidth());
        return layout;
    };

    // A word longer than a line (a path) is not broken: it must fit across, too.
    const auto fits = [&] (const juce::TextLayout& layout)
    {
        auto widest = 0.0f;
        for (int i = 0; i < layout.getNumLines(); ++i)
            widest = juce::jmax (widest, layout.getLine (i).getLineBoundsX().getLength());
        return layout.getHeight() <= (float) area.getHeight() && widest <= (float) area.getWidth();
    };

    auto height = font.getHeight();
    auto layout = layoutAt (height);

    if (fits (layout))
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawFittedText (message, area, juce::Justification::centred, maximumLines, minimumHorizontalScale);
        return;
    }

    while (height > 0.4f * font.getHeight() && ! fits (layout))
        layout = layoutAt (height *= 0.9f);

    const auto bounds = area.toFloat();
    layout.draw (g, bounds.withSizeKeepingCentre (bounds.getWidth(), layout.getHeight()));
}

juce::Rectangle<int> AlertComponentBase::getControlArea (float top) const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto x = juce::jmin (w, juce::roundToInt (0.2f * (float) w));
    return { x, juce::roundToInt (top * (float) h), juce::jmin (w - x, juce::roundToInt (0.6f * (float) w)),
             h - juce::jmin (h, juce::roundToInt (0.85f * (float) h)) };
}

bool AlertComponentBase::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    setVisible (false);
    return true;
}
} // namespace halvane::gui
