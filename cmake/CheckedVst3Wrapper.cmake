# JUCE 7.0.5's VST3 wrapper answers a host's MIDI mapping query (getMidiControllerAssignment) by
# reading its table at the channel and controller number the host names, unchecked: a host that asks
# for a number past the table (Steinberg's validator asks for 130 and beyond) reads outside it. The
# plug-in's targets compile a copy of the wrapper that refuses such numbers, as later JUCE releases
# do; a JUCE whose wrapper no longer reads unchecked is compiled as it is. Call it with every format
# target, in the folder that made them (source properties are the folder's).
function(osmira_use_checked_vst3_wrapper)
    set(clientDir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    file(READ "${clientDir}/VST3/juce_VST3_Wrapper.cpp" wrapper)
    set(unchecked "        resultID = midiControllerToParameter[channel][midiControllerNumber];\n")
    string(FIND "${wrapper}" "${unchecked}" at)
    if(at EQUAL -1)
        return()
    endif()

    string(CONCAT checked "        if (! isPositiveAndBelow ((int) channel, (int) numMIDIChannels)\n"
                          "            || ! isPositiveAndBelow ((int) midiControllerNumber, (int) Vst::kCountCtrlNumber))\n"
                          "            return kResultFalse;\n\n" "${unchecked}")
    string(REPLACE "${unchecked}" "${checked}" wrapper "${wrapper}")

    set(copyDir "${CMAKE_CURRENT_BINARY_DIR}/checked-vst3-wrapper")
    file(WRITE "${copyDir}/staging/juce_VST3_Wrapper.cpp" "${wrapper}")
    file(MAKE_DIRECTORY "${copyDir}/VST3")
    file(COPY_FILE "${copyDir}/staging/juce_VST3_Wrapper.cpp" "${copyDir}/VST3/juce_VST3_Wrapper.cpp" ONLY_IF_DIFFERENT)
    file(CONFIGURE OUTPUT "${copyDir}/juce_audio_plugin_client_VST3.cpp" CONTENT "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")

    set(original "${clientDir}/juce_audio_plugin_client_VST3.cpp")
    set_source_files_properties("${original}" PROPERTIES HEADER_FILE_ONLY ON)
    # Every format target compiles the original (the others to nothing): each takes the copy.
    foreach(target IN LISTS ARGN)
        target_sources(${target} PRIVATE "${copyDir}/juce_audio_plugin_client_VST3.cpp")
        # The copy's own includes ("../utility/...") are found from the original's folder.
        target_include_directories(${target} PRIVATE "${clientDir}/VST3")
    endforeach()
endfunction()
