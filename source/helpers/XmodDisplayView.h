#pragma once

namespace osmira
{
class XmoddedParameterBase;
}

namespace osmira::helpers
{
/** One editor view of a cross-modulated target's display rings: the target's capture is on while the
    view shows it, and off again (for this view) when the view moves to another target or is destroyed.
    Message thread. */
class XmodDisplayView
{
public:
    XmodDisplayView() = default;
    ~XmodDisplayView() { show (nullptr); }

    /** Shows another target (null: none). */
    void show (XmoddedParameterBase* target);
    XmoddedParameterBase* get() const noexcept { return shown; }

private:
    XmoddedParameterBase* shown = nullptr;

    XmodDisplayView (const XmodDisplayView&) = delete;
    XmodDisplayView& operator= (const XmodDisplayView&) = delete;
};
} // namespace osmira::helpers
