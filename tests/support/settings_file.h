// SPDX-License-Identifier: MIT
#pragma once

#include "support/temp_dir.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The [Settings] section of a vantrel.ini as the tests of the real program
// read and write it: key=value lines in their order, with Windows line ends.
// Header only, without GoogleTest or Qt.
namespace vantrel::test {

using SettingsKeys = std::vector<std::pair<std::string, std::string>>;

// The key=value lines of the file's [Settings] section, in order.
inline SettingsKeys settingsKeys(const std::filesystem::path& file) {
    std::istringstream in(readText(file));
    SettingsKeys keys;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[Settings]";
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string::npos) {
            keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return keys;
}

// A settings file of just a [Settings] section with `keys`.
inline void writeSettingsKeys(const std::filesystem::path& file, const SettingsKeys& keys) {
    std::string text = "[Settings]\r\n";
    for (const auto& [key, value] : keys) {
        text += key + "=" + value + "\r\n";
    }
    writeText(file, text);
}

// The keys of a start after the first: the game folder, a quick timer and one
// action key ("Convert", "Convertmove", "move" or "disable") set.
inline SettingsKeys laterStartKeys(const std::string& action, bool minimized,
                                   const std::string& utFolder) {
    SettingsKeys keys = {{"UT 2004 Folder", utFolder},
                         {"Screenshot Folder", ""},
                         {"Timer", "250"},
                         {"Compression", "25"},
                         {"Minimized", minimized ? "1" : "0"}};
    for (const char* key : {"Convert", "Convertmove", "move", "disable"}) {
        keys.emplace_back(key, key == action ? "1" : "0");
    }
    keys.emplace_back("firstrun", "0");
    return keys;
}

} // namespace vantrel::test
