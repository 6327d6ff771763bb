# Compiles files into a library as JUCE binary data, like juce_add_binary_data,
# but also from files that the build itself makes, and again whenever one of
# them changes.
function(kiv_add_binary_data target)
    cmake_parse_arguments(arg "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_data")
    set(outputs "${folder}/${arg_HEADER_NAME}")
    set(listing "")
    set(index 0)
    foreach(source IN LISTS arg_SOURCES)
        math(EXPR index "${index} + 1")
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
        string(APPEND listing "${source}\n")
    endforeach()

    set(input_list "${folder}/input_file_list")
    file(CONFIGURE OUTPUT "${input_list}" CONTENT "${listing}")

    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${arg_NAMESPACE}" "${arg_HEADER_NAME}" "${folder}" "${input_list}"
        DEPENDS "${input_list}" ${arg_SOURCES}
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()
