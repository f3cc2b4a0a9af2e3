#pragma once

namespace osmira::Enums
{
/** Layer numbers: 1 is layer A, 2 is layer B; 0 or less stands for the active layer or global. */
enum Layer : int
{
    activeLayer = 0,
    layerA = 1,
    layerB = 2
};
} // namespace osmira::Enums
