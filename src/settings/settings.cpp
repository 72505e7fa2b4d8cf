#include "settings/settings.h"

#include "platform/file_system.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::settings {
namespace {

constexpr std::string_view kSection = "Settings";

// The file's keys, in the order a saved file holds them.
constexpr std::string_view kUtFolder = "UT 2004 Folder";
constexpr std::string_view kScreenshotFolder = "Screenshot Folder";
constexpr std::string_view kTimer = "Timer";
constexpr std::string_view kCompression = "Compression";
constexpr std::string_view kMinimized = "Minimized";
constexpr std::string_view kConvert = "Convert";
constexpr std::string_view kConvertMove = "Convertmove";
constexpr std::string_view kMove = "move";
constexpr std::string_view kDisable = "disable";
constexpr std::string_view kFirstRun = "firstrun";

} // namespace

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
    if (disable)
        return ProcessingAction::Disabled;
    if (move)
        return ProcessingAction::Move;
    if (convertMove)
        return ProcessingAction::ConvertMove;
    if (convert)
        return ProcessingAction::Convert;
    return std::nullopt;
}

std::string settingsPathFor(const std::string& executablePath) {
#ifdef _WIN32
    const auto cut = executablePath.find_last_of("\\/:");
#else
    const auto cut = executablePath.rfind('/');
#endif
    const std::string directory =
        cut == std::string::npos ? std::string() : executablePath.substr(0, cut + 1);
    return directory + "vantrel.ini";
}

Settings loadSettings(const std::string& path) {
    const IniFile ini = IniFile::load(path);
    Settings s;
    s.UtFolder = ini.readString(kSection, kUtFolder);
    s.CopyScreenshotsFolder = ini.readString(kSection, kScreenshotFolder);
    s.TimerInterval = clampTimerInterval(ini.readInteger(kSection, kTimer, 250));
    s.JpgCompression = clampJpgCompression(ini.readInteger(kSection, kCompression, 25));
    s.StartupMinimized = ini.readBool(kSection, kMinimized, false);
    const bool convert = ini.readBool(kSection, kConvert, false);
    const bool convertMove = ini.readBool(kSection, kConvertMove, false);
    const bool move = ini.readBool(kSection, kMove, false);
    const bool disable = ini.readBool(kSection, kDisable, true);
    s.Action = actionOutcome(convert, convertMove, move, disable);
    s.FirstRun = ini.readBool(kSection, kFirstRun, true);
    return s;
}

void saveSettings(const std::string& path, const Settings& s) {
    const SettingsWriteError failure("Unable to write to " + path);
    std::vector<std::uint8_t> old;
    // A file that is there but cannot be read must not be replaced by one that
    // lost its other sections.
    if (!platform::readFile(path, old) && platform::fileExists(path))
        throw failure;
    IniFile ini(std::string_view(reinterpret_cast<const char*>(old.data()), old.size()));

    ini.writeString(kSection, kUtFolder, s.UtFolder);
    ini.writeString(kSection, kScreenshotFolder, s.CopyScreenshotsFolder);
    ini.writeInteger(kSection, kTimer, s.TimerInterval);
    ini.writeInteger(kSection, kCompression, s.JpgCompression);
    ini.writeBool(kSection, kMinimized, s.StartupMinimized);
    ini.writeBool(kSection, kConvert, s.Action == ProcessingAction::Convert);
    ini.writeBool(kSection, kConvertMove, s.Action == ProcessingAction::ConvertMove);
    ini.writeBool(kSection, kMove, s.Action == ProcessingAction::Move);
    ini.writeBool(kSection, kDisable, s.Action == ProcessingAction::Disabled);
    ini.writeBool(kSection, kFirstRun, s.FirstRun);

    const std::string text = ini.text();
    platform::removeStaleTemporaries(platform::folderOf(path));
    if (!platform::replaceFile(
            path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        throw failure;
}

} // namespace vantrel::settings
