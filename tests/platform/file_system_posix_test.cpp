// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/write_step_hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace platform = vantrel::platform;
using platform::WriteResult;
using platform::WriteStep;
using vantrel::test::FileSizeLimit;
using vantrel::test::folderContents;
using vantrel::test::modifiedTime;
using vantrel::test::permissions;
using vantrel::test::readText;
using vantrel::test::ScopedWriteStepHook;
using vantrel::test::setModifiedTime;
using vantrel::test::TempDir;
using vantrel::test::writeText;

namespace {

using Contents = std::map<std::string, std::string>;

// Turns text into the byte vector that the read and write functions take and give, so results
// compare directly with test strings.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The limit is a file size in bytes. The large text is 65536 bytes, sixteen times that, so a write
// of it under the limit stops partway.
constexpr rlim_t kSmallLimit = 4096;
const std::string kLargeText(64 * 1024, 'x');

// What `write` gives, run under kSmallLimit when `limitFileSize` is set.
template <typename Write> auto underLimit(bool limitFileSize, Write write) {
    // The optional makes a FileSizeLimit only when asked. Once made, it lives until write has
    // returned and is destroyed with the optional when the function is left.
    std::optional<FileSizeLimit> limit;
    if (limitFileSize) {
        limit.emplace(kSmallLimit);
    }
    return write();
}

// ---------------------------------------------------------------- resolveBelow

struct ResolveCase {
    const char* name;
    std::vector<const char*>
        entries;        // created below the test folder; a trailing "/" makes a folder
    const char* folder; // relative to the test folder
    const char* tail;
    const char* expected; // relative to the test folder
};

class ResolveBelow : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveBelow, MatchesComponentsWithoutRegardToCase) {
    const ResolveCase& c = GetParam();
    TempDir dir;
    // Taking each entry as std::string gives ends_with, which tells the folders (ending in "/")
    // from the files.
    for (const std::string entry : c.entries) {
        if (entry.ends_with('/')) {
            fs::create_directories(dir / entry);
        } else {
            writeText(dir / entry, "x");
        }
    }
    // The tail is matched component by component against what exists on disk, so a lower-case tail
    // must still find entries that were made with other letter case.
    EXPECT_EQ(platform::resolveBelow(dir / c.folder, c.tail), dir / c.expected);
}

// When names differ only in case, an exact match wins; without one, the expected SHOTS is the
// byte-wise smallest of the four spellings. Missing components keep the tail's spelling, and a
// component that turns out to be a file ends the search. The folder argument is never corrected:
// GAME does not exist beside game, so everything below it is kept as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveBelow,
    testing::Values(
        ResolveCase{"LowerCaseTailFindsMixedCaseEntries",
                    {"game/System/", "game/System/UT2004.EXE"},
                    "game",
                    "/system/ut2004.exe",
                    "game/System/UT2004.EXE"},
        ResolveCase{"ExactEntryWinsOverCaseVariant",
                    {"game/Shots/", "game/shots/"},
                    "game",
                    "/shots",
                    "game/shots"},
        ResolveCase{"ExactMixedCaseEntryWins",
                    {"game/Shots/", "game/shots/"},
                    "game",
                    "/Shots",
                    "game/Shots"},
        ResolveCase{"VariantsWithoutExactOneResolveTheSameWayEveryTime",
                    {"game/shoTs/", "game/Shots/", "game/SHOTS/", "game/sHots/"},
                    "game",
                    "/shots",
                    "game/SHOTS"},
        ResolveCase{"MissingComponentKeptAsWritten",
                    {"game/System/"},
                    "game",
                    "/system/ut2004.exe",
                    "game/System/ut2004.exe"},
        ResolveCase{"EverythingBelowMissingFolderKept",
                    {"game/"},
                    "game",
                    "/system/ut2004.exe",
                    "game/system/ut2004.exe"},
        ResolveCase{"FolderEndingInSeparatorGivesDoubleSeparator",
                    {"game/System/", "game/System/UT2004.EXE"},
                    "game/",
                    "/system/ut2004.exe",
                    "game//System/UT2004.EXE"},
        ResolveCase{"FileIsNotSearchedAsFolder",
                    {"game/System/", "game/System/UT2004.EXE"},
                    "game",
                    "/system/ut2004.exe/more",
                    "game/System/UT2004.EXE/more"},
        ResolveCase{
            "FolderItselfIsNotChanged", {"game/System/"}, "GAME", "/system", "GAME/system"}),
    [](const testing::TestParamInfo<ResolveCase>& row) { return row.param.name; });

// ------------------------------------------------- fileExists, directoryExists

struct ProbeCase {
    const char* name;
    const char* path; // relative to a folder holding "file", "folder" and links to them; "" alone
    bool isFile;
    bool isDirectory;
};

class Probes : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probes, TellFilesFromFolders) {
    const ProbeCase& c = GetParam();
    TempDir dir;
    // The setup offers a file, a folder, links to both and a dangling link, so each probe sees
    // every kind of entry.
    writeText(dir / "file", "x");
    fs::create_directory(dir / "folder");
    // Links are followed: a link counts as what it points to, and a dangling link counts as
    // nothing.
    fs::create_symlink(dir / "file", dir / "link-to-file");
    fs::create_symlink(dir / "folder", dir / "link-to-folder");
    fs::create_symlink(dir / "missing", dir / "dangling");
    // Joining "" onto the folder would name the test folder itself, so the empty case passes the
    // empty text as it is.
    const std::string path = std::string_view(c.path).empty() ? "" : dir / c.path;
    EXPECT_EQ(platform::fileExists(path), c.isFile);
    EXPECT_EQ(platform::directoryExists(path), c.isDirectory);
}

// A trailing separator still names a folder, and a path through a regular file is neither a file
// nor a folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, Probes,
    testing::Values(ProbeCase{"RegularFile", "file", true, false},
                    ProbeCase{"Folder", "folder", false, true},
                    ProbeCase{"FolderWithTrailingSeparator", "folder/", false, true},
                    ProbeCase{"Missing", "missing", false, false},
                    ProbeCase{"EmptyText", "", false, false},
                    ProbeCase{"LinkToFile", "link-to-file", true, false},
                    ProbeCase{"LinkToFolder", "link-to-folder", false, true},
                    ProbeCase{"DanglingLink", "dangling", false, false},
                    ProbeCase{"BelowRegularFile", "file/x", false, false}),
    [](const testing::TestParamInfo<ProbeCase>& row) { return row.param.name; });

// ---------------------------------------------------------------- listMatching

TEST(ListMatching, FindsEveryEntryEndingInSuffixWhateverItsCaseOrKind) {
    // Here folder makes a directory instead of a file, and listed says whether the name must come
    // back.
    struct Entry {
        const char* name;
        bool folder;
        bool listed;
    };
    const Entry entries[] = {
        {"plain.bmp", false, true},   {"SHOT.BMP", false, true}, // letter case of the suffix
        {"Mixed.Bmp", false, true},                              // letter case of the suffix
        {".hidden.bmp", false, true},                            // dot-files are not skipped
        {"x.bmp", true, true},                                   // nor are folders
        {"a.bmpx", false, false},                                // the suffix must end the name
        {"foo.jpg", false, false},    {"bmp", false, false},     // no dot
    };
    TempDir dir;
    std::vector<std::string> expected;
    for (const Entry& e : entries) {
        if (e.folder) {
            fs::create_directory(dir / e.name);
        } else {
            writeText(dir / e.name, "x");
        }
        if (e.listed) {
            expected.emplace_back(e.name);
        }
    }
    // The stale entry must be gone afterwards, because listMatching replaces the list rather than
    // appending to it.
    std::vector<std::string> names{"left over from an earlier call"};
    ASSERT_TRUE(platform::listMatching(dir.path(), {".bmp"}, names));
    // Both sides are sorted because this test checks membership only; the order has its own test
    // below.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Several suffixes give one list in the directory's own order, not one pass
// per suffix.
TEST(ListMatching, SeveralSuffixesGiveOneListInDirectoryOrder) {
    TempDir dir;
    for (int i = 0; i < 12; ++i) {
        const std::string stem = "Shot" + std::to_string(i);
        // Stems 0, 3, 6 and 9 get .BMP and stems 1, 4, 7 and 10 get .PNG, so the letter case of
        // the suffix varies among the 24 matching names, while the .jpg files must be left out.
        writeText(dir / (stem + (i % 3 == 0 ? ".BMP" : ".bmp")), "x");
        writeText(dir / (stem + (i % 3 == 1 ? ".PNG" : ".png")), "x");
        writeText(dir / (stem + ".jpg"), "x");
    }
    std::vector<std::string> inDirectoryOrder;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".jpg")) {
            inDirectoryOrder.push_back(name);
        }
    }
    // One pass per suffix would give the BMP names first; 24 names in a
    // directory's hashed or creation order are never grouped that way.
    std::vector<std::string> grouped = inDirectoryOrder;
    std::stable_partition(grouped.begin(), grouped.end(), [](const std::string& name) {
        return name.ends_with(".bmp") || name.ends_with(".BMP");
    });
    // If the file system happened to list every BMP name first, a pass per suffix would go
    // unnoticed, so the test stops here rather than prove nothing.
    ASSERT_NE(grouped, inDirectoryOrder);
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listMatching(dir.path(), {".bmp", ".png"}, names));
    // The comparison is exact, without sorting, so the result must keep the directory's own order.
    EXPECT_EQ(names, inDirectoryOrder);
}

TEST(ListMatching, EmptyFolderGivesEmptyList) {
    TempDir dir;
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listMatching(dir.path(), {".bmp"}, names));
    EXPECT_TRUE(names.empty());
}

TEST(ListMatching, FailsWhereThereIsNoFolder) {
    TempDir dir;
    writeText(dir / "file.bmp", "x");
    std::vector<std::string> names;
    // Both a missing path and a regular file whose name matches fail, instead of giving an empty
    // list.
    EXPECT_FALSE(platform::listMatching(dir / "missing", {".bmp"}, names));
    EXPECT_FALSE(platform::listMatching(dir / "file.bmp", {".bmp"}, names));
}

// -------------------------------------------------------------------- readFile

struct ReadSizeCase {
    const char* name;
    std::size_t size;
};

class ReadFileContent : public testing::TestWithParam<ReadSizeCase> {};

TEST_P(ReadFileContent, ReadsTheWholeFile) {
    std::string content(GetParam().size, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Byte values run from 0 to 250 and are 0 wherever i is a multiple of 251, so the content
        // holds zero bytes that a read stopping at zero would cut off.
        content[i] = static_cast<char>((i * 7919) % 251);
    }
    TempDir dir;
    writeText(dir / "file", content);
    // Starting with a non-empty vector shows that readFile replaces its contents instead of
    // appending to them.
    std::vector<std::uint8_t> read{1, 2, 3};
    ASSERT_TRUE(platform::readFile(dir / "file", read));
    EXPECT_EQ(read, bytes(content));
}

// The sizes cover an empty file, a single byte, zeros inside the data, and an odd length just past
// 3 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadFileContent,
                         testing::Values(ReadSizeCase{"EmptyFile", 0}, ReadSizeCase{"OneByte", 1},
                                         ReadSizeCase{"ZeroBytesInside", 256},
                                         ReadSizeCase{"LargerThanOneRead", 3 * 1024 * 1024 + 17}),
                         [](const testing::TestParamInfo<ReadSizeCase>& row) {
                             return row.param.name;
                         });

struct ReadFailureCase {
    const char* name;
    const char* path; // in a folder holding the folder "folder", the FIFO "fifo" and "file"
};

class ReadFileFailure : public testing::TestWithParam<ReadFailureCase> {};

TEST_P(ReadFileFailure, Fails) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    writeText(dir / "file", "x");
    // Opening a FIFO for reading blocks until some writer opens it. None does here, so readFile
    // must fail without waiting on it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::vector<std::uint8_t> content;
    EXPECT_FALSE(platform::readFile(dir / GetParam().path, content));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFileFailure,
                         testing::Values(ReadFailureCase{"Folder", "folder"},
                                         ReadFailureCase{"Missing", "missing"},
                                         ReadFailureCase{"FifoDoesNotHang", "fifo"},
                                         ReadFailureCase{"BelowRegularFile", "file/x"}),
                         [](const testing::TestParamInfo<ReadFailureCase>& row) {
                             return row.param.name;
                         });

// ---------------------------------------------------------------- writeNewFile

struct WriteCase {
    const char* name;
    void (*prepare)(const TempDir&);
    const char* target; // relative to the test folder
    bool limitFileSize;
    WriteResult expected;
    Contents after; // the whole test folder afterwards: no temporary file may remain
};

void nothing(const TempDir&) {}
void oldTarget(const TempDir& dir) {
    // Puts "old" at shot.jpg so that a case can tell whether the earlier file survived.
    writeText(dir / "shot.jpg", "old");
}
// An empty regular file named afile, used as a parent that is not a folder.
void regularFile(const TempDir& dir) {
    writeText(dir / "afile", "");
}

class WriteNewFile : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteNewFile, PublishesCompleteFilesOnly) {
    const WriteCase& c = GetParam();
    TempDir dir;
    c.prepare(dir);
    // Only the limited case writes kLargeText, which cannot fit under the limit; the other cases
    // write three bytes.
    const std::string content = c.limitFileSize ? kLargeText : "new";
    const WriteResult result = underLimit(
        c.limitFileSize, [&] { return platform::writeNewFile(dir / c.target, bytes(content)); });
    EXPECT_EQ(result, c.expected);
    Contents expected = c.after;
    if (c.expected == WriteResult::Written) {
        // The target appears only after a Written result, and with exactly the written content;
        // otherwise the folder must match after entry for entry.
        expected[c.target] = content;
    }
    EXPECT_EQ(folderContents(dir.path()), expected);
}

// Exists leaves the old file untouched, and a missing parent or a parent that is a file gives
// Failed. A write cut off by the size limit leaves neither the target nor a temporary file.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteNewFile,
    testing::Values(
        WriteCase{"NewFileWritten", nothing, "shot.jpg", false, WriteResult::Written, {}},
        WriteCase{"ExistingFileLeftUntouched",
                  oldTarget,
                  "shot.jpg",
                  false,
                  WriteResult::Exists,
                  {{"shot.jpg", "old"}}},
        WriteCase{"FolderIsRegularFile",
                  regularFile,
                  "afile/shot.jpg",
                  false,
                  WriteResult::Failed,
                  {{"afile", ""}}},
        WriteCase{"MissingFolder", nothing, "missing/shot.jpg", false, WriteResult::Failed, {}},
        WriteCase{
            "WriteStopsMidwayLeavesNothing", nothing, "shot.jpg", true, WriteResult::Failed, {}}),
    [](const testing::TestParamInfo<WriteCase>& row) { return row.param.name; });

struct ModeCase {
    const char* name;
    mode_t umask;
    mode_t expected;
};

class NewFileMode : public testing::TestWithParam<ModeCase> {};

TEST_P(NewFileMode, FollowsTheUmaskLikeAnyNewFile) {
    const ModeCase& c = GetParam();
    TempDir dir;
    // umask sets the process mask and returns the previous one. The mask is restored before the
    // ASSERTs, because a failing ASSERT returns at once and would leave the mask set for later
    // tests.
    const mode_t old = ::umask(c.umask);
    const WriteResult result = platform::writeNewFile(dir / "shot.jpg", bytes("new"));
    const bool replaced = platform::replaceFile(dir / "new.ini", bytes("new"));
    ::umask(old);
    ASSERT_EQ(result, WriteResult::Written);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(permissions(dir / "shot.jpg"), c.expected);
    EXPECT_EQ(permissions(dir / "new.ini"), c.expected);
}

// The expected modes are 0666 with the mask's bits cleared: 022 leaves 0644 and 027 leaves 0640,
// for both write functions.
INSTANTIATE_TEST_SUITE_P(Cases, NewFileMode,
                         testing::Values(ModeCase{"Usual", 022, 0644},
                                         ModeCase{"GroupRestricted", 027, 0640}),
                         [](const testing::TestParamInfo<ModeCase>& row) {
                             return row.param.name;
                         });

// ----------------------------------------------------------------- replaceFile

struct ReplaceCase {
    const char* name;
    void (*prepare)(const TempDir&);
    const char* target;
    bool limitFileSize;
    bool expected;
    Contents after; // the whole test folder afterwards
};

// A folder named like the target cannot be swapped for a file, so replaceFile must fail and leave
// the folder in place.
void folderNamedLikeTarget(const TempDir& dir) {
    fs::create_directory(dir / "shot.jpg");
}

class ReplaceFile : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceFile, ReplacesWholeOrNotAtAll) {
    const ReplaceCase& c = GetParam();
    TempDir dir;
    c.prepare(dir);
    const std::string content = c.limitFileSize ? kLargeText : "new";
    const bool result = underLimit(
        c.limitFileSize, [&] { return platform::replaceFile(dir / c.target, bytes(content)); });
    EXPECT_EQ(result, c.expected);
    Contents expected = c.after;
    if (c.expected) {
        expected[c.target] = content;
    }
    EXPECT_EQ(folderContents(dir.path()), expected);
}

// A write stopped by the size limit keeps the old content. A folder appears as "<dir>" in
// folderContents, so the last case checks that shot.jpg is still a folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFile,
    testing::Values(
        ReplaceCase{"ExistingFileReplaced", oldTarget, "shot.jpg", false, true, {}},
        ReplaceCase{"MissingFileCreated", nothing, "shot.jpg", false, true, {}},
        ReplaceCase{"WriteStopsMidwayKeepsOldFile",
                    oldTarget,
                    "shot.jpg",
                    true,
                    false,
                    {{"shot.jpg", "old"}}},
        ReplaceCase{
            "FolderIsRegularFile", regularFile, "afile/shot.jpg", false, false, {{"afile", ""}}},
        ReplaceCase{"FolderOfThatNameStays",
                    folderNamedLikeTarget,
                    "shot.jpg",
                    false,
                    false,
                    {{"shot.jpg", "<dir>"}}}),
    [](const testing::TestParamInfo<ReplaceCase>& row) { return row.param.name; });

TEST(ReplaceFileMode, KeepsThePermissionsOfTheReplacedFile) {
    TempDir dir;
    writeText(dir / "vantrel.ini", "old");
    // The replacement must take 0600 from the old file rather than the 0644 a new file would get
    // under the usual mask.
    ASSERT_EQ(::chmod((dir / "vantrel.ini").c_str(), 0600), 0);
    ASSERT_TRUE(platform::replaceFile(dir / "vantrel.ini", bytes("new")));
    EXPECT_EQ(readText(dir / "vantrel.ini"), "new");
    EXPECT_EQ(permissions(dir / "vantrel.ini"), 0600u);
}

// -------------------------------------------------------------------- sameFile

struct SameCase {
    const char* name;
    const char* a;
    const char* b; // in a folder holding "file", its hard link, a symbolic link and a copy
    bool expected;
};

class SameFile : public testing::TestWithParam<SameCase> {};

TEST_P(SameFile, ComparesIdentityNotNames) {
    const SameCase& c = GetParam();
    TempDir dir;
    writeText(dir / "file", "same");
    writeText(dir / "copy", "same");
    fs::create_hard_link(dir / "file", dir / "hard-link");
    fs::create_symlink(dir / "file", dir / "symlink");
    // Hard and symbolic links count as the same file and a byte-equal copy does not; a missing
    // path never matches, not even itself.
    EXPECT_EQ(platform::sameFile(dir / c.a, dir / c.b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SameFile,
                         testing::Values(SameCase{"SamePath", "file", "file", true},
                                         SameCase{"OtherSpellingOfPath", "file", "/file", true},
                                         SameCase{"HardLink", "file", "hard-link", true},
                                         SameCase{"SymbolicLink", "symlink", "file", true},
                                         SameCase{"CopyWithSameContent", "file", "copy", false},
                                         SameCase{"SecondMissing", "file", "missing", false},
                                         SameCase{"BothMissing", "missing", "missing", false}),
                         [](const testing::TestParamInfo<SameCase>& row) {
                             return row.param.name;
                         });

// ------------------------------------------------------------------ deleteFile

struct DeleteCase {
    const char* name;
    int mode; // of the file "victim"; -1: a folder of that name; -2: nothing there
    bool expected;
};

class DeleteFile : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteFile, RefusesWhatTheOwnerMayNotWrite) {
    const DeleteCase& c = GetParam();
    TempDir dir;
    const std::string victim = dir / "victim";
    // A mode of -1 makes a folder and -2 leaves nothing; any other value is applied to a freshly
    // written file.
    if (c.mode == -1) {
        fs::create_directory(victim);
    } else if (c.mode >= 0) {
        writeText(victim, "x");
        ASSERT_EQ(::chmod(victim.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    const bool existed = fs::exists(victim);
    EXPECT_EQ(platform::deleteFile(victim), c.expected);
    // The file must remain exactly when it existed and deleteFile refused to remove it.
    EXPECT_EQ(fs::exists(victim), existed && !c.expected);
}

// Only the owner's write bit decides: 0200 is deleted even though it is unreadable, and 0466 is
// refused even though group and others may write.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteFile,
                         testing::Values(DeleteCase{"WritableFile", 0644, true},
                                         DeleteCase{"OwnerWriteOnly", 0200, true},
                                         DeleteCase{"ReadOnlyFile", 0444, false},
                                         DeleteCase{"OthersMayWriteButNotOwner", 0466, false},
                                         DeleteCase{"Folder", -1, false},
                                         DeleteCase{"Missing", -2, false}),
                         [](const testing::TestParamInfo<DeleteCase>& row) {
                             return row.param.name;
                         });

// ------------------------------------------------------------ file stamps

// 2004-03-16 20:15:42.1234567 UTC: a screenshot's time, in the 100 ns steps
// every platform keeps.
constexpr platform::FileTime kShotTime = 1079468142'123456700;

TEST(FileStamp, ReadFileStampsTheFileAsOpened) {
    TempDir dir;
    writeText(dir / "shot.bmp", "picture");
    setModifiedTime(dir / "shot.bmp", kShotTime);
    // Mode 0444 is what read.readOnly must report.
    ASSERT_EQ(::chmod((dir / "shot.bmp").c_str(), 0444), 0);
    struct stat st {};
    // stat gives the device and inode numbers that the stamp's volume and index must equal.
    ASSERT_EQ(::stat((dir / "shot.bmp").c_str(), &st), 0);

    std::vector<std::uint8_t> content;
    platform::FileStamp read;
    ASSERT_TRUE(platform::readFile(dir / "shot.bmp", content, read));
    // A size of 7 is the length of "picture".
    EXPECT_EQ(read.size, 7u);
    EXPECT_EQ(read.modified, kShotTime);
    EXPECT_EQ(read.volume, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(read.index, static_cast<std::uint64_t>(st.st_ino));
    EXPECT_TRUE(read.readOnly);

    platform::FileStamp now;
    ASSERT_TRUE(platform::fileStamp(dir / "shot.bmp", now));
    // An unchanged file gives a stamp that counts as the same version as the one taken while
    // reading.
    EXPECT_TRUE(now.sameVersion(read));

    // The new content is 15 bytes, so the size alone already differs and sameVersion must fail; a
    // missing file gives no stamp at all.
    writeText(dir / "shot.bmp", "picture, longer");
    ASSERT_TRUE(platform::fileStamp(dir / "shot.bmp", now));
    EXPECT_FALSE(now.sameVersion(read));
    EXPECT_FALSE(platform::fileStamp(dir / "missing.bmp", now));
}

// Each write gives its file what it copies before the file is published, so a
// crash never leaves it under its name with the time of writing.
TEST(CopiedAttributes, AreOnTheFileBeforeItIsPublished) {
    TempDir dir;
    const std::string target = dir / "shot.bmp";
    std::optional<platform::FileTime> timeWhenPublished;
    mode_t modeWhenPublished = 0;
    // A fixed mask of 022 makes the 0644 of the plain write predictable.
    const mode_t oldMask = ::umask(022);
    WriteResult result;
    {
        // The hook runs at every write step. At Published, for this target, it records the time
        // and mode the file has at the moment its name appears.
        ScopedWriteStepHook hook([&](WriteStep step, const std::string& path) {
            if (step == WriteStep::Published && path == target) {
                timeWhenPublished = modifiedTime(target);
                modeWhenPublished = permissions(target);
            }
        });
        // The second option is set here and left unset for plain.jpg. The results show it as the
        // difference between 0444 and 0644, while the time is copied either way.
        result = platform::writeNewFile(target, bytes("picture"), {kShotTime, true});
    }
    // This write happens after the hook's scope has ended, so only the first write is observed.
    const WriteResult plain =
        platform::writeNewFile(dir / "plain.jpg", bytes("picture"), {kShotTime, false});
    ::umask(oldMask);

    ASSERT_EQ(result, WriteResult::Written);
    // The time and the mode were already in place when the name appeared, not applied afterwards.
    EXPECT_EQ(timeWhenPublished, kShotTime);
    EXPECT_EQ(modeWhenPublished, 0444u);
    EXPECT_EQ(modifiedTime(target), kShotTime);
    EXPECT_EQ(readText(target), "picture");
    ASSERT_EQ(plain, WriteResult::Written);
    EXPECT_EQ(modifiedTime(dir / "plain.jpg"), kShotTime);
    EXPECT_EQ(permissions(dir / "plain.jpg"), 0644u);
}

TEST(DiscardFile, TakesBackReadOnlyFilesToo) {
    TempDir dir;
    // The file is written with the same set option that gave 0444 above, and with no time to copy.
    ASSERT_EQ(platform::writeNewFile(dir / "shot.bmp", bytes("x"), {std::nullopt, true}),
              WriteResult::Written);
    // discardFile removes it even though deleteFile, in the tests above, refuses a file its owner
    // may not write.
    EXPECT_TRUE(platform::discardFile(dir / "shot.bmp"));
    EXPECT_TRUE(folderContents(dir.path()).empty());
    // A second discard finds nothing and reports false.
    EXPECT_FALSE(platform::discardFile(dir / "shot.bmp"));
}

// ------------------------------------------------------- temporary files

struct TemporaryNameCase {
    const char* name;
    const char* entry;
    bool ours;
};

class TemporaryName : public testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryName, OnlyTheFixedPatternIsOurs) {
    EXPECT_EQ(platform::isTemporaryName(GetParam().entry), GetParam().ours);
}

// The cases pin down the pattern: a leading dot, a non-empty name, ".vantrel-tmp-", then exactly
// six letters or digits that end the entry. Anything shorter, longer, holding punctuation or
// followed by more text is not ours.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryName,
    testing::Values(
        TemporaryNameCase{"Screenshot", ".Shot00036.jpg.vantrel-tmp-f1R7Kj", true},
        TemporaryNameCase{"SettingsFile", ".vantrel.ini.vantrel-tmp-000000", true},
        TemporaryNameCase{"OneLetterName", ".a.vantrel-tmp-ZZZZZZ", true},
        // Another program's mkstemp name, or the form earlier versions used.
        TemporaryNameCase{"PlainMkstempName", ".Shot00036.jpg.f1R7Kj", false},
        TemporaryNameCase{"NoLeadingDot", "Shot.jpg.vantrel-tmp-f1R7Kj", false},
        TemporaryNameCase{"NoNameBeforeMarker", "..vantrel-tmp-f1R7Kj", false},
        TemporaryNameCase{"MarkerAlone", ".vantrel-tmp-f1R7Kj", false},
        TemporaryNameCase{"FiveRandomCharacters", ".Shot.jpg.vantrel-tmp-f1R7K", false},
        TemporaryNameCase{"SevenRandomCharacters", ".Shot.jpg.vantrel-tmp-f1R7Kjx", false},
        TemporaryNameCase{"PunctuationInRandomPart", ".Shot.jpg.vantrel-tmp-f1R7K~", false},
        TemporaryNameCase{"SomethingAfterRandomPart", ".Shot.jpg.vantrel-tmp-f1R7Kj.bak", false},
        TemporaryNameCase{"UserFileMentioningMarker", "notes.vantrel-tmp-.txt", false}),
    [](const testing::TestParamInfo<TemporaryNameCase>& row) { return row.param.name; });

// A writer, for as long as it writes, holds its temporary file under the fixed
// pattern and locked, and a cleaner leaves it alone.
class LiveTemporary : public testing::TestWithParam<bool> {};

TEST_P(LiveTemporary, IsNamedByPatternLockedAndNotRemoved) {
    // true runs replaceFile and false runs writeNewFile, as the instance names at the end show.
    const bool replacing = GetParam();
    TempDir dir;
    const std::string target = dir / "shot.jpg";
    std::vector<std::string> seen;
    int lockError = 0;
    bool written = false;
    {
        ScopedWriteStepHook hook([&](WriteStep step, const std::string& path) {
            // Only the TemporaryWritten step for this target matters: the temporary is complete
            // but not yet published under the target's name.
            if (step != WriteStep::TemporaryWritten || path != target) {
                return;
            }
            // At that step the temporary should be the only entry, because the target does not
            // exist yet.
            for (const auto& [name, content] : folderContents(dir.path())) {
                seen.push_back(name);
            }
            if (seen.size() == 1) {
                // A second open file description conflicts with the writer's exclusive flock, so
                // the non-blocking attempt fails with EWOULDBLOCK for as long as the writer holds
                // its lock.
                const int fd = ::open((dir / seen[0]).c_str(), O_RDONLY | O_CLOEXEC);
                lockError = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
                ::close(fd);
            }
            // Running the cleaner in the middle of the write checks that a live temporary
            // survives; afterwards the folder must hold only the finished target.
            platform::removeStaleTemporaries(dir.path());
        });
        written = replacing ? platform::replaceFile(target, bytes("new"))
                            : platform::writeNewFile(target, bytes("new")) == WriteResult::Written;
    }
    ASSERT_EQ(seen.size(), 1u);
    // The temporary's name is a dot, the target's own name and the marker, here built from
    // shot.jpg.
    EXPECT_TRUE(seen[0].starts_with(".shot.jpg.vantrel-tmp-")) << seen[0];
    EXPECT_TRUE(platform::isTemporaryName(seen[0])) << seen[0];
    EXPECT_EQ(lockError, EWOULDBLOCK);
    EXPECT_TRUE(written);
    // After publication only the target remains, with the new content; no temporary is left
    // behind.
    EXPECT_EQ(folderContents(dir.path()), (Contents{{"shot.jpg", "new"}}));
}

INSTANTIATE_TEST_SUITE_P(Writes, LiveTemporary, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& row) {
                             return row.param ? "ReplaceFile" : "WriteNewFile";
                         });

TEST(RemoveStaleTemporaries, RemovesOnlyOurUnlockedTemporaryFiles) {
    TempDir dir;
    // Stale: what a killed writer leaves.
    writeText(dir / ".Shot00036.jpg.vantrel-tmp-f1R7Kj", "half a picture");
    // An empty stale file is removed as well.
    writeText(dir / ".Shot00037.bmp.vantrel-tmp-Ab3dEF", "");
    // Held by a live writer: locked.
    writeText(dir / ".Shot00038.jpg.vantrel-tmp-LiVe00", "being written");
    // An exclusive flock on this descriptor makes the file look held by a live writer until liveFd
    // is closed.
    const int liveFd = ::open((dir / ".Shot00038.jpg.vantrel-tmp-LiVe00").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
    // Never ours: other names, a folder and a link of our pattern.
    const Contents others{{"Shot00036.jpg", "the user's"},
                          {".Shot00039.jpg.f1R7Kj", "another program's"},
                          {".Shot.jpg.vantrel-tmp-f1R7K", "five letters"},
                          {"elsewhere", "a link's target"}};
    for (const auto& [name, content] : others) {
        writeText(dir / name, content);
    }
    // Only regular files count: a folder and a symbolic link with matching names stay.
    // folderContents shows the link by its target's text.
    fs::create_directory(dir / ".Folder.vantrel-tmp-aaaaaa");
    fs::create_symlink(dir / "elsewhere", dir / ".Link.jpg.vantrel-tmp-bbbbbb");

    // The lock is still held during this call; closing liveFd right after it releases the lock.
    platform::removeStaleTemporaries(dir.path());
    ::close(liveFd);

    Contents expected = others;
    expected[".Shot00038.jpg.vantrel-tmp-LiVe00"] = "being written";
    expected[".Folder.vantrel-tmp-aaaaaa"] = "<dir>";
    expected[".Link.jpg.vantrel-tmp-bbbbbb"] = "a link's target";
    EXPECT_EQ(folderContents(dir.path()), expected);

    // Once its writer is gone, the last one is stale too.
    platform::removeStaleTemporaries(dir.path());
    expected.erase(".Shot00038.jpg.vantrel-tmp-LiVe00");
    EXPECT_EQ(folderContents(dir.path()), expected);
}

TEST(RemoveStaleTemporaries, LeavesAnotherUsersTemporaryFiles) {
    // Handing a file to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    TempDir dir;
    writeText(dir / ".Shot.jpg.vantrel-tmp-f1R7Kj", "another user's");
    // After chown the file belongs to another user, and the cleaner must leave it even though its
    // name matches and nothing locks it.
    ASSERT_EQ(::chown((dir / ".Shot.jpg.vantrel-tmp-f1R7Kj").c_str(), 65534, 65534), 0);
    platform::removeStaleTemporaries(dir.path());
    EXPECT_EQ(folderContents(dir.path()),
              (Contents{{".Shot.jpg.vantrel-tmp-f1R7Kj", "another user's"}}));
}

TEST(RemoveStaleTemporaries, MissingFolderIsNoError) {
    TempDir dir;
    // A missing folder and an empty path both return without error and touch nothing.
    platform::removeStaleTemporaries(dir / "missing");
    platform::removeStaleTemporaries("");
    EXPECT_TRUE(folderContents(dir.path()).empty());
}

} // namespace
