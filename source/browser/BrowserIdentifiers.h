#pragma once

#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "patches/LibraryManager.h"
#include "patches/ParameterDataIds.h"
#include "synth/ArpPatterns.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The identifiers the product's browsers, the layer library, the per-layer patch data, the macros,
    the cross-modulation panels and the keyboard configuration share. Each is declared once here (or
    refers to the one place that already declares it) and used by name wherever the data is read or
    written. */
namespace osmira::ids
{
inline const juce::String macro1{"macro1"};
inline const juce::String macro2{"macro2"};
inline const juce::String macro3{"macro3"};
inline const juce::String macro4{"macro4"};
inline const juce::Identifier coronasAreVisible{"coronasAreVisible"};

inline const juce::Identifier& parameter_layer = parameterdata::parameterLayerType;
inline const juce::Identifier& layers_metadata = LibraryManager::layerLibraryType;
inline const juce::Identifier& layer_metadata = LibraryManager::layerEntryType;
inline const juce::Identifier& source_id = parameterdata::sourceIdKey;
inline const juce::Identifier& source_path = parameterdata::sourcePathKey;
inline const juce::Identifier& source_name = LibraryManager::sourceName;
inline const juce::Identifier& id = parameterdata::idKey;
inline const juce::Identifier& path = halvane::ptb::ids::path;
inline const juce::Identifier& category = parameterdata::categoryKey;
inline const juce::Identifier& favourite = halvane::ptb::ids::favourite;
inline const juce::Identifier& empty = LibraryManager::empty;
inline const juce::Identifier layer_library_list_item{"layer_library_list_item"};
inline const juce::Identifier& layer_sort_state = LibraryManager::layerSortStateType;
inline const juce::Identifier& load_layer_id = LibraryManager::loadLayerId;
/** The marks of the layer library entries loaded in layer A and B, indexed by layer number - 1. */
inline const std::array<juce::Identifier, 2> selected_patch_layer_id{LibraryManager::getLayerMark (1),
                                                                     LibraryManager::getLayerMark (2)};

/** The arpeggiator's 25 rhythm patterns, selected by a number counted from 1. */
inline constexpr const auto& arpRhythmPatterns = midi::arpPatterns;

inline const juce::String XADSR{"XADSR"};
inline const juce::String XADSR_emptyParameterId{};
inline const juce::String XLFO{"XLFO"};
inline const juce::String XLFO_emptyParameterId{};

inline const juce::String keyPrefix{"Key_"};
inline const juce::String assetPrefix{"Asset_"};
inline const juce::Identifier x{"x"};
inline const juce::Identifier y{"y"};
inline const juce::Identifier width{"width"};
inline const juce::Identifier height{"height"};
inline const juce::Identifier LayerValueTree{"LayerValueTree"};

/** `Key_` + the key's number. */
inline juce::Identifier keyElement (int key)
{
    return keyPrefix + juce::String (key);
}
/** `Asset_` + the image index. */
inline juce::Identifier assetElement (int index)
{
    return assetPrefix + juce::String (index);
}

/** The number of tempo-sync note lengths (18), taken once at start-up. */
int getNumSyncNoteLengths();
} // namespace osmira::ids
