// SPDX-License-Identifier: MIT
// The system's words for each cause of a failure, and the log on standard error.

#include "platform/event_log.h"
#include "platform/system_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <regex>
#include <string>

namespace {

// One row per errno value: name labels the test, and text is the exact wording errorText must
// return.
struct ReasonCase {
    const char* name;
    int code;
    const char* text;
};

// Lets gtest print a failing row by its name alone instead of dumping the struct's bytes.
void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorText : public testing::TestWithParam<ReasonCase> {};

TEST_P(ErrorText, IsTheSystemsReasonInPlainWords) {
    const ReasonCase& c = GetParam();
    EXPECT_EQ(vantrel::platform::errorText(c.code), c.text);
}

// The lambda names each test after its row, so a failure reads as
// Causes/ErrorText.IsTheSystemsReasonInPlainWords/DiskFull; the last row checks that a code
// without a message still yields text carrying the number.
INSTANTIATE_TEST_SUITE_P(
    Causes, ErrorText,
    testing::Values(ReasonCase{"NoPermission", EACCES, "Permission denied"},
                    ReasonCase{"NotAllowed", EPERM, "Operation not permitted"},
                    ReasonCase{"DiskFull", ENOSPC, "No space left on device"},
                    ReasonCase{"ReadOnlyMount", EROFS, "Read-only file system"},
                    ReasonCase{"Gone", ENOENT, "No such file or directory"},
                    ReasonCase{"BadDisk", EIO, "Input/output error"},
                    ReasonCase{"QuotaExceeded", EDQUOT, "Disk quota exceeded"},
                    ReasonCase{"NameTooLong", ENAMETOOLONG, "File name too long"},
                    ReasonCase{"FolderWhereAFileIsMeant", EISDIR, "Is a directory"},
                    ReasonCase{"FileWhereAFolderIsMeant", ENOTDIR, "Not a directory"},
                    ReasonCase{"UnknownCodeIsNamed", 99999, "Unknown error 99999"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ErrorText, ReasonOfARealFailure) {
    vantrel::test::TempDir folder;
    vantrel::test::writeText(folder.path() / "plain", "x");
    const std::string below = (folder.path() / "plain" / "shot.jpg").string();
    // Creating a file below a regular file fails with ENOTDIR; errno is read right after that
    // call, before anything else can overwrite it.
    ASSERT_EQ(::open(below.c_str(), O_WRONLY | O_CREAT, 0644), -1);
    EXPECT_EQ(vantrel::platform::errorText(errno), "Not a directory");
}

// Standard error, for the length of a test, into a file.
class StandardErrorToFile {
public:
    // Keeps a duplicate of the real standard error, then points descriptor 2 at the file;
    // truncation leaves only this test's output in it.
    explicit StandardErrorToFile(const std::string& path)
        : saved_(::dup(STDERR_FILENO)),
          file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        ::dup2(file_, STDERR_FILENO);
    }
    // Descriptor 2 is restored from the saved copy before that copy is closed; closing it first
    // would lose the original standard error.
    ~StandardErrorToFile() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(file_);
    }
    // A copy would close the same descriptors twice.
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

private:
    int saved_;
    int file_;
};

TEST(LogEvent, OnLinuxEachEventIsOneLineOnStandardErrorAndNoFileIsWritten) {
    vantrel::test::TempDir folder;
    const auto captured = folder.path() / "stderr";
    const auto logFile = folder.path() / "vantrel.log";
    {
        // The inner scope restores standard error and closes the file before the capture is read
        // back.
        StandardErrorToFile redirect(captured.string());
        vantrel::platform::logEvent(logFile.string(), "12 screenshots converted");
        vantrel::platform::logEvent(logFile.string(), "Shot00002.bmp kept:\ncould not be read");
    }
    const std::string text = vantrel::test::readText(captured);
    // Each event is a timestamp, the program name and the message, with the message's line break
    // turned into a space so the event stays on one line.
    const std::regex lines(
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d vantrel: 12 screenshots converted\n"
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d vantrel: Shot00002.bmp kept: could not be "
        "read\n");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
    // The log path is given but must stay unused here.
    EXPECT_FALSE(std::filesystem::exists(logFile));
}

} // namespace
