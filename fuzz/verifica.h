#pragma once
// What every fuzz target does on a broken property: say which, and abort so libFuzzer keeps
// the input.

#include <cstdio>
#include <cstdlib>

namespace vendrisa::fuzz
{

inline void Verifica(bool condizione, const char* bersaglio, const char* cosa)
{
    if (!condizione) {
        std::fprintf(stderr, "%s: %s\n", bersaglio, cosa);
        std::abort();
    }
}

} // namespace vendrisa::fuzz
