# A sanitized build compiles only the tests that ask for its sanitizer, and neither product.
set(TARNOVELA_SANITIZER "" CACHE STRING "address (with undefined behaviour), realtime or thread; needs Clang")

if(TARNOVELA_SANITIZER)
    set(checks ${TARNOVELA_SANITIZER})
    if(TARNOVELA_SANITIZER STREQUAL "address")
        string(APPEND checks ",undefined")
    elseif(TARNOVELA_SANITIZER STREQUAL "realtime")
        # An exempt function is recognised by its frame, which a tail call would take off the stack.
        add_compile_options(-fno-optimize-sibling-calls)
    endif()
    add_compile_options(-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=${checks} -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${checks})
endif()
