// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>

namespace vantrel::app {

// What the command line asks for before anything starts: --help prints the usage and
// --version the version, each on `out` with exit status 0; an option that neither Vantrel
// nor Qt knows prints the usage on `err` with exit status 2. Nothing when the program is
// to start; Qt's own options (-platform, -display, -style and the others) and words that
// are no options are left to Qt, as before. Needs no display and no other instance.
std::optional<int> answerCommandLine(int argc, const char* const argv[], std::ostream& out,
                                     std::ostream& err);

} // namespace vantrel::app
