#pragma once

#include "HV_Shared_Lib/browser/GUI_Base.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"

#include <functional>

namespace halvane::ptb
{
/** A slider drawn as a button that shows its value as text: vertical dragging changes the value, a
    popup-menu click opens `popup` and hands its result to `onPopupResult`. Message thread. */
class DraggableButton : public GUI_Base, public juce::Slider
{
public:
    DraggableButton();

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::String getTextFromValue (double value) override;

    TransformablePopup popup;
    std::function<void (int)> onPopupResult;
};
} // namespace halvane::ptb
