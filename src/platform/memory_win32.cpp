// SPDX-License-Identifier: MIT
#include "platform/memory.h"

namespace vantrel::platform {

// Large pages on Windows need a privilege that ordinary users lack, and
// memory asked for them up front; a hint for an existing buffer has no
// counterpart.
void preferLargePages(void*, std::size_t) {}

} // namespace vantrel::platform
