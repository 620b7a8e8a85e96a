set(TARNOVELA_PAGE_LIBRARY_DIR "${TARNOVELA_PATCHED_JUCE_DIR}/modules/juce_gui_extra/native/javascript")
set(TARNOVELA_FONTS_DIR "${PROJECT_BINARY_DIR}/fonts")

function(tarnovela_copy_font package_file served_name)
    set(source "${PROJECT_SOURCE_DIR}/node_modules/${package_file}")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "The pages' fonts are missing: run 'npm ci' in ${PROJECT_SOURCE_DIR}.")
    endif()
    configure_file("${source}" "${TARNOVELA_FONTS_DIR}/${served_name}" COPYONLY)
    set(TARNOVELA_FONTS ${TARNOVELA_FONTS} "${TARNOVELA_FONTS_DIR}/${served_name}" PARENT_SCOPE)
endfunction()

foreach(weight 400 500)
    foreach(subset latin-ext latin)
        tarnovela_copy_font(@fontsource/ibm-plex-mono/files/ibm-plex-mono-${subset}-${weight}-normal.woff2
                            IBMPlexMono-${weight}-${subset}.woff2)
    endforeach()
endforeach()
foreach(subset latin-ext latin)
    tarnovela_copy_font(@fontsource-variable/manrope/files/manrope-${subset}-wght-normal.woff2
                        Manrope-300-800-${subset}.woff2)
endforeach()

# tarnovela_embed_page(NAME FILES files...)
#
# A layer that holds one program's page, and the `getEmbeddedResource` that serves it. The fonts, fonts.css and the
# framework's page library are added to FILES, which may be generated in the same directory. Files are found by bare
# name, so a program links exactly one page.
function(tarnovela_embed_page name)
    cmake_parse_arguments(PARSE_ARGV 1 page "" "" "FILES")

    set(files
        ${page_FILES}
        "${PROJECT_SOURCE_DIR}/ui/fonts.css"
        "${TARNOVELA_PAGE_LIBRARY_DIR}/index.js"
        "${TARNOVELA_PAGE_LIBRARY_DIR}/check_native_interop.js"
        ${TARNOVELA_FONTS})
    # Lets the tests in Chromium serve the very files that are embedded.
    file(GENERATE OUTPUT ${name}_files.txt CONTENT "$<JOIN:${files},\n>")

    juce_add_binary_data(${name}_data SOURCES ${files})
    set_target_properties(${name}_data PROPERTIES EXCLUDE_FROM_ALL TRUE)

    tarnovela_add_layer(${name} SOURCES "${PROJECT_SOURCE_DIR}/Source/Web/EmbeddedResources.cpp" USES ${name}_data)
endfunction()
