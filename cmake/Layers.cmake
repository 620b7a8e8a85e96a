# tarnovela_add_layer(NAME SOURCES files... [USES layers...])
#
# One layer of our own code. It is compiled once, against the framework's headers alone, and the same objects go into
# the products and the tests, each of which brings a compiled framework of its own. Objects are used in place of
# archives so that the order on the link line does not matter. NAME_objects takes further compile settings.
function(tarnovela_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;USES")

    add_library(${name}_objects OBJECT EXCLUDE_FROM_ALL ${layer_SOURCES})
    target_link_libraries(${name}_objects PRIVATE ${name} tarnovela_warnings)

    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/Source")
    target_link_libraries(${name} INTERFACE tarnovela_framework_headers ${layer_USES})
    set(is_linked "$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,OBJECT_LIBRARY>>")
    target_sources(${name} INTERFACE "$<${is_linked}:$<TARGET_OBJECTS:${name}_objects>>")
endfunction()
