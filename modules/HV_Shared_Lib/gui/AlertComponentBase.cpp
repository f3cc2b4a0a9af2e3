/*
 * Shows a title and a message over a parent and hides on Escape. paint hands the drawing to the
 * look-and-feel if that implements the alert methods, and otherwise draws a plain box. The plain
 * box sets its text through drawMessage, which tries the given font first, then wrapped text at
 * falling sizes in the message area, then in the larger room.
 */
#include "HV_Shared_Lib/gui/AlertComponentBase.h"

namespace halvane::gui
{
juce::Component* AlertComponentBase::Traverser::getDefaultComponent (juce::Component* parentComponent)
{
    // A null parent, or one that is not an alert, fails the cast and yields null.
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
    // Stored first because setLookAndFeel triggers lookAndFeelChanged, where an override may
    // already read the member. The object must outlive its use here.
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
    // Passed in empty, which asks drawAlert for its default areas.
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
    // Sizes follow the height: an alert 200 pixels high gets a 24 pixel title in the top 50 pixels
    // and a 16 pixel message between 50 and 150.
    g.setFont (juce::Font ("Oswald", (float) getHeight() * 0.12f, juce::Font::bold));
    g.drawText (title, getLocalBounds().removeFromTop (getHeight() / 4), juce::Justification::centred);
    drawMessage (g, message, messageArea, juce::Font ("Sintony", (float) getHeight() * 0.08f, juce::Font::plain),
                 findColour (juce::Label::textColourId), 3);
}

namespace
{
/** The message with every word wider than a line cut where the line ends, so a long name or path
    wraps like a sentence instead of setting the whole message smaller. */
juce::String breakLongWords (const juce::String& message, const juce::Font& font, float lineWidth)
{
    juce::String result, word;

    // Moves the collected word into the result, whole if it fits the line and otherwise in pieces,
    // and leaves word empty for the next one.
    const auto flushWord = [&]
    {
        if (font.getStringWidthFloat (word) <= lineWidth)
        {
            result << word;
            word.clear();
            return;
        }

        juce::String piece;

        for (const auto c : word)
        {
            // A piece takes at least one character, so a line narrower than a single letter yields
            // no empty pieces. A word 2.5 lines wide ends up in three or more pieces.
            if (piece.isNotEmpty() && font.getStringWidthFloat (piece + juce::String::charToString (c)) > lineWidth)
            {
                result << piece << "\n";
                piece.clear();
            }

            piece += c;
        }

        // The last piece gets no line break, so the text after it can go on in the same line.
        result << piece;
        word.clear();
    };

    for (const auto c : message)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            flushWord();
            // Whitespace is copied unchanged, so a message without overlong words comes back
            // identical. drawMessage relies on that when it compares the two.
            result += c;
        }
        else
        {
            word += c;
        }
    }

    // The last word has no whitespace after it to flush it.
    flushWord();
    return result;
}
} // namespace

void AlertComponentBase::drawMessage (juce::Graphics& g, const juce::String& message, juce::Rectangle<int> area, const juce::Font& font,
                                       juce::Colour colour, int maximumLines, float minimumHorizontalScale, juce::Rectangle<int> room)
{
    const auto layoutAt = [&] (juce::Rectangle<int> box, float height)
    {
        // Words are cut anew for each size, since smaller type fits more characters into a line.
        const auto sized = font.withHeight (height);
        juce::AttributedString text (breakLongWords (message, sized, (float) box.getWidth()));
        text.setFont (sized);
        text.setColour (colour);
        text.setJustification (juce::Justification::centred);
        juce::TextLayout layout;
        layout.createLayout (text, (float) box.getWidth());
        return layout;
    };

    const auto fits = [] (const juce::TextLayout& layout, juce::Rectangle<int> box)
    {
        auto widest = 0.0f;
        for (int i = 0; i < layout.getNumLines(); ++i)
            widest = juce::jmax (widest, layout.getLine (i).getLineBoundsX().getLength());
        // The half pixel absorbs rounding in the measured line widths.
        return layout.getHeight() <= (float) box.getHeight() && widest <= (float) box.getWidth() + 0.5f;
    };

    const auto draw = [&g] (const juce::TextLayout& layout, juce::Rectangle<int> box)
    {
        const auto bounds = box.toFloat();
        // Centres the block vertically; the justification centres each line across.
        layout.draw (g, bounds.withSizeKeepingCentre (bounds.getWidth(), layout.getHeight()));
    };

    // Unbroken words (a path) must fit across too: a message that needs no breaking is set as ever.
    if (fits (layoutAt (area, font.getHeight()), area) && breakLongWords (message, font, (float) area.getWidth()) == message)
    {
        // The line limit and the horizontal scale apply only on this path; the wrapped layouts
        // below do not use them.
        g.setColour (colour);
        g.setFont (font);
        g.drawFittedText (message, area, juce::Justification::centred, maximumLines, minimumHorizontalScale);
        return;
    }

    // Smaller, but never below a size that still reads: in the message's own area first, then in
    // the room around it.
    const auto smallest = readableShare * font.getHeight();
    const auto wider = room.isEmpty() ? area : room.getUnion (area);

    // All sizes are tried in the message's own area before the room, so smaller text in place wins
    // over larger text outside it. A 20 pixel font is tried at 20, 19, 18.05, 17.15 and 16.29, as
    // the next step falls below 16.
    for (const auto box : { area, wider })
        for (auto height = font.getHeight(); height >= smallest; height *= 0.95f)
            if (const auto layout = layoutAt (box, height); fits (layout, box))
            {
                draw (layout, box);
                return;
            }

    // More text than the alert can hold at that size: all of it, smaller still.
    auto height = smallest;
    auto layout = layoutAt (wider, height);

    // The 0.4 bound ends the search for text that fits at no size. From a 20 pixel font the last
    // size possible is about 7.65.
    while (height > 0.4f * font.getHeight() && ! fits (layout, wider))
        layout = layoutAt (wider, height *= 0.9f);

    draw (layout, wider);
}

juce::Rectangle<int> AlertComponentBase::getControlArea (float top) const
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The jmin calls keep the area inside the alert despite rounding. At 400 by 200 with top 0.7
    // the result is x 80, y 140, width 240 and height 30.
    const auto x = juce::jmin (w, juce::roundToInt (0.2f * (float) w));
    return { x, juce::roundToInt (top * (float) h), juce::jmin (w - x, juce::roundToInt (0.6f * (float) w)),
             h - juce::jmin (h, juce::roundToInt (0.85f * (float) h)) };
}

bool AlertComponentBase::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    setVisible (false);
    return true;
}
} // namespace halvane::gui
