// SPDX-License-Identifier: MIT
// Any bytes, read as a settings file edited by hand, then saved and read back.

#include "expect.h"
#include "settings/ini_file.h"
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using vantrel::fuzz::expect;
using vantrel::settings::IniFile;
using vantrel::settings::Settings;

constexpr std::string_view kSection = "Settings";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// What an unchanged file is stored as: the very bytes, except that UTF-16
// text has no place for a last odd byte.
std::string_view storedForm(std::string_view content) {
    const bool utf16 = content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
    if (utf16 && content.size() % 2 != 0) {
        content.remove_suffix(1);
    }
    return content;
}

// A text value that a save and a load give back unchanged: a load drops
// blanks around a value and one pair of enclosing quotes, and a value cut to
// the read limit may have lost part of a character.
bool survivesSaving(std::string_view value) {
    if (value.size() >= IniFile::kMaxValueLength) {
        return false;
    }
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()))) {
        return false;
    }
    return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
             value.back() == value.front());
}

void checkLoaded(const Settings& s) {
    expect(s.TimerInterval >= vantrel::settings::kTimerIntervalMin &&
               s.TimerInterval <= vantrel::settings::kTimerIntervalMax,
           "the interval loads within its range");
    expect(s.JpgCompression >= vantrel::settings::kJpgCompressionMin &&
               s.JpgCompression <= vantrel::settings::kJpgCompressionMax,
           "the compression loads within its range");
    for (const std::string* text : {&s.UtFolder, &s.CopyScreenshotsFolder}) {
        expect(text->size() <= IniFile::kMaxValueLength, "a folder loads within the read limit");
        expect(text->find_first_of("\r\n") == std::string::npos,
               "a folder loads without a line break");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const IniFile file(content);
    expect(file.text() == storedForm(content), "an unchanged file is stored as it was read");

    const Settings loaded = vantrel::settings::readSettings(file);
    checkLoaded(loaded);

    // A save writes the interval as the field holds it, which is unclamped
    // while the field keeps the focus: take the file's own spelling of it.
    Settings saved = loaded;
    saved.TimerInterval = file.readInteger(kSection, "Timer", 250);
    IniFile edited = file;
    vantrel::settings::writeSettings(saved, edited);
    const std::string stored = edited.text();

    const IniFile reread(stored);
    expect(reread.readInteger(kSection, "Timer", 250) == saved.TimerInterval,
           "a saved integer reads back as written");
    const Settings back = vantrel::settings::readSettings(reread);
    checkLoaded(back);
    expect(back.TimerInterval == vantrel::settings::clampTimerInterval(saved.TimerInterval),
           "the saved interval loads clamped");
    expect(back.JpgCompression == saved.JpgCompression, "the compression survives a save");
    expect(back.StartupMinimized == saved.StartupMinimized, "minimised survives a save");
    expect(back.Action == saved.Action, "the action survives a save");
    expect(back.FirstRun == saved.FirstRun, "the first-run flag survives a save");
    if (survivesSaving(saved.UtFolder)) {
        expect(back.UtFolder == saved.UtFolder, "the game folder survives a save");
    }
    if (survivesSaving(saved.CopyScreenshotsFolder)) {
        expect(back.CopyScreenshotsFolder == saved.CopyScreenshotsFolder,
               "the copy-to folder survives a save");
    }

    // Saving the same settings again changes nothing.
    IniFile again = reread;
    vantrel::settings::writeSettings(saved, again);
    expect(again.text() == stored, "a second save of the same settings changes nothing");
    return 0;
}
