#pragma once

#include <functional>

namespace osmira::panels
{
/** What the layers panel and the layer displays ask of the layer browser (a browser of single
    layers). Whoever builds the browser sets these; any left empty does nothing, and an empty
    isShowing answers false. Message thread. */
struct LayerBrowserAccess
{
    std::function<bool()> isShowing;
    std::function<void (bool)> setShowing;
    /** Refreshes the browser's lists and selects the row of the current layer patch. */
    std::function<void()> refresh;
    /** Selects the row of the current layer patch only. */
    std::function<void()> selectCurrentRow;
    /** Selects, and so loads into the selected layer, the previous or next layer entry. */
    std::function<void()> selectPrevious;
    std::function<void()> selectNext;

    bool showing() const { return isShowing != nullptr && isShowing(); }
    void show (bool shouldShow) const
    {
        if (setShowing != nullptr)
            setShowing (shouldShow);
    }
    /** Brings a showing browser up to date with the current layer patch and keeps it visible. */
    void bringUpToDate() const
    {
        if (refresh != nullptr)
            refresh();
        show (true);
    }
};
} // namespace osmira::panels
