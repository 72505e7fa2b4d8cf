// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The program keeps text, file names included, as UTF-8; Windows takes names
// as UTF-16 through its wide ("W") calls, so that a name works whatever its
// characters, not only those of the user's ANSI code page.
namespace vantrel::platform {

// UTF-16 for the wide calls. Text that is not valid UTF-8 is taken as being in
// the ANSI code page, the form of settings files of earlier versions.
std::wstring toWide(std::string_view text);

// UTF-8 from what a wide call gave.
std::string fromWide(std::wstring_view text);

} // namespace vantrel::platform
