// SPDX-License-Identifier: MIT
#include "settings/settings.h"

#include "platform/file_system.h"
#include "platform/paths.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel::settings {
namespace {

#ifdef _WIN32
constexpr std::string_view kUserSettingsFile = "\\Vantrel\\vantrel.ini";
#else
constexpr std::string_view kUserSettingsFile = "/vantrel/vantrel.ini";
#endif

constexpr std::string_view kSection = "Settings";

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Clang before 17 does not deduce an aggregate's arguments by itself.
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Fills every field from `ini`, in the table's order; an empty file gives the
// defaults.
void readKeys(const IniFile& ini, Settings& s) {
    std::array<bool, 4> actionKeys{};
    for (const SettingKey& row : kSettingKeys) {
        std::visit(
            Overloaded{
                [&](const TextKey& k) { s.*k.field = ini.readString(kSection, k.key); },
                [&](const NumberKey& k) {
                    s.*k.field =
                        std::clamp(ini.readInteger(kSection, k.key, k.fallback), k.min, k.max);
                },
                [&](const FlagKey& k) { s.*k.field = ini.readBool(kSection, k.key, k.fallback); },
                [&](const ActionKey& k) {
                    actionKeys[static_cast<std::size_t>(k.action)] =
                        ini.readBool(kSection, k.key, k.fallback);
                },
            },
            row);
    }
    s.Action = actionOutcome(actionKeys[0], actionKeys[1], actionKeys[2], actionKeys[3]);
}

void writeKeys(const Settings& s, IniFile& ini) {
    for (const SettingKey& row : kSettingKeys) {
        std::visit(
            Overloaded{
                [&](const TextKey& k) { ini.writeString(kSection, k.key, s.*k.field); },
                [&](const NumberKey& k) { ini.writeInteger(kSection, k.key, s.*k.field); },
                [&](const FlagKey& k) { ini.writeBool(kSection, k.key, s.*k.field); },
                [&](const ActionKey& k) { ini.writeBool(kSection, k.key, s.Action == k.action); },
            },
            row);
    }
}

} // namespace

Settings::Settings() {
    readKeys(IniFile(), *this);
}

int clampTimerInterval(int milliseconds) {
    return std::clamp(milliseconds, kTimerIntervalMin, kTimerIntervalMax);
}

int clampJpgCompression(int percent) {
    return std::clamp(percent, kJpgCompressionMin, kJpgCompressionMax);
}

std::optional<ProcessingAction> actionOutcome(bool convert, bool convertMove, bool move,
                                              bool disable) {
    // The radio buttons are set in this order, each checked one unchecking the
    // others, so the last key that reads true wins.
    if (disable) {
        return ProcessingAction::Disabled;
    }
    if (move) {
        return ProcessingAction::Move;
    }
    if (convertMove) {
        return ProcessingAction::ConvertMove;
    }
    if (convert) {
        return ProcessingAction::Convert;
    }
    return std::nullopt;
}

std::string settingsPathFor(const std::string& executablePath) {
    return platform::folderPrefixOf(executablePath) + "vantrel.ini";
}

std::string chooseSettingsPath(const std::string& executablePath,
                               const platform::WritePlace& beside,
                               const std::string& userConfigFolder) {
    // A save beside the executable needs a folder that takes new files and,
    // where a file already is, one this user may write.
    const bool writable = !beside.target.empty() && beside.folderWritable &&
                          (!beside.exists || (beside.regularFile && !beside.readOnly));
    if (writable || userConfigFolder.empty()) {
        return settingsPathFor(executablePath);
    }
    return userConfigFolder + std::string(kUserSettingsFile);
}

std::string locateSettings(const std::string& executablePath) {
    return chooseSettingsPath(executablePath,
                              platform::inspectWritePlace(settingsPathFor(executablePath)),
                              platform::userConfigFolder());
}

Settings readSettings(const IniFile& ini) {
    Settings s;
    readKeys(ini, s);
    return s;
}

void writeSettings(const Settings& settings, IniFile& ini) {
    writeKeys(settings, ini);
}

Settings loadSettings(const std::string& path) {
    return readSettings(IniFile::load(path));
}

void saveSettings(const std::string& path, const Settings& s) {
    const SettingsWriteError failure("Unable to write to " + path);
    // Through a link the file it leads to is written; the link stays.
    const platform::WritePlace place = platform::inspectWritePlace(path);
    if (place.target.empty() || (place.exists && (!place.regularFile || place.readOnly))) {
        throw failure;
    }
    std::vector<std::uint8_t> old;
    // A file that is there but cannot be read must not be replaced by one that
    // lost its other sections.
    if (!platform::readFile(place.target, old) && platform::fileExists(place.target)) {
        throw failure;
    }
    IniFile ini(std::string_view(reinterpret_cast<const char*>(old.data()), old.size()));
    writeSettings(s, ini);

    // This user's settings folder may not be there yet.
    const std::string folder = platform::folderPrefixOf(place.target);
    if (!place.folderWritable && !folder.empty() && !platform::createFolders(folder)) {
        throw failure;
    }
    const std::string text = ini.text();
    // Through a link the temporary file goes beside the file the link leads to.
    platform::removeStaleTemporaries(platform::folderOf(place.target));
    if (!platform::replaceFile(
            place.target,
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        throw failure;
    }
}

} // namespace vantrel::settings
