// SPDX-License-Identifier: MIT
#include "processing_fixture.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Processing where Windows differs: files in use, names that differ only in
// letter case, and the spellings of one folder.
namespace vantrel::watch::test {
namespace {

// Another program's handle on a file, as the game has on a screenshot it is
// still writing: it shares neither writing nor deleting.
std::shared_ptr<void> openForWriting(const fs::path& file) {
    // CreateFileW with FILE_SHARE_READ alone lets others read the file but makes any open for
    // writing or deleting fail while this handle lives. OPEN_EXISTING means the file must already
    // be there.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Throwing here makes a case fail outright rather than run on without the fault it is meant to
    // hold.
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + file.string());
    }
    // CloseHandle is the deleter, so the file stays in use until the last copy of this pointer is
    // dropped.
    return std::shared_ptr<void>(handle, CloseHandle);
}

// The Move row's name says its in-use source is the first one; the Convert row gives 2 in that
// place instead.
INSTANTIATE_TEST_SUITE_P(
    InUse, FaultInOneOfFive,
    testing::Values(FaultCase{"ConvertSourceStillBeingWritten", ProcessingAction::Convert,
                              Fault::InUse, 2, openForWriting},
                    FaultCase{"MoveSourceStillBeingWrittenFirst", ProcessingAction::Move,
                              Fault::InUse, 0, openForWriting}),
    [](const auto& row) { return std::string(row.param.name); });

// Each row gives another spelling of the screenshots folder that Windows takes as that same
// folder, so moving onto it must be seen as moving onto itself.
INSTANTIATE_TEST_SUITE_P(
    WindowsSpellings, MoveOntoItself,
    testing::Values(SelfCase{"OtherLetterCase",
                             [](const fs::path& shots, const fs::path&) {
                                 std::string text = shots.string();
                                 // Each char goes through unsigned char first, since std::toupper
                                 // on a negative char value is undefined.
                                 std::transform(text.begin(), text.end(), text.begin(), [](char c) {
                                     return static_cast<char>(
                                         std::toupper(static_cast<unsigned char>(c)));
                                 });
                                 return text;
                             }},
                    SelfCase{"ForwardSlashes",
                             [](const fs::path& shots, const fs::path&) {
                                 std::string text = shots.string();
                                 // Windows accepts '/' as a separator as well as '\\', so this
                                 // names the same folder.
                                 std::replace(text.begin(), text.end(), '\\', '/');
                                 return text;
                             }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(EachAction, TargetNamedAlikeButForLetterCaseIsNeverReplaced) {
    const ProcessingAction action = GetParam();
    const fs::path folderOut = targetFolder(action);
    const std::string usersOwn = action == ProcessingAction::Move ? "SHOT.BMP" : "SHOT.JPG";
    const std::string ext = action == ProcessingAction::Move ? ".bmp" : ".jpg";
    // The user's file differs from the run's own target name only in letter case, which Windows
    // treats as the same name. The run must therefore number its file "shot (2)" rather than
    // replace the user's.
    writeBytes(folderOut / usersOwn, {'u', 's', 'e', 'r'});
    const Bytes bmp = addScreenshot("shot.bmp", 32, 24, 1);

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    EXPECT_EQ(readBytes(folderOut / usersOwn), (Bytes{'u', 's', 'e', 'r'}));
    EXPECT_EQ(readBytes(folderOut / ("shot (2)" + ext)), expectedTarget(action, bmp));
    // The expected names are sorted so the comparison does not hang on the order in which they
    // were written here.
    std::vector<std::string> expected{usersOwn, "shot (2)" + ext};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folderOut), expected);
}

} // namespace
} // namespace vantrel::watch::test
