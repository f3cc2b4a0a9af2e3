/*
 * Shows the metadata of the selected library entry and lays it out in two columns, name and author
 * on the left, notes and tags on the right. A change call for a selected entry leads to
 * showMetadata, which clears the old texts, fills the labels, lays the tags out again and
 * re-evaluates the notes popup. The popup and the tags share the same area, so updateNotesPopup
 * shows one and hides the other.
 */
#include "MetadataDisplay.h"

#include "HV_Shared_Lib/browser/LookAndFeel.h"

#include <cmath>

namespace halvane::ptb
{
namespace
{
/** Rounds to the nearest integer, halves to even. */
int nearest (float value)
{
    // Halves go to even under the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
    return (int)std::nearbyint (value);
}
} // namespace

MetadataDisplay::MetadataDisplay (MDL_Manager* manager) : library (manager)
{
    nameCaption.setText ("Patch Name", juce::dontSendNotification);
    authorCaption.setText ("Patch Author", juce::dontSendNotification);
    notesCaption.setText ("Patch Notes", juce::dontSendNotification);
    tagsCaption.setText ("Patch Tags", juce::dontSendNotification);

    // The list type is spelled out because the labels are of two classes, from which no common
    // pointer type would be deduced.
    for (auto* label : std::initializer_list<juce::Component*>{&nameCaption, &nameValue, &authorCaption, &authorValue,
                                                               &notesCaption, &notesValue, &tagsCaption})
        addAndMakeVisible (label);

    for (auto& tag : tagLabels)
        addAndMakeVisible (tag);

    addChildComponent (notesPopup);
    // The popup lies over notesValue. If it took the mouse, showing it would end the hover that
    // opened it, and it would flicker.
    notesPopup.setInterceptsMouseClicks (false, true);
    notesPopup.textInLowerPart = true;
    notesPopup.setJustificationType (juce::Justification::topLeft);

    notesValue.mouseCallbacksEnabled = true;
    notesValue.onMouseEnter = [this] { updateNotesPopup (true); };
    notesValue.onMouseExit = [this] { updateNotesPopup (false); };

    if (library != nullptr)
        library->addListener (this);
}

MetadataDisplay::~MetadataDisplay()
{
    // Pairs with addListener in the constructor; the manager must still exist at this point.
    if (library != nullptr)
        library->removeListener (this);
}

void MetadataDisplay::updateLookAndFeel()
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    for (auto* caption : {&nameCaption, &authorCaption, &notesCaption, &tagsCaption})
        caption->setFont (GUI_Base::lookAndFeel->getHeaderFont());

    for (auto* value : {&nameValue, &authorValue, &notesValue, &notesPopup})
        value->setFont (GUI_Base::lookAndFeel->getTextFont());

    for (auto& tag : tagLabels)
        tag.setFont (GUI_Base::lookAndFeel->getTextFont());
}

void MetadataDisplay::libraryEntryChanged (juce::ValueTree& entry)
{
    if ((bool)entry["selected"])
        showMetadata (entry);
}

void MetadataDisplay::libraryEntriesRemoved (juce::ValueTree&)
{
    // Clears whichever entry was removed, even if it is not the one on display.
    clearMetadata();
}

void MetadataDisplay::showMetadata (const juce::ValueTree& entry)
{
    // setTags writes only as many labels as it has tags, so without this a shorter list would
    // leave old tags standing.
    clearMetadata();
    nameValue.setText (entry["name"].toString(), juce::dontSendNotification);
    authorValue.setText (entry["author"].toString(), juce::dontSendNotification);
    setNotes (entry["notes"].toString());
    notesPopup.setText (entry["notes"].toString(), juce::dontSendNotification);

    juce::StringArray tags{entry["category"].toString(), entry["types"].toString()};

    // The order decides what is lost at the label limit. An entry with all numbered properties
    // yields 2 + 10 + 10 = 22 tags, so timbres8 and timbres9 are dropped.
    for (const auto* key : {"types", "timbres"})
        for (int n = 0; n < 10; ++n)
            if (const juce::Identifier numbered (juce::String (key) + juce::String (n)); entry.hasProperty (numbered))
                tags.add (entry[numbered].toString());

    setTags (tags);
    // The entry can change while the mouse rests on the notes, with no enter or exit event, so the
    // popup is decided anew for the new text.
    updateNotesPopup (notesValue.isMouseOver());
}

void MetadataDisplay::clearMetadata()
{
    nameValue.setText ({}, juce::dontSendNotification);
    authorValue.setText ({}, juce::dontSendNotification);

    for (auto& tag : tagLabels)
        tag.setText ({}, juce::dontSendNotification);

    setNotes ({});
}

void MetadataDisplay::setNotes (const juce::String& notes)
{
    const auto lines = juce::StringArray::fromLines (notes);
    notesValue.setText (lines.isEmpty() ? juce::String() : lines[0], juce::dontSendNotification);
}

void MetadataDisplay::setTags (const juce::StringArray& tags)
{
    for (int i = 0; i < juce::jmin (tags.size(), numTagLabels); ++i)
        tagLabels[(size_t)i].setText (tags[i].removeCharacters (",").trim(), juce::dontSendNotification);

    // Tag widths follow their texts, and a text change alone does not make the framework lay out
    // this component.
    resized();
}

void MetadataDisplay::updateNotesPopup (bool mouseOver)
{
    if (GUI_Base::lookAndFeel == nullptr)
        return;

    // The limit is the label's width less its right border: at 200 pixels with a border of 5, a
    // text wider than 195 opens the popup.
    const auto show =
        mouseOver && notesValue.getTextWidth() > (float)(notesValue.getWidth() - notesValue.getBorderSize().getRight());
    notesPopup.setVisible (show);
    notesValue.barOnly = show;
    notesValue.repaint();
    tagsCaption.setVisible (!show);

    for (auto& tag : tagLabels)
        tag.setVisible (!show);
}

void MetadataDisplay::repaintAll()
{
    for (auto* label : std::initializer_list<juce::Component*>{&nameCaption, &nameValue, &authorCaption, &authorValue,
                                                               &notesCaption, &notesValue, &notesPopup, &tagsCaption})
        label->repaint();

    for (auto& tag : tagLabels)
        tag.repaint();

    // Runs the tag flow again, since the required widths may have changed along with the browser
    // scale.
    resized();
}

void MetadataDisplay::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    // The browser marks this panel opaque, so paint has to cover every pixel of it.
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void MetadataDisplay::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto fH = (float)H;

    // Each size is capped by the space left, so rounding cannot push the left column past the
    // panel. For W = 1000 and H = 200, d is 300, the margin L 25 and cw 275; the rows start at 0,
    // 40, 100 and 140, and the last ends at 190.
    const auto d = nearest (0.3f * (float)W);
    const auto L = juce::jmin (juce::jmin (W, d), nearest (0.025f * (float)W));
    const auto cw = juce::jmin (W, d) - L;
    const auto a = juce::jmin (H, nearest (0.2f * fH));
    const auto b = juce::jmin (H - a, nearest (0.25f * fH));
    const auto gap = juce::jmin (H - a - b, nearest (0.05f * fH));
    const auto c = juce::jmin (H - a - b - gap, nearest (0.2f * fH));
    const auto e = juce::jmin (H - a - b - gap - c, nearest (0.25f * fH));

    nameCaption.setBounds (L, 0, cw, a);
    nameValue.setBounds (L, a, cw, b);
    authorCaption.setBounds (L, a + b + gap, cw, c);
    authorValue.setBounds (L, a + b + gap + c, cw, e);

    const auto R = juce::jmin (W, d);
    // Continuing that example, w2 is 700 - 150 = 550 for the notes, and w3 is 400 for the
    // captions.
    const auto w2 = (W - R) - juce::jmin (W - R, d / 2);
    const auto w3 = w2 - juce::jmin (w2, d / 2);
    const auto a2 = juce::jmin (H, nearest (0.2f * fH));
    const auto g2 = juce::jmin (H - a2, nearest (0.3f * fH));

    notesValue.setBounds (R, nearest (0.2f * fH), w2, nearest (0.25f * fH));
    notesPopup.setBounds (R, nearest (0.1f * fH), w2, nearest (0.95f * fH));
    notesCaption.setBounds (R, 0, w3, a2);
    tagsCaption.setBounds (R, a2 + g2, w3, juce::jmin (H - a2 - g2, nearest (0.2f * fH)));

    // Tags run left to right from x = d; from the first one that does not fit, they go out of sight.
    const auto tagY = nearest (0.7f * fH);
    const auto tagHeight = nearest (0.25f * fH);
    bool overflowed = false;
    int x = d;

    for (size_t i = 0; i < tagLabels.size(); ++i)
    {
        const auto width = nearest (tagLabels[i].getRequiredWidth() + 10.0f);

        // The first tag is placed even when it is too wide. After one overflow all later tags go
        // too, which keeps the visible ones an unbroken start of the list: with W = 1000, x = 300
        // and widths 300, 500 and 100, the second would end at 1100, so the third is hidden
        // although it would fit.
        if (i > 0 && (overflowed || x + width > W))
        {
            overflowed = true;
            // An empty rectangle outside the panel hides the tag without touching its visible
            // flag, which updateNotesPopup sets for all tags alike.
            tagLabels[i].setBounds (2 * W, 2 * H, 0, 0);
            continue;
        }

        tagLabels[i].setBounds (x, tagY, width, tagHeight);
        x += width;
    }
}
} // namespace halvane::ptb
