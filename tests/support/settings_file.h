// SPDX-License-Identifier: MIT
#pragma once

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The [Settings] section of a vantrel.ini as the tests of the real program
// read and write it: key=value lines in their order, with Windows line ends.
// Header only, without GoogleTest or Qt; a test that asks what the program
// saves links the settings library.
namespace vantrel::test {

using SettingsKeys = std::vector<std::pair<std::string, std::string>>;

// How many keys the program saves: every key of the settings table.
inline constexpr std::size_t kSavedKeyCount = std::size(settings::kSettingKeys);

// The key=value lines of an INI text's [Settings] section, in order.
inline SettingsKeys settingsKeysIn(const std::string& text) {
    std::istringstream in(text);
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

// The key=value lines of the file's [Settings] section, in order.
inline SettingsKeys settingsKeys(const std::filesystem::path& file) {
    return settingsKeysIn(readText(file));
}

// The value of `key` among `keys`, if it is there.
inline std::optional<std::string> valueOf(const SettingsKeys& keys, std::string_view key) {
    for (const auto& [name, value] : keys) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

inline std::string settingsText(const SettingsKeys& keys) {
    std::string text = "[Settings]\r\n";
    for (const auto& [key, value] : keys) {
        text += key + "=" + value + "\r\n";
    }
    return text;
}

// A settings file of just a [Settings] section with `keys`.
inline void writeSettingsKeys(const std::filesystem::path& file, const SettingsKeys& keys) {
    writeText(file, settingsText(keys));
}

// The [Settings] lines a program that read `keys` leaves when it saves its
// settings unchanged: each key it writes replaced where it stands, the ones
// missing added after them, each as the settings table writes it.
inline SettingsKeys savedUnchanged(const SettingsKeys& keys) {
    settings::IniFile ini(settingsText(keys));
    settings::writeSettings(settings::readSettings(ini), ini);
    return settingsKeysIn(ini.text());
}

// The [Settings] lines of a fresh file the program saves `values` into.
inline SettingsKeys savedFresh(const settings::Settings& values) {
    settings::IniFile ini;
    settings::writeSettings(values, ini);
    return settingsKeysIn(ini.text());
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
