#pragma once
// What the long randomised tests (kills at random moments, huge inputs) share: whether the
// build runs under AddressSanitizer, which wants smaller work and an unlimited address
// space, and the random seed, printed by each test and taken back from VENDRISA_SEME.

#include <cstdlib>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define VENDRISA_CON_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VENDRISA_CON_SANITIZER 1
#endif
#endif

namespace vendrisa::test
{

inline unsigned SemeDellaProva()
{
    if (const char* s = std::getenv("VENDRISA_SEME"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

} // namespace vendrisa::test
