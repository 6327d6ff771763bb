# The plug-in's VST3 format is built from a patched copy of JUCE's VST3
# wrapper: the patches, applied in the order listed, make the wrapper check the
# size of its own data in a state before reading it, and answer "no
# assignment" for a MIDI channel or controller outside its table. Only the copy
# in the build folder changes; a JUCE whose wrapper a patch does not fit stops
# the configuration.
find_program(KIV_PATCH_EXECUTABLE patch REQUIRED)

set(kiv_vst3_client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(kiv_vst3_patches "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-private-state-size.patch"
                     "${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-midi-mapping-range.patch")
set(kiv_vst3_patched "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
set(kiv_vst3_work "${CMAKE_BINARY_DIR}/juce-patched/work")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${kiv_vst3_client}/VST3/juce_VST3_Wrapper.cpp" ${kiv_vst3_patches})

file(REMOVE_RECURSE "${kiv_vst3_work}")
file(READ "${kiv_vst3_client}/VST3/juce_VST3_Wrapper.cpp" kiv_vst3_text)
string(REPLACE "\r\n" "\n" kiv_vst3_text "${kiv_vst3_text}")
file(WRITE "${kiv_vst3_work}/VST3/juce_VST3_Wrapper.cpp" "${kiv_vst3_text}")
foreach(kiv_vst3_patch IN LISTS kiv_vst3_patches)
    execute_process(
        COMMAND "${KIV_PATCH_EXECUTABLE}" --batch --forward --no-backup-if-mismatch --fuzz=0 -p1 -i "${kiv_vst3_patch}"
        WORKING_DIRECTORY "${kiv_vst3_work}"
        RESULT_VARIABLE kiv_vst3_result OUTPUT_VARIABLE kiv_vst3_output ERROR_VARIABLE kiv_vst3_output)
    if(NOT kiv_vst3_result EQUAL 0)
        message(FATAL_ERROR "${kiv_vst3_patch} does not fit this JUCE's VST3 wrapper:\n${kiv_vst3_output}")
    endif()
endforeach()

# Copied only when changed, so that configuring again rebuilds nothing.
configure_file("${kiv_vst3_work}/VST3/juce_VST3_Wrapper.cpp" "${kiv_vst3_patched}/VST3/juce_VST3_Wrapper.cpp" COPYONLY)
configure_file("${kiv_vst3_client}/juce_audio_plugin_client_VST3.cpp"
               "${kiv_vst3_patched}/juce_audio_plugin_client_VST3.cpp" COPYONLY)
file(REMOVE_RECURSE "${kiv_vst3_work}")

get_target_property(kiv_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND kiv_vst3_sources "${kiv_vst3_client}/juce_audio_plugin_client_VST3.cpp" kiv_vst3_at)
if(kiv_vst3_at EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 target does not build ${kiv_vst3_client}/juce_audio_plugin_client_VST3.cpp")
endif()
list(REMOVE_AT kiv_vst3_sources ${kiv_vst3_at})
list(INSERT kiv_vst3_sources ${kiv_vst3_at} "${kiv_vst3_patched}/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${kiv_vst3_sources}")
