#include "platform/file_system.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace platform = vantrel::platform;
using platform::WriteResult;
using vantrel::test::FileSizeLimit;
using vantrel::test::folderContents;
using vantrel::test::permissions;
using vantrel::test::readText;
using vantrel::test::TempDir;
using vantrel::test::writeText;

namespace {

using Contents = std::map<std::string, std::string>;

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

constexpr rlim_t kSmallLimit = 4096;
const std::string kLargeText(64 * 1024, 'x');

// What `write` gives, run under kSmallLimit when `limitFileSize` is set.
template <typename Write> auto underLimit(bool limitFileSize, Write write) {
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
    for (const std::string entry : c.entries) {
        if (entry.ends_with('/')) {
            fs::create_directories(dir / entry);
        } else {
            writeText(dir / entry, "x");
        }
    }
    EXPECT_EQ(platform::resolveBelow(dir / c.folder, c.tail), dir / c.expected);
}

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
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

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
    writeText(dir / "file", "x");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link-to-file");
    fs::create_symlink(dir / "folder", dir / "link-to-folder");
    fs::create_symlink(dir / "missing", dir / "dangling");
    const std::string path = std::string_view(c.path).empty() ? "" : dir / c.path;
    EXPECT_EQ(platform::fileExists(path), c.isFile);
    EXPECT_EQ(platform::directoryExists(path), c.isDirectory);
}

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
    [](const testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- listMatching

TEST(ListMatching, FindsEveryEntryEndingInSuffixWhateverItsCaseOrKind) {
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
    std::vector<std::string> names{"left over from an earlier call"};
    ASSERT_TRUE(platform::listMatching(dir.path(), ".bmp", names));
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(ListMatching, EmptyFolderGivesEmptyList) {
    TempDir dir;
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listMatching(dir.path(), ".bmp", names));
    EXPECT_TRUE(names.empty());
}

TEST(ListMatching, FailsWhereThereIsNoFolder) {
    TempDir dir;
    writeText(dir / "file.bmp", "x");
    std::vector<std::string> names;
    EXPECT_FALSE(platform::listMatching(dir / "missing", ".bmp", names));
    EXPECT_FALSE(platform::listMatching(dir / "file.bmp", ".bmp", names));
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
        content[i] = static_cast<char>((i * 7919) % 251);
    }
    TempDir dir;
    writeText(dir / "file", content);
    std::vector<std::uint8_t> read{1, 2, 3};
    ASSERT_TRUE(platform::readFile(dir / "file", read));
    EXPECT_EQ(read, bytes(content));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadFileContent,
                         testing::Values(ReadSizeCase{"EmptyFile", 0}, ReadSizeCase{"OneByte", 1},
                                         ReadSizeCase{"ZeroBytesInside", 256},
                                         ReadSizeCase{"LargerThanOneRead", 3 * 1024 * 1024 + 17}),
                         [](const testing::TestParamInfo<ReadSizeCase>& info) {
                             return info.param.name;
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
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::vector<std::uint8_t> content;
    EXPECT_FALSE(platform::readFile(dir / GetParam().path, content));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFileFailure,
                         testing::Values(ReadFailureCase{"Folder", "folder"},
                                         ReadFailureCase{"Missing", "missing"},
                                         ReadFailureCase{"FifoDoesNotHang", "fifo"},
                                         ReadFailureCase{"BelowRegularFile", "file/x"}),
                         [](const testing::TestParamInfo<ReadFailureCase>& info) {
                             return info.param.name;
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
    writeText(dir / "shot.jpg", "old");
}
void regularFile(const TempDir& dir) {
    writeText(dir / "afile", "");
}

class WriteNewFile : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteNewFile, PublishesCompleteFilesOnly) {
    const WriteCase& c = GetParam();
    TempDir dir;
    c.prepare(dir);
    const std::string content = c.limitFileSize ? kLargeText : "new";
    const WriteResult result = underLimit(
        c.limitFileSize, [&] { return platform::writeNewFile(dir / c.target, bytes(content)); });
    EXPECT_EQ(result, c.expected);
    Contents expected = c.after;
    if (c.expected == WriteResult::Written) {
        expected[c.target] = content;
    }
    EXPECT_EQ(folderContents(dir.path()), expected);
}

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
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

struct ModeCase {
    const char* name;
    mode_t umask;
    mode_t expected;
};

class NewFileMode : public testing::TestWithParam<ModeCase> {};

TEST_P(NewFileMode, FollowsTheUmaskLikeAnyNewFile) {
    const ModeCase& c = GetParam();
    TempDir dir;
    const mode_t old = ::umask(c.umask);
    const WriteResult result = platform::writeNewFile(dir / "shot.jpg", bytes("new"));
    const bool replaced = platform::replaceFile(dir / "new.ini", bytes("new"));
    ::umask(old);
    ASSERT_EQ(result, WriteResult::Written);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(permissions(dir / "shot.jpg"), c.expected);
    EXPECT_EQ(permissions(dir / "new.ini"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileMode,
                         testing::Values(ModeCase{"Usual", 022, 0644},
                                         ModeCase{"GroupRestricted", 027, 0640}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return info.param.name;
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
    [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

TEST(ReplaceFileMode, KeepsThePermissionsOfTheReplacedFile) {
    TempDir dir;
    writeText(dir / "vantrel.ini", "old");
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
                         [](const testing::TestParamInfo<SameCase>& info) {
                             return info.param.name;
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
    if (c.mode == -1) {
        fs::create_directory(victim);
    } else if (c.mode >= 0) {
        writeText(victim, "x");
        ASSERT_EQ(::chmod(victim.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    const bool existed = fs::exists(victim);
    EXPECT_EQ(platform::deleteFile(victim), c.expected);
    EXPECT_EQ(fs::exists(victim), existed && !c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteFile,
                         testing::Values(DeleteCase{"WritableFile", 0644, true},
                                         DeleteCase{"OwnerWriteOnly", 0200, true},
                                         DeleteCase{"ReadOnlyFile", 0444, false},
                                         DeleteCase{"OthersMayWriteButNotOwner", 0466, false},
                                         DeleteCase{"Folder", -1, false},
                                         DeleteCase{"Missing", -2, false}),
                         [](const testing::TestParamInfo<DeleteCase>& info) {
                             return info.param.name;
                         });

} // namespace
