/*
 * Opens a juce::PopupMenu asynchronously and passes its result to a stored callback.
 * showPopupMenu() sets the ticks and the look-and-feel before the menu opens, and the completion
 * lambda takes the look-and-feel off again. The `alive` token tells that lambda whether the holder
 * still exists.
 */
#include "TransformablePopup.h"

namespace halvane::ptb
{
namespace
{
bool hasNonSeparatorItem (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (!it.getItem().isSeparator)
            return true;

    return false;
}
} // namespace

void TransformablePopup::applySelectedTick()
{
    // Without a positive id the ticks stay as they were.
    if (selectedItemId <= 0 || !hasNonSeparatorItem (menu))
        return;

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == selectedItemId;
}

void TransformablePopup::numberItems()
{
    int id = 0;

    // The parent row of a sub-menu takes no number, but its items do: A, a sub-menu holding B and
    // C, then D get 1, 2, 3 and 4.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); !item.isSeparator && item.subMenu == nullptr)
            item.itemID = ++id;
}

TransformablePopup::~TransformablePopup()
{
    if (isShowing)
        juce::PopupMenu::dismissAllActiveMenus();
}

void TransformablePopup::showPopupMenu (std::function<void (int)> callback)
{
    resultCallback = std::move (callback);
    applySelectedTick();
    menu.setLookAndFeel (targetComponent != nullptr ? &targetComponent->getLookAndFeel() : nullptr);

    showCallback = [this, weakAlive = std::weak_ptr<bool> (alive)] (int result)
    {
        // The result may arrive after the holder is destroyed, and then `this` must not be
        // touched.
        if (weakAlive.expired())
            return;

        isShowing = false;

        if (resultCallback)
            resultCallback (result);

        menu.setLookAndFeel (nullptr);
    };

    isShowing = true;
    const auto mouse = juce::Desktop::getMousePosition();
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetScreenArea ({mouse.x, mouse.y, 0, 0})
                            .withStandardItemHeight (juce::roundToInt (popupScale)),
                        showCallback);
}
} // namespace halvane::ptb
