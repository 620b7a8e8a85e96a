# Brings in JUCE: finds or fetches the pinned version, patches a copy that belongs to this build, and defines
#   tarnovela_framework_headers   what our own layers are compiled against
#   tarnovela_framework           one compiled copy that tests, benchmarks and tools share
set(juce_version 8.0.6)
set(TARNOVELA_JUCE_DIR "" CACHE PATH "A JUCE ${juce_version} source tree; fetched on Debian when empty")
set(TARNOVELA_PATCHED_JUCE_DIR "${PROJECT_BINARY_DIR}/framework")

function(tarnovela_locate_juce result)
    set(source "${TARNOVELA_JUCE_DIR}")
    if(NOT source AND EXISTS /etc/debian_version)
        set(source "${PROJECT_SOURCE_DIR}/build/juce-${juce_version}")
        execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-juce" "${source}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    if(source AND EXISTS "${source}/CMakeLists.txt")
        file(STRINGS "${source}/CMakeLists.txt" pinned REGEX "^project\\(JUCE VERSION ${juce_version} ")
    endif()
    if(NOT pinned)
        message(FATAL_ERROR "Set TARNOVELA_JUCE_DIR to a JUCE ${juce_version} source tree.")
    endif()
    set(${result} "${source}" PARENT_SCOPE)
endfunction()

function(tarnovela_apply_patch patch tree)
    # The framework's lines end in CR LF and those of the patches in LF.
    file(STRINGS "${patch}" headers REGEX "^--- a/")
    foreach(header IN LISTS headers)
        string(REGEX REPLACE "^--- a/([^\t]+).*" "${tree}/\\1" patched "${header}")
        file(READ "${patched}" text)
        file(WRITE "${patched}" "${text}")
    endforeach()
    # The ceiling keeps git from taking the tree for a part of this repository.
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env "GIT_CEILING_DIRECTORIES=${PROJECT_BINARY_DIR}"
                "${GIT_EXECUTABLE}" apply --ignore-whitespace "${patch}"
        WORKING_DIRECTORY "${tree}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(tarnovela_make_patched_copy source tree)
    file(GLOB patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/patches/juce/*.patch")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    set(wanted "${source}")
    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" digest)
        string(APPEND wanted " ${digest}")
    endforeach()
    if(EXISTS "${tree}/patched-from")
        file(READ "${tree}/patched-from" present)
    endif()
    if("${present}" STREQUAL "${wanted}")
        return()
    endif()

    message(STATUS "Patching a copy of JUCE ${juce_version}")
    find_package(Git REQUIRED)
    file(REMOVE_RECURSE "${tree}")
    file(COPY "${source}/CMakeLists.txt" "${source}/modules" DESTINATION "${tree}")
    file(COPY "${source}/extras/Build" DESTINATION "${tree}/extras")
    foreach(patch IN LISTS patches)
        tarnovela_apply_patch("${patch}" "${tree}")
    endforeach()
    # A file that a withdrawn patch had changed is back with its old date, and would not be compiled again.
    file(GLOB_RECURSE sources "${tree}/modules/*")
    file(TOUCH ${sources})
    file(WRITE "${tree}/patched-from" "${wanted}")
endfunction()

tarnovela_locate_juce(juce_source)
tarnovela_make_patched_copy("${juce_source}" "${TARNOVELA_PATCHED_JUCE_DIR}")
add_subdirectory("${TARNOVELA_PATCHED_JUCE_DIR}" "${PROJECT_BINARY_DIR}/framework-build" EXCLUDE_FROM_ALL)

add_library(tarnovela_framework_headers INTERFACE)
target_include_directories(tarnovela_framework_headers SYSTEM INTERFACE "${TARNOVELA_PATCHED_JUCE_DIR}/modules")
target_compile_definitions(tarnovela_framework_headers INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1,NDEBUG=1>
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=1
    $<$<PLATFORM_ID:Windows>:JUCE_USE_WIN_WEBVIEW2_WITH_STATIC_LINKING=1>)

add_library(tarnovela_framework STATIC EXCLUDE_FROM_ALL)
target_compile_definitions(tarnovela_framework PUBLIC JUCE_PLUGINHOST_VST3=1 PRIVATE JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(tarnovela_framework
    PUBLIC tarnovela_framework_headers
    PRIVATE juce::juce_audio_devices juce::juce_audio_processors juce::juce_cryptography juce::juce_dsp)
set_target_properties(tarnovela_framework PROPERTIES
    JUCE_NEEDS_CURL TRUE JUCE_NEEDS_WEB_BROWSER TRUE JUCE_NEEDS_WEBVIEW2 TRUE)
_juce_link_optional_libraries(tarnovela_framework)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The VST3 interfaces spell their identifiers as 'abcd'.
    target_compile_options(tarnovela_framework_headers INTERFACE -Wno-multichar)
endif()

if(TARNOVELA_SANITIZER)
    # The sanitizers' compiler is newer than the framework and has much to say about it.
    target_compile_options(tarnovela_framework PRIVATE -w)
endif()
