#pragma once

#include "HV_Shared_Lib/ptb/InstrumentIdentity.h"

namespace osmira
{
/** The instrument as its patch files, libraries and collection files name it: "Osmira", version "1.0".
    Any thread but the audio thread. */
const halvane::ptb::InstrumentIdentity& getInstrumentIdentity();

/** The metadata library file: the user data folder's "PTB_md_lib.halvane" (that is
    "<user data>/Halvane/Osmira/Data/PTB_md_lib.halvane"). Any thread but the audio thread. */
juce::File getPatchMetadataLibraryFile();

/** The layer library file: the user data folder's "PTB_lmd_lib.halvane". Any thread but the audio
    thread. */
juce::File getLayerLibraryFile();

/** Extension of exported collection files: "." + the plug-in code in lower case + "Col". */
juce::String getCollectionFileExtension();
} // namespace osmira
