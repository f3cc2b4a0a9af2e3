#pragma once

#include "parameters/ParameterBool.h"

namespace osmira
{
/** A ParameterBool that tells the host it moves other parameters (a meta-parameter). */
class MetaParameterBool : public ParameterBool
{
public:
    using ParameterBool::ParameterBool;

    bool isMetaParameter() const override { return true; }
};
} // namespace osmira
