/*
 * Hands display capture from the old target to the new, off before on; repeating the shown target
 * changes nothing.
 */
#include "helpers/XmodDisplayView.h"

#include "parameters/XmoddedParameterBase.h"

namespace osmira::helpers
{
void XmodDisplayView::show (XmoddedParameterBase* target)
{
    if (target == shown)
        return;
    if (shown != nullptr)
        shown->setDisplayEnabled (false);
    shown = target;
    if (shown != nullptr)
        shown->setDisplayEnabled (true);
}
} // namespace osmira::helpers
