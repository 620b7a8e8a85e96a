#pragma once

#include <cstdio>
#include <cstdlib>

/// A broken promise is a finding: the fuzzer keeps the input that made it.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fputs(what, stderr);
    std::abort();
}
