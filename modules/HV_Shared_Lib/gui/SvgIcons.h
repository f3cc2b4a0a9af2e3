#pragma once

#include <cstddef>

namespace halvane::gui
{
/** An embedded SVG icon, drawn in black: its text and size. */
struct SvgIcon
{
    const void* data = nullptr;
    size_t size = 0;
};

/** The embedded icon of this resource name ("settings_svg", "undo_svg", ...); empty when unknown. */
SvgIcon getSvgIcon (const char* resourceName);
} // namespace halvane::gui
