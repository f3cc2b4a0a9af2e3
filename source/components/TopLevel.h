#pragma once

namespace osmira::components
{
/** Marks the front panel, whose coordinate space is the one panels place their controls in. */
class TopLevel
{
public:
    virtual ~TopLevel() = default;
};
} // namespace osmira::components
