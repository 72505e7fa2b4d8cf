// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace vantrel::platform {

// Asks the system to back the buffer at `data` with large pages where it can:
// a buffer of many megabytes is then mapped in a few steps rather than one
// per small page, which counts where page faults are dear, as in many virtual
// machines. Only a hint; nothing changes where there is no such support.
void preferLargePages(void* data, std::size_t size);

} // namespace vantrel::platform
