#pragma once

#include "parameters/XmoddedParameterBase.h"

namespace osmira
{
/** A cross-modulated parameter outside the layers, with one LFO and one envelope; the modulation always
    applies, also with no voice sounding. */
class XmoddedParameterMaster : public XmoddedParameterBase
{
public:
    using XmoddedParameterBase::XmoddedParameterBase;

    void updateForBlock (int numSamples) override;

    void voiceStarted (int voiceIndex, int noteNumber, float velocity) override;
    void voiceReleased (int voiceIndex) override;
    void voiceStopped (int voiceIndex) override;

    xmod::Xlfo* getXlfo (int) override { return XmoddedParameterBase::getXlfo (0); }
    xmod::Xadsr* getXadsr (int) override { return XmoddedParameterBase::getXadsr (0); }
};
} // namespace osmira
