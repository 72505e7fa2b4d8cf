// SPDX-License-Identifier: MIT
#include "platform/memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace vantrel::platform {

void preferLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Transparent huge pages on x86-64; only whole ones inside the buffer.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}

} // namespace vantrel::platform
