/*
 * Looks up embedded icon bytes by name and returns a pointer to them, not a copy.
 */
#include "HV_Shared_Lib/gui/SvgIcons.h"

#include <HalvaneIcons.h>

namespace halvane::gui
{
SvgIcon getSvgIcon (const char* resourceName)
{
    int size = 0;
    const auto* data = HalvaneIcons::getNamedResource (resourceName, size);
    return { data, data != nullptr ? (size_t) size : 0 };
}
} // namespace halvane::gui
