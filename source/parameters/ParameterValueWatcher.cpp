#include "parameters/ParameterValueWatcher.h"

#include "HV_Shared_Lib/utils/ApproximatelyEqual.h"

ParameterValueWatcher::ParameterValueWatcher (const std::atomic<float>* valueToWatch, std::function<void (float)> onChange)
    : value (valueToWatch),
      callback (std::move (onChange))
{
}

void ParameterValueWatcher::checkChanged (float current)
{
    if (halvane::approximatelyEqual (current, lastValue))
        return;

    lastValue = current;
    if (callback)
        callback (current);
}
