#pragma once

#include "components/Wheel.h"

namespace osmira
{
class Parameters;
}

namespace osmira::panels
{
/** The keyboard side's Control page: the pitch-bend and modulation wheels. Message thread. */
class PitchModPanel : public juce::Component
{
public:
    explicit PitchModPanel (Parameters& parameters);
    ~PitchModPanel() override;

    void resized() override;
    /** A tabbed component adds a page only while it shows it: lay it out again in panel space then. */
    void parentHierarchyChanged() override;

    components::Wheel pitchWheel;
    components::Wheel modWheel;
};
} // namespace osmira::panels
