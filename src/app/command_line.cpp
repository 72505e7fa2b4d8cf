// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <array>
#include <string_view>

namespace vantrel::app {

namespace {

// Printed on `out` for --help, and on `err` after the unknown-option line.
constexpr char kUsage[] =
    "Usage: vantrel [--help] [--version] [Qt options]\n"
    "Converts Unreal Tournament 2004 screenshots to JPEG, or moves them, once the game\n"
    "has closed. Vantrel waits in the system tray; its options window holds every setting.\n"
    "\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Qt's own options, such as -platform and -display, apply too. See vantrel(1).\n";

// Qt's options, given with one dash or two: those that take the next word (or "=value")
// as their value, and those that stand alone.
constexpr std::array<std::string_view, 19> kQtOptionsWithValue = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowtitle",    "title",
    "qwindowicon",     "icon",
    "display",         "name",
    "session",         "style",
    "stylesheet",      "im",
    "inputstyle",      "visual",
    "qmljsdebugger"};
// Flags count only without "=value": "-sync=1" falls through to the unknown-option error.
constexpr std::array<std::string_view, 7> kQtFlags = {
    "reverse", "nograb", "dograb", "sync", "cmap", "widgetcount", "testability"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (const std::string_view known : names) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

} // namespace

// Words are checked in order, so the first --help, --version or unknown option decides, even after
// Qt options; "--" ends the scan, and the words after it are never checked.
std::optional<int> answerCommandLine(int argc, const char* const argv[], std::ostream& out,
                                     std::ostream& err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            break;
        }
        if (word == "--help") {
            out << kUsage;
            return 0;
        }
        if (word == "--version") {
            out << "Vantrel " VANTREL_VERSION "\n";
            return 0;
        }
        // A lone "-" and words without a leading dash are not options; they are passed over.
        if (word.size() < 2 || word.front() != '-') {
            continue;
        }
        // One or two dashes and any "=value" are stripped, so "--platform=xcb" and "-platform xcb"
        // both give the name "platform".
        std::string_view name = word.substr(word.starts_with("--") ? 2 : 1);
        const auto equals = name.find('=');
        const bool valueGiven = equals != std::string_view::npos;
        name = name.substr(0, equals);
        if (contains(kQtOptionsWithValue, name)) {
            // Without "=value" the next word is the value and is skipped: for "-display :0", ":0"
            // is never checked. As the last word, this moves i past argc and ends the loop.
            if (!valueGiven) {
                ++i;
            }
            continue;
        }
        if (contains(kQtFlags, name) && !valueGiven) {
            continue;
        }
        // For "--verbose", the error line and then the usage go to `err`, with status 2.
        err << "vantrel: unknown option " << word << "\n" << kUsage;
        return 2;
    }
    return std::nullopt;
}

} // namespace vantrel::app
