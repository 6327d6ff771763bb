# How this project uses JUCE.
#
# JUCE modules are source code that CMake compiles into whichever target links
# them. The project's own libraries (engine, processor) therefore see JUCE's
# headers only; each final binary compiles the modules once, either itself (the
# plug-in, the headless host) or through kiv_juce_runtime (tests, benchmarks).

# Settings every piece of JUCE code in this project is compiled with.
add_library(kiv_juce_config INTERFACE)
target_compile_definitions(kiv_juce_config INTERFACE
    JUCE_WEB_BROWSER=0              # otherwise GTK and WebKit headers are wanted
    JUCE_USE_CURL=0                 # otherwise links fail on curl symbols
    JUCE_USE_FLAC=0                 # Debian strips the codec sources
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=1 # a parameter's VST3 ID is its index, for good
    JUCE_VST3_CAN_REPLACE_VST2=0)

# Gives a library JUCE's headers and module settings without compiling any
# module source into it.
function(kiv_use_juce_headers target)
    set(modules ${ARGN})
    target_include_directories(${target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
    target_link_libraries(${target} PUBLIC kiv_juce_config)
    target_compile_definitions(${target} PRIVATE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
    foreach(module IN LISTS modules)
        target_compile_definitions(${target} PRIVATE JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
endfunction()

# The JUCE modules compiled once for the tests, the benchmarks and the
# headless host, with JUCE's hosting of VST3, LV2 and VST 2 plug-ins.
add_library(kiv_juce_runtime STATIC)
target_link_libraries(kiv_juce_runtime
    PRIVATE juce::juce_audio_processors juce::juce_audio_formats
    PUBLIC kiv_juce_config juce::pkgconfig_JUCE_IMG_LINUX_DEPS) # JUCE's own targets add the image libraries themselves
target_compile_definitions(kiv_juce_runtime
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_PLUGINHOST_VST=1
        JUCE_MODAL_LOOPS_PERMITTED=1 # tests and the host run the message loop for a while
    INTERFACE $<TARGET_PROPERTY:kiv_juce_runtime,COMPILE_DEFINITIONS>)
target_include_directories(kiv_juce_runtime SYSTEM
    INTERFACE $<TARGET_PROPERTY:kiv_juce_runtime,INCLUDE_DIRECTORIES>)

# JUCE's VST 2 host includes pluginterfaces/vst2.x/; these shims take the
# interface from Debian's clean-room fst headers, with the host-side speaker
# arrangement given room for eight speakers.
target_include_directories(kiv_juce_runtime SYSTEM PRIVATE "${PROJECT_SOURCE_DIR}/tools/vst2-host-shim")

# fst notes open questions about its sources with #warning, which no pragma
# silences; the JUCE source that includes it is built without them.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
    TARGET_DIRECTORY kiv_juce_runtime PROPERTIES COMPILE_OPTIONS "-Wno-cpp")
