#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant is a crash to libFuzzer, which then keeps the input that caused it.
inline void FuzzCheck(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
