#pragma once

#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"

namespace osmira
{
/** The instrument as its patch files, libraries and collection files name it: "Osmira", version "1.0".
    Any thread but the audio thread. */
const halvane::ptb::InstrumentIdentity& getInstrumentIdentity();

/** Extension of exported collection files: "." + the plug-in code in lower case + "Col". */
juce::String getCollectionFileExtension();
} // namespace osmira
