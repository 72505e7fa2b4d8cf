// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vantrel::platform {

// The system's own words for an error code, to tell a person why something failed: an
// errno value on Linux ("Permission denied", "No space left on device"), a GetLastError
// code on Windows (the system's message for it, in the user's language). UTF-8, one
// line, without a closing full stop. A code the system has no words for still gives
// text naming the code.
std::string errorText(int code);

} // namespace vantrel::platform
