// Maps the VST2 SDK header name JUCE expects onto the free FST headers.
#pragma once
#include <pluginterfaces/fst/aeffect.h>
