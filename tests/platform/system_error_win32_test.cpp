// SPDX-License-Identifier: MIT
// The system's words for each cause of a failure, and the log in its file.

#include "platform/event_log.h"
#include "platform/system_error.h"
#include "platform/text_win32.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <regex>
#include <string>

namespace {

// code is a DWORD as GetLastError returns it, and is cast to int when handed to errorText.
struct ReasonCase {
    const char* name;
    DWORD code;
    // The system's message in English, as Wine words it, and as Windows does.
    const char* wine;
    const char* windows;
};

// Lets gtest print a failing row by its name alone instead of dumping the struct's bytes.
void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorText : public testing::TestWithParam<ReasonCase> {};

// The system's message, without its full stop and line break, whatever the cause.
TEST_P(ErrorText, IsTheSystemsMessageAsOneLine) {
    const ReasonCase& c = GetParam();
    // 0x2badbeef is 732806895, below INT_MAX, so the cast keeps the value and the unknown-code
    // text shows that decimal number.
    const std::string text = vantrel::platform::errorText(static_cast<int>(c.code));
    EXPECT_TRUE(text == c.wine || text == c.windows) << text;
    // No carriage return or line feed may remain anywhere in the text, not only at its end.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

// The lambda names each test after its row; the last row uses a code with no system message, where
// both wordings agree on text naming the number.
INSTANTIATE_TEST_SUITE_P(
    Causes, ErrorText,
    testing::Values(
        ReasonCase{"NoPermission", ERROR_ACCESS_DENIED, "Access denied", "Access is denied"},
        ReasonCase{"DiskFull", ERROR_DISK_FULL, "Disk full",
                   "There is not enough space on the disk"},
        ReasonCase{"DiskFullOnAHandle", ERROR_HANDLE_DISK_FULL, "Disk full", "The disk is full"},
        ReasonCase{"WriteProtected", ERROR_WRITE_PROTECT, "Write protected",
                   "The media is write protected"},
        ReasonCase{"Gone", ERROR_FILE_NOT_FOUND, "File not found",
                   "The system cannot find the file specified"},
        ReasonCase{"FolderGone", ERROR_PATH_NOT_FOUND, "Path not found",
                   "The system cannot find the path specified"},
        ReasonCase{"OpenElsewhere", ERROR_SHARING_VIOLATION, "Sharing violation",
                   "The process cannot access the file because it is being used by another "
                   "process"},
        ReasonCase{"UnknownCodeIsNamed", 0x2badbeefUL, "Unknown error 732806895",
                   "Unknown error 732806895"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ErrorText, ReasonOfARealFailure) {
    vantrel::test::TempDir folder;
    const std::wstring missing = (folder.path() / L"gone" / L"shot.jpg").wstring();
    // The parent folder "gone" does not exist, so CREATE_NEW fails with the path-not-found cause
    // rather than file-not-found.
    const HANDLE file = CreateFileW(missing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_EQ(file, INVALID_HANDLE_VALUE);
    // GetLastError is read immediately after the failing call, before another API call can replace
    // its value.
    const std::string text = vantrel::platform::errorText(static_cast<int>(GetLastError()));
    EXPECT_TRUE(text == "Path not found" || text == "The system cannot find the path specified")
        << text;
}

TEST(LogEvent, OnWindowsEachEventIsOneLineInTheFileBesideTheSettings) {
    vantrel::test::TempDir folder;
    // The folder name carries a non-ASCII character, so the path must pass through UTF-8 and back
    // to a wide path intact.
    const auto logFile = folder.path() / L"Vantrel \u00e9" / L"vantrel.log";
    // The per-user settings folder may not be there yet when the first event comes.
    vantrel::platform::logEvent(vantrel::test::utf8(logFile), "12 screenshots converted");
    // The second message has a CR LF inside it, and it must still come out as a single line.
    vantrel::platform::logEvent(vantrel::test::utf8(logFile),
                                "Shot00002.bmp kept:\r\ncould not be read");
    const std::string text = vantrel::test::readText(logFile);
    // Lines end with CR LF in the file, and the message's inner break becomes a single space.
    const std::regex lines(
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d vantrel: 12 screenshots converted\r\n"
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d vantrel: Shot00002.bmp kept: could not be "
        "read\r\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

} // namespace
