// SPDX-License-Identifier: MIT
#pragma once

#include "platform/user_folders.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel::settings {

class IniFile;

enum class ProcessingAction { Convert, ConvertMove, Move, Disabled };

// The persisted values. A default-constructed one holds the defaults, what a
// missing file gives.
struct Settings {
    Settings();

    std::string UtFolder;
    std::string CopyScreenshotsFolder;
    int TimerInterval;
    int JpgCompression;
    bool StartupMinimized;
    // None only after a file whose four action keys all read false.
    std::optional<ProcessingAction> Action;
    bool FirstRun;
    // The note after each run; off, the warnings still show.
    bool Notify;
};

// The ranges the interval field and the compression slider hold their values in.
inline constexpr int kTimerIntervalMin = 1;
inline constexpr int kTimerIntervalMax = 9999;
inline constexpr int kJpgCompressionMin = 0;
inline constexpr int kJpgCompressionMax = 100;

// The kinds of key the file holds. A value that is missing or does not parse
// gives the row's default, never an error; a number outside its range is
// clamped when it is loaded and written as held.
struct TextKey {
    std::string_view key;
    std::string Settings::*field;
};
struct NumberKey {
    std::string_view key;
    int Settings::*field;
    int fallback;
    int min;
    int max;
};
struct FlagKey {
    std::string_view key;
    bool Settings::*field;
    bool fallback;
};
// One of the four keys of `Action`: true when its action is the one selected.
struct ActionKey {
    std::string_view key;
    ProcessingAction action;
    bool fallback;
};
using SettingKey = std::variant<TextKey, NumberKey, FlagKey, ActionKey>;

// Every key of the file, in the order a saved file holds them: a new setting
// is a field of Settings and a row here.
inline constexpr SettingKey kSettingKeys[] = {
    TextKey{"UT 2004 Folder", &Settings::UtFolder},
    TextKey{"Screenshot Folder", &Settings::CopyScreenshotsFolder},
    NumberKey{"Timer", &Settings::TimerInterval, 250, kTimerIntervalMin, kTimerIntervalMax},
    NumberKey{"Compression", &Settings::JpgCompression, 25, kJpgCompressionMin, kJpgCompressionMax},
    FlagKey{"Minimized", &Settings::StartupMinimized, false},
    ActionKey{"Convert", ProcessingAction::Convert, false},
    ActionKey{"Convertmove", ProcessingAction::ConvertMove, false},
    ActionKey{"move", ProcessingAction::Move, false},
    ActionKey{"disable", ProcessingAction::Disabled, true},
    FlagKey{"firstrun", &Settings::FirstRun, true},
    FlagKey{"Notify", &Settings::Notify, true},
};

int clampTimerInterval(int milliseconds);
int clampJpgCompression(int percent);

// The action selected after loading the four action keys: the last of Convert,
// ConvertMove, Move, Disabled whose key reads true, or none.
std::optional<ProcessingAction> actionOutcome(bool convert, bool convertMove, bool move,
                                              bool disable);

// The settings file beside the executable whose full path is given.
std::string settingsPathFor(const std::string& executablePath);

// Where the settings are kept: beside the executable whenever a save can
// write them there, else in this user's settings folder (see
// platform::userConfigFolder), which a save creates. `beside` describes the
// file beside the executable; with no user folder known the file stays there,
// and a save reports it.
std::string chooseSettingsPath(const std::string& executablePath,
                               const platform::WritePlace& beside,
                               const std::string& userConfigFolder);

// chooseSettingsPath with what the system reports, asked anew at each call.
std::string locateSettings(const std::string& executablePath);

// The settings an INI text holds, as loadSettings gives them, and their
// eleven keys written into it, as saveSettings writes them.
Settings readSettings(const IniFile& ini);
void writeSettings(const Settings& settings, IniFile& ini);

// Never fails and never writes: a missing, unreadable or garbled file gives the
// defaults. The interval and the compression come back clamped into their ranges.
Settings loadSettings(const std::string& path);

class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the eleven keys, keeping everything else in the file. The file is
// replaced as a whole or not at all; a symbolic link is followed, so the file
// it leads to is replaced, and a missing folder is created. Throws
// SettingsWriteError with the text "Unable to write to <path>" when it cannot
// be written, also when the file is read-only.
void saveSettings(const std::string& path, const Settings& settings);

} // namespace vantrel::settings
