#pragma once

#include "parameters/ParameterInt.h"

namespace osmira
{
/** A ParameterInt that tells the host it moves other parameters (a meta-parameter). */
class MetaParameterInt : public ParameterInt
{
public:
    using ParameterInt::ParameterInt;

    bool isMetaParameter() const override { return true; }
};
} // namespace osmira
