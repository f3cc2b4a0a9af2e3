#pragma once

#include "HV_Shared_Lib/gui/PluginFrameComponent.h"
#include "components/Image.h"

#include <functional>

class PluginProcessor;

namespace osmira::components
{
/** The header and footer strip over the whole plug-in panel. Clicks outside the strips fall through
    to the panels, except while an alert stands: then the frame keeps every click.

    Until their own components exist, header and footer are the strips' pictures at their bounds.
    Message thread. */
class PluginFrame : public halvane::gui::PluginFrameComponent<Image, Image>
{
public:
    /** `isAlertStanding` tells whether the panel's alert manager holds at least one alert. */
    PluginFrame (PluginProcessor& processor, std::function<bool()> isAlertStanding);

    bool hitTest (int x, int y) override;

private:
    PluginProcessor& processor;
    std::function<bool()> isAlertStanding;
};
} // namespace osmira::components
