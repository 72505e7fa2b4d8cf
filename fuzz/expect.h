// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vantrel::fuzz {

// A property every input must keep, beyond what the sanitizers check. A broken
// one aborts, and libFuzzer keeps the input that broke it.
inline void expect(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n", property);
        std::abort();
    }
}

} // namespace vantrel::fuzz
