#pragma once

#include "parameters/XmoddedParameterBase.h"

namespace osmira
{
/** A cross-modulated parameter with one LFO and one envelope shared by the voices it follows: a layer's
    own voices for a per-layer parameter, all voices otherwise (see Parameters::prepareToPlay); the
    modulation applies only while at least one voice sounds. */
class XmoddedParameterGlobal : public XmoddedParameterBase
{
public:
    using XmoddedParameterBase::XmoddedParameterBase;

    void updateForBlock (int numSamples) override;
    bool modulatesWithoutVoices() const noexcept override { return false; }

    void voiceStarted (int voiceIndex, int noteNumber, float velocity) override;
    void voiceReleased (int voiceIndex) override;
    void voiceStopped (int voiceIndex) override;

    xmod::Xlfo* getXlfo (int) override { return XmoddedParameterBase::getXlfo (0); }
    xmod::Xadsr* getXadsr (int) override { return XmoddedParameterBase::getXadsr (0); }
};
} // namespace osmira
