/*
 * Binds two wheels to their parameters and places them side by side, again when the parent
 * changes, as that can happen without a resize.
 */
#include "panels/PitchModPanel.h"

namespace osmira::panels
{
PitchModPanel::PitchModPanel (Parameters& parameters)
    : pitchWheel ("PitchBend", 0, parameters), modWheel ("ModWheel", 1, parameters)
{
    addAndMakeVisible (pitchWheel);
    addAndMakeVisible (modWheel);
}

PitchModPanel::~PitchModPanel() = default;

void PitchModPanel::resized()
{
    pitchWheel.setGlobalPosition (2, 781);
    modWheel.setGlobalPosition (87, 781);
}

void PitchModPanel::parentHierarchyChanged()
{
    resized();
}
} // namespace osmira::panels
