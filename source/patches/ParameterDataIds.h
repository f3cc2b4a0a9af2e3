#pragma once

#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <juce_core/juce_core.h>

/** Tree types and property names of the instrument's `parameter_data` (patch files, host state and
    layer library read them), and the path helpers the patch manager's parts share. */
namespace osmira::parameterdata
{
inline const juce::Identifier paramType { "PARAM" };
inline const juce::Identifier internalParametersType { "internal_parameters" };
inline const juce::Identifier parameterLayerType { "parameter_layer" };
inline const juce::Identifier idKey { "id" };
inline const juce::Identifier valueKey { "value" };
inline const juce::Identifier categoryKey { "category" };
inline const juce::Identifier emptyKey { "empty" };
inline const juce::Identifier sourcePathKey { "source_path" };
inline const juce::Identifier sourceIdKey { "source_id" };
inline const juce::Identifier sourceNameKey { "source_name" };

/** Two paths name the same file (compared without regard to letter case); empty paths never do. */
inline bool isSameFile (const juce::String& a, const juce::String& b)
{
    return a.isNotEmpty() && b.isNotEmpty() && a.equalsIgnoreCase (b);
}

/** A path taken from a patch or a state names a file that may be read: absolute and a regular file,
    never a FIFO or a device. */
inline bool isExistingFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && halvane::isRegularFile (juce::File (path));
}

/** The full path of an absolute path; other texts (empty among them) stay as they are. */
inline juce::String toFullPath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName() : path;
}
} // namespace osmira::parameterdata
