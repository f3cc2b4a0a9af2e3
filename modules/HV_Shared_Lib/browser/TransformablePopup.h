#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace halvane::ptb
{
/** The holder of every browser popup menu: shows `menu` at the mouse with the look-and-feel of its
    target component and an item height that follows the editor's scale, ticks the current choice and
    hands the chosen id (0 when dismissed) to the caller. Message thread. */
class TransformablePopup
{
public:
    TransformablePopup() = default;
    /** Closes a menu that is still open, so that no item or result reaches a deleted owner. */
    ~TransformablePopup();

    /** Shows the menu asynchronously; `callback` receives the chosen id, 0 when dismissed. */
    void showPopupMenu (std::function<void (int)> callback);

    /** Numbers every item, sub-menus included, 1, 2, 3 ... in menu order. */
    void numberItems();

    /** Ticks exactly the item whose id is `selectedItemId` (when positive and the menu holds an item). */
    void applySelectedTick();

    juce::PopupMenu menu;
    /** The component whose look-and-feel the menu takes. Not owned. */
    juce::Component* targetComponent = nullptr;
    /** Standard item height in pixels; 0 means the look-and-feel's default. */
    float popupScale = 0.0f;
    int selectedItemId = 0;
    std::function<void (int)> showCallback;
    std::function<void (int)> resultCallback;

private:
    bool isShowing = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (TransformablePopup)
};
} // namespace halvane::ptb
