#pragma once

#include "HV_Shared_Lib/utils/UserNotices.h"

namespace halvane
{
/** Implemented by a processor that keeps notices for its editor, so that maker code holding only a
    juce::AudioProcessor (the standalone program) can hand it what it found. Message thread. */
class UserNoticesSource
{
public:
    virtual ~UserNoticesSource() = default;
    virtual UserNotices& getUserNotices() noexcept = 0;
};

} // namespace halvane
