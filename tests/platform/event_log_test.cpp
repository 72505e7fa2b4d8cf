// SPDX-License-Identifier: MIT
// The log's lines and its file, kept below its limit with one file before it.

#include "platform/event_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::platform::appendToLogFile;
using vantrel::platform::logLine;
using vantrel::test::readText;
using vantrel::test::TempDir;
using vantrel::test::utf8;

// Builds a broken-down time in the form logLine takes. std::tm counts years from 1900 and months
// from 0, so timeOf(2024, 5, 1, ...) stores tm_year 124 and tm_mon 4, and every field not set here
// stays zero.
std::tm timeOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

// The lines of a log file, whatever line break the platform writes.
std::vector<std::string> linesOf(const fs::path& file) {
    std::istringstream in(readText(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Where a platform writes a Windows line break, getline leaves its carriage return at the
        // end of each line; dropping it lets one expected list hold on every platform.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// One logLine case: the event text handed in and the whole line expected for the fixed time the
// test below passes.
struct LineCase {
    const char* name;
    std::string event;
    std::string line;
};

class LogLine : public testing::TestWithParam<LineCase> {};

TEST_P(LogLine, HoldsTheTimeTheProgramAndTheEventOnOneLine) {
    const LineCase& c = GetParam();
    EXPECT_EQ(logLine(timeOf(2024, 5, 1, 14, 3, 7), c.event), c.line);
}

// The cases turn each line break form (LF, CRLF and CR alone) into exactly one space, and they
// pass non-ASCII UTF-8 bytes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Events, LogLine,
    testing::Values(
        LineCase{"PlainEvent", "12 screenshots converted",
                 "2024-05-01T14:03:07 vantrel: 12 screenshots converted"},
        LineCase{"LineBreakBecomesASpace", "Shot00001.bmp kept:\ncould not be read",
                 "2024-05-01T14:03:07 vantrel: Shot00001.bmp kept: could not be read"},
        LineCase{"WindowsLineBreakBecomesOneSpace", "Unable to write\r\nDisk full",
                 "2024-05-01T14:03:07 vantrel: Unable to write Disk full"},
        LineCase{"CarriageReturnAloneBecomesASpace", "The UT2004 folder is not valid!\rRespecify",
                 "2024-05-01T14:03:07 vantrel: The UT2004 folder is not valid! Respecify"},
        LineCase{"Utf8KeptAsItIs", "moved to /home/j\xc3\xbcrgen/Shots",
                 "2024-05-01T14:03:07 vantrel: moved to /home/j\xc3\xbcrgen/Shots"}),
    [](const auto& row) { return std::string(row.param.name); });

// Every field below ten gets a leading zero, the month and day as well as the hour, minute and
// second.
TEST(LogLine, TimeIsPaddedToTwoDigitsEach) {
    EXPECT_EQ(logLine(timeOf(2031, 1, 2, 3, 4, 5), "x"), "2031-01-02T03:04:05 vantrel: x");
}

TEST(LogFile, LinesGoToTheEndOfAFileMadeAtTheFirst) {
    TempDir folder;
    const fs::path log = folder.path() / "vantrel.log";
    ASSERT_TRUE(appendToLogFile(utf8(log), "first"));
    ASSERT_TRUE(appendToLogFile(utf8(log), "second"));
    EXPECT_EQ(linesOf(log), (std::vector<std::string>{"first", "second"}));
    // No rotation happens while the file stays small, so no older file appears.
    EXPECT_FALSE(fs::exists(folder.path() / "vantrel.log.1"));
}

TEST(LogFile, AFileThatWouldGrowPastTheLimitIsKeptAsTheOneBefore) {
    TempDir folder;
    const fs::path log = folder.path() / "vantrel.log";
    const std::string path = utf8(log);
    const std::string line(30, 'a');
    // Three lines of 30 characters and their line breaks fit in 100 bytes; a fourth does not.
    for (const char* name : {"1", "2", "3"}) {
        ASSERT_TRUE(appendToLogFile(path, name + line, 100));
    }
    // The size after three lines is kept to compare with the rotated file. Each line takes 32
    // bytes with LF or 33 with CRLF, so three take 96 or 99 bytes and a fourth would bring the
    // file to 128 or 132.
    const auto full = fs::file_size(log);
    ASSERT_LE(full, 100U);

    ASSERT_TRUE(appendToLogFile(path, "4" + line, 100));
    EXPECT_EQ(linesOf(log), std::vector<std::string>{"4" + line});
    EXPECT_EQ(linesOf(folder.path() / "vantrel.log.1"),
              (std::vector<std::string>{"1" + line, "2" + line, "3" + line}));
    // An equal size shows that the earlier file was kept as it stood and was not trimmed or
    // rewritten.
    EXPECT_EQ(fs::file_size(folder.path() / "vantrel.log.1"), full);

    // The next time round the older file goes: only one is kept before the current one.
    for (const char* name : {"5", "6", "7"}) {
        ASSERT_TRUE(appendToLogFile(path, name + line, 100));
    }
    EXPECT_EQ(linesOf(log), std::vector<std::string>{"7" + line});
    EXPECT_EQ(linesOf(folder.path() / "vantrel.log.1"),
              (std::vector<std::string>{"4" + line, "5" + line, "6" + line}));
    // Counting every entry in the folder proves that only the current file and vantrel.log.1 exist
    // after the second rotation.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 2U);
}

TEST(LogFile, ALineLongerThanTheLimitStillGoesIntoAFileOfItsOwn) {
    TempDir folder;
    const fs::path log = folder.path() / "vantrel.log";
    const std::string longLine(150, 'x');
    // 150 bytes pass the limit of 100 even in an empty file. The line is written there anyway, and
    // no empty file is rotated away.
    ASSERT_TRUE(appendToLogFile(utf8(log), longLine, 100));
    EXPECT_EQ(linesOf(log), std::vector<std::string>{longLine});
    EXPECT_FALSE(fs::exists(folder.path() / "vantrel.log.1")) << "an empty file was kept";
    // This line finds the file already over the limit, so the long line moves to vantrel.log.1 and
    // the new one starts a file of its own.
    ASSERT_TRUE(appendToLogFile(utf8(log), "next", 100));
    EXPECT_EQ(linesOf(log), std::vector<std::string>{"next"});
    EXPECT_EQ(linesOf(folder.path() / "vantrel.log.1"), std::vector<std::string>{longLine});
}

TEST(LogFile, TheDefaultLimitIs256Kilobytes) {
    TempDir folder;
    const fs::path log = folder.path() / "vantrel.log";
    // With LF each line takes exactly 1024 bytes, so 256 lines reach 256 KiB and 300 lines force
    // one rotation.
    const std::string line(1023, 'z');
    // 256 lines of 1023 characters with their line breaks: 256 KB or, with the two bytes
    // of a Windows line break, just past it.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(appendToLogFile(utf8(log), line));
    }
    EXPECT_LE(fs::file_size(log), 256U * 1024U);
    EXPECT_LE(fs::file_size(folder.path() / "vantrel.log.1"), 256U * 1024U);
    // With CRLF a line takes 1025 bytes, so the older file holds 255 lines, which is 261375 bytes
    // and still above 255 KiB (261120). With LF it holds at most 256 lines, which is 262144 bytes.
    EXPECT_GT(fs::file_size(folder.path() / "vantrel.log.1"), 255U * 1024U);
    // No line may be lost or written twice across the two files.
    EXPECT_EQ(linesOf(log).size() + linesOf(folder.path() / "vantrel.log.1").size(), 300U);
}

TEST(LogFile, AFolderThatCannotHoldItGivesFalse) {
    TempDir folder;
    // "plain" is a regular file, so no folder can be made below it and the append has to report
    // false.
    vantrel::test::writeText(folder.path() / "plain", "x");
    EXPECT_FALSE(appendToLogFile(utf8(folder.path() / "plain" / "sub" / "vantrel.log"), "lost"));
    // The failed call must leave the file that blocks the path untouched.
    EXPECT_EQ(readText(folder.path() / "plain"), "x");
}

} // namespace
