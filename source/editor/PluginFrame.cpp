#include "editor/PluginFrame.h"

namespace osmira::components
{
PluginFrame::PluginFrame (PluginProcessor& owner, std::function<bool()> alertStanding)
    : processor (owner), isAlertStanding (std::move (alertStanding))
{
    header.setName ("header");
    footer.setName ("footer");
    header.setImage ("backgrounds/header.png");
    footer.setImage ("backgrounds/footer.png");
}

bool PluginFrame::hitTest (int x, int y)
{
    return PluginFrameComponent::hitTest (x, y) || (isAlertStanding != nullptr && isAlertStanding());
}
} // namespace osmira::components
