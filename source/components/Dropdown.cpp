/*
 * Turns clicks and menu choices into values of a choice parameter, on top of Slider. mouseDown
 * records whether Alt is held; mouseUp then opens the menu, steps to the next choice or leaves the
 * click alone. Both paths end in setValueFromClick with a value rebuilt from a choice index. The
 * menu runs asynchronously: showPopupMenu reports it through onMenuShown and starts a timer that
 * watches the modifier keys, and applyMenuResult ends both once a choice or a dismissal arrives.
 */
#include "components/Dropdown.h"

#include "HV_Shared_Lib/midi/MidiCCManager.h"

#include <algorithm>
#include <cmath>

namespace osmira::components
{
namespace
{
// Relies on the enum order: image types come first, text types from TextWide on.
bool isTextType (Dropdown::Type type) { return type >= Dropdown::TextWide; }

bool isDisabledInChain (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;
    return false;
}

double roundHalfAway (double x) { return std::round (x); }
} // namespace

juce::String Dropdown::getStripName (Type kind)
{
    switch (kind)
    {
        case ModVelDestStrip: return "dropdowns/mod-vel-dest.png";
        case ModRelVelDestStrip: return "dropdowns/mod-rel-vel-dest.png";
        case ModAftDestStrip: return "dropdowns/mod-aft-dest.png";
        case ModPressDestStrip: return "dropdowns/mod-press-dest.png";
        case ModeStrip: return "dropdowns/mode.png";
        case ChorusModeStrip: return "dropdowns/chorus-mode.png";
        case DistortionTypeStrip: return "dropdowns/distortion-type.png";
        case FilterModeStrip: return "dropdowns/filter-mode.png";
        case PhaserPolesStrip: return "dropdowns/phaser-poles.png";
        case ReverbPresetStrip: return "dropdowns/reverb-preset.png";
        case TremoloShapeStrip: return "dropdowns/tremolo-shape.png";
        case TextWide:
        case TextSquare:
        case TextNarrow:
        case TextSquareFx: return {};
    }
    return {};
}

int Dropdown::getStripFrames (Type kind)
{
    // Indexed by the enum value, so the order must match Type: PhaserPolesStrip is 8 and has 2
    // frames.
    static constexpr int frames[] = { 7, 7, 9, 7, 5, 4, 4, 4, 2, 5, 5 };
    return isTextType (kind) ? 0 : frames[kind];
}

Dropdown::Dropdown (const juce::String& id, Type kind, Parameters& params)
    : Slider (id, isTextType (kind) ? Slider::ValueField : Slider::KnobBlackLeft, params), dropdownType (kind)
{
    updateAttachment();
    // Passes modifier changes to the parent while the menu is open; showPopupMenu starts the
    // timer.
    modifierPollTimer.onTimer = [this] {
        const auto modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
        if (modifiers != lastModifiers)
        {
            lastModifiers = modifiers;
            if (auto* parent = getParentComponent())
                parent->modifierKeysChanged (modifiers);
        }
    };

    if (! isTextType (kind))
        strip.loadGuiImageIntoStrip (getStripName (kind), getStripFrames (kind), false);

    if (strip.hasImage())
        setSize (strip.getFrameWidth(), strip.getFrameHeight());
    else if (kind == TextNarrow)
        setSize (50, getHeight());
    else if (kind == TextSquare || kind == TextSquareFx)
        setSize (66, 66);

    textEditable = Slider::getType() == Slider::ValueField;
    applyTextEditable();
}

// The menu callback shares the alive flag, so a result that arrives after destruction is dropped
// instead of reaching a deleted object.
Dropdown::~Dropdown()
{
    *alive = false;
    modifierPollTimer.stopTimer();
}

void Dropdown::updateAttachment()
{
    Slider::updateAttachment();
    setParameter (nullptr);
}

void Dropdown::resized()
{
    const auto side = std::min (getWidth(), 20);
    // A corner of at most 20 by 20 pixels at the top right: a width of 66 puts it at x 46.
    menuArea = { getWidth() - side, 0, side, std::min (getHeight(), 20) };
    Slider::resized();
}

void Dropdown::mouseDown (const juce::MouseEvent& e)
{
    // Kept from the press, so letting go of Alt before the mouse button still counts as an
    // Alt-click.
    altAtMouseDown = e.mods.isAltDown();
    Slider::mouseDown (e);
}

void Dropdown::mouseUp (const juce::MouseEvent& e)
{
    if (isDisabledInChain (*this))
        return;

    const auto learning = midiCCManager != nullptr && midiCCManager->isLearning();
    if (! learning && ! altAtMouseDown)
    {
        const auto menuWanted = e.mods.isCtrlDown() || e.mods.isRightButtonDown()
                                || (menuAreaEnabled && menuArea.contains (e.getMouseDownPosition()));
        if (popupEnabled && menuWanted)
            showPopupMenu();
        else if (! textEditable && ! e.mouseWasDraggedSinceMouseDown())
            stepToNextChoice();
    }
    Slider::mouseUp (e);
}

// Works on choice indexes, then scales back to a value. With a range of 0 to 4 and value 4, steps
// and current are both 4, so fmod (5, 5) gives 0 and the choice wraps to the minimum. With 3
// counted items over 0 to 1, the value 0.5 is index 1 and the next value is 1.
double Dropdown::getNextChoiceValue() const
{
    const auto min = getMinimum();
    const auto span = getMaximum() - min;
    if (span <= 0.0)
        return min;
    const auto steps = useItemCount ? (double) std::max (itemCount - 1, 1) : std::max (1.0, roundHalfAway (span));
    const auto current = roundHalfAway ((getValue() - min) * steps / span);
    const auto next = std::fmod (current + 1.0, steps + 1.0);
    return next * span / steps + min;
}

void Dropdown::stepToNextChoice()
{
    setValueFromClick (getNextChoiceValue());
}

juce::PopupMenu Dropdown::buildPopupMenu (int& currentItemId)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    const auto min = getMinimum();
    const auto span = getMaximum() - min;
    int last = 0;
    double step = 1.0;
    if (useItemCount)
    {
        last = itemCount - 1;
        step = span / std::max (last, 1);
    }
    else
    {
        const auto interval = getInterval() > 0.0 ? getInterval() : 1.0;
        last = juce::roundToInt (span / interval);
        step = interval;
    }
    // With an item count of 0, last is -1; the inner max keeps the limits in order.
    const auto current = juce::jlimit (0, std::max (last, 0), step > 0.0 ? juce::roundToInt ((getValue() - min) / step) : 0);
    for (int h = 0; h <= last; ++h)
    {
        const auto enabled = std::find (disabledItems.begin(), disabledItems.end(), h) == disabledItems.end();
        // Ids start at 1 because a menu result of 0 means nothing was chosen.
        menu.addItem (h + 1, getTextFromValue (h * step + min), enabled, h == current);
    }
    currentItemId = current + 1;
    return menu;
}

void Dropdown::showPopupMenu()
{
    int currentItemId = 0;
    auto menu = buildPopupMenu (currentItemId);
    const auto min = getMinimum();
    const auto span = getMaximum() - min;
    // Must equal the step in buildPopupMenu, or an id would map back to a value other than the one
    // its item shows.
    const auto step = useItemCount ? span / std::max (itemCount - 1, 1) : (getInterval() > 0.0 ? getInterval() : 1.0);
    onMenuShown (true);
    lastModifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
    modifierPollTimer.startTimer (33);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withInitiallySelectedItem (currentItemId),
                        [this, step, alive = alive] (int result) {
                            if (*alive)
                                applyMenuResult (result, step);
                        });
}

void Dropdown::applyMenuResult (int result, double step)
{
    // Runs on dismissal too, so the timer stops and the owner hears of the closing either way. Id
    // 3 with step 0.25 and minimum 0 sets 0.5.
    modifierPollTimer.stopTimer();
    onMenuShown (false);
    if (result != 0)
        setValueFromClick ((result - 1) * step + getMinimum());
}
} // namespace osmira::components
