#pragma once

#include "panels/PanelPlaceholder.h"

namespace osmira::panels
{
/** The keyboard side's Control page: the pitch-bend and modulation wheels. Message thread. */
class PitchModPanel : public juce::Component
{
public:
    PitchModPanel();
    ~PitchModPanel() override;

    void resized() override;
    /** A tabbed component adds a page only while it shows it: lay it out again in panel space then. */
    void parentHierarchyChanged() override;

    // Stand-ins for Wheel ("PitchBend", type 0) and Wheel ("ModWheel", type 1), at (2, 781) and (87, 781).
    PanelPlaceholder pitchWheel{"PitchBend", 86, 300};
    PanelPlaceholder modWheel{"ModWheel", 84, 300};
};
} // namespace osmira::panels
