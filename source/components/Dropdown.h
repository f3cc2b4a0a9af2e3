#pragma once

#include "components/Slider.h"

#include <functional>
#include <vector>

namespace osmira::components
{
/** Selects one value of a choice parameter. Image dropdowns show the choice as a strip frame and step
    to the next one on each click, wrapping after the last; a right-click or Ctrl-click opens a menu of
    all choices. Text dropdowns show the value in a small field. Alt-clicks are left to offset editing.
    Message thread. */
class Dropdown : public Slider
{
public:
    enum Type
    {
        ModVelDestStrip = 0,
        ModRelVelDestStrip,
        ModAftDestStrip,
        ModPressDestStrip,
        ModeStrip,
        ChorusModeStrip,
        DistortionTypeStrip,
        FilterModeStrip,
        PhaserPolesStrip,
        ReverbPresetStrip,
        TremoloShapeStrip,
        TextWide,
        TextSquare,
        TextNarrow,
        TextSquareFx
    };

    Dropdown (const juce::String& parameterID, Type type, Parameters& parameters);
    ~Dropdown() override;

    void updateAttachment() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Opens the menu of every choice (asynchronously); the chosen one is applied as a click step. */
    void showPopupMenu();
    /** The menu showPopupMenu would open, and the item to select first. */
    juce::PopupMenu buildPopupMenu (int& currentItemId);
    /** Steps to the next choice, wrapping after the last. */
    void stepToNextChoice();
    /** The plain value of the choice after the current one. */
    double getNextChoiceValue() const;

    Type getDropdownType() const noexcept { return dropdownType; }

    /** The strip and frame count of an image type; empty and 0 for the text types. */
    static juce::String getStripName (Type type);
    static int getStripFrames (Type type);

    std::function<void (bool)> onMenuShown = [] (bool) {};
    juce::Rectangle<int> menuArea;
    int itemCount = 0;
    bool useItemCount = false;
    bool popupEnabled = true;
    bool menuAreaEnabled = false;
    std::vector<int> disabledItems;

private:
    struct ModifierPollTimer : juce::Timer
    {
        void timerCallback() override
        {
            if (onTimer)
                onTimer();
        }
        std::function<void()> onTimer;
    };

    void applyMenuResult (int result, double step);

    Type dropdownType;
    bool altAtMouseDown = false;
    juce::ModifierKeys lastModifiers;
    ModifierPollTimer modifierPollTimer;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace osmira::components
