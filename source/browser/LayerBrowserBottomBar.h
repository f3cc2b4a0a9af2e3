#pragma once

#include "HV_Shared_Lib/browser/BottomBar.h"

namespace osmira::components
{
/** The layer browser's bottom bar: one short row of Init Layer, Prev, Next, Close and Random.
    Message thread. */
class LayerBrowserBottomBar : public halvane::ptb::BottomBar
{
public:
    using BottomBar::BottomBar;

    void resized() override;
};
} // namespace osmira::components
