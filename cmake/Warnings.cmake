# For our own code only: the framework's sources are compiled without these, and its headers are system headers.
add_library(tarnovela_warnings INTERFACE)

if(MSVC)
    # 4324 only says that a struct with vector members was padded.
    target_compile_options(tarnovela_warnings INTERFACE /W4 /wd4324 /WX /permissive- /utf-8 /fp:precise)
else()
    # Fused multiply-adds would make the sound depend on the compiler and on the processor.
    target_compile_options(tarnovela_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wold-style-cast -Wnon-virtual-dtor
        -Werror -ffp-contract=off)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang counts a nested struct's arguments as shadowing the outer class's fields, and finds a deprecated call inside
    # the standard library's own stable_sort. The release compiler checks both properly.
    target_compile_options(tarnovela_warnings INTERFACE -Wno-shadow -Wno-deprecated-declarations)
endif()
