#pragma once

#include "effects/ChorusEngine.h"

/** The chorus engine's tap sweep: tap positions in 16.16 fixed point (in ring entries), moving as
    triangles around the centre delay, the second pair at 1.21 times the rate of the first. */
class ChorusIntIndex : public Chorus
{
public:
    void setDepthMs (float milliseconds) override;
    void setRateHz (float hz) override;
    void resetTaps() override;

    /** The sweep's centre and depth in oversampled samples (for tests and displays). */
    double getCentreSamples() const noexcept { return centre / 65536.0; }
    double getDepthSamples() const noexcept { return depth; }

protected:
    void updateIncrements();
};
