// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include "support/temp_dir.h"
#include "support/write_step_hook.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace platform = vantrel::platform;
using platform::WriteResult;
using platform::WriteStep;
using vantrel::test::fileId;
using vantrel::test::folderContents;
using vantrel::test::fromUtf8;
using vantrel::test::modifiedTime;
using vantrel::test::readText;
using vantrel::test::ScopedWriteStepHook;
using vantrel::test::setModifiedTime;
using vantrel::test::TempDir;
using vantrel::test::utf8;
using vantrel::test::writeText;

namespace {

using Contents = std::map<std::string, std::string>;

// Copies text byte for byte into the vector form that writeNewFile and replaceFile take and
// readFile fills, so expected contents compare directly with what was read.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Names beyond any one ANSI code page: Cyrillic and Japanese.
const std::string kCyrillic = "\xd0\xa1\xd0\xbd\xd0\xb8\xd0\xbc\xd0\xba\xd0\xb8"; // Снимки
const std::string kJapanese = "\xe3\x82\xb9\xe3\x82\xaf\xe3\x82\xb7\xe3\x83\xa7"; // スクショ

// ASSERT_TRUE inside a void helper returns only from this helper on failure; the calling test is
// marked failed but goes on with its next line.
void setAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(fromUtf8(path).c_str(), attributes));
}

// A path whose attributes cannot be read, such as a missing file, counts as not read-only instead
// of failing the test.
bool isReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(fromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The folder's entries with their content, by their UTF-8 names.
Contents contentsOf(const TempDir& dir) {
    // Keys are UTF-8 names, so Unicode entries compare with the std::string names the tests build.
    // Folders read as "<dir>", the marker lay takes, so a layout passed to lay can serve as the
    // expected result.
    Contents contents;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        contents[utf8(entry.path().filename())] =
            entry.is_directory() ? "<dir>" : readText(entry.path());
    }
    return contents;
}

// ASCII letters in lower case, enough for the names here.
std::string folded(std::string name) {
    for (char& c : name) {
        // Only A to Z change; every other byte, including each byte of a multi-byte UTF-8 name,
        // passes through unchanged.
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

// If two names differ only in letter case, both fold to one key and the one later in map order
// keeps its content. For example, "SHOT.JPG" sorts before "shot.jpg", so the content of "shot.jpg"
// would remain.
Contents folded(const Contents& contents) {
    Contents result;
    for (const auto& [name, content] : contents) {
        result[folded(name)] = content;
    }
    return result;
}

// Another program's handle on a file, as the game has on a screenshot it is
// still writing: it shares neither writing nor deleting.
class OpenForWriting {
public:
    // Opened for writing and sharing only reading: while this object lives, any open that asks to
    // write or delete the file fails with a sharing violation. A constructor cannot use ASSERT, so
    // a failed open throws and the test ends with that error.
    explicit OpenForWriting(const std::string& path)
        : handle_(CreateFileW(fromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot open " + path);
        }
    }
    // Copying is deleted below, so each handle is closed exactly once.
    ~OpenForWriting() { CloseHandle(handle_); }
    OpenForWriting(const OpenForWriting&) = delete;
    OpenForWriting& operator=(const OpenForWriting&) = delete;

private:
    HANDLE handle_;
};

// ------------------------------------------------------ letter case of paths

TEST(CaseInsensitivePaths, ResolveBelowLeavesMatchingToTheFileSystem) {
    TempDir dir;
    fs::create_directories(dir.path() / "Game" / "System");
    writeText(dir.path() / "Game" / "System" / "UT2004.EXE", "MZ");
    // The result keeps the spelling it was given, in lower case, and not the on-disk
    // "Game/System/UT2004.EXE"; the probes below still find it because Windows matches names
    // without regard to case.
    const std::string resolved = platform::resolveBelow(dir / "game", "/system/ut2004.exe");
    EXPECT_EQ(resolved, dir / "game/system/ut2004.exe");
    EXPECT_TRUE(platform::fileExists(resolved));
    EXPECT_TRUE(platform::directoryExists(dir / "GAME/SYSTEM"));
    // A folder counts as a directory, never as a file, in any letter case.
    EXPECT_FALSE(platform::fileExists(dir / "GAME/SYSTEM"));
}

// Settings files of earlier versions hold folder names in the ANSI code page.
TEST(AnsiText, TextThatIsNotUtf8IsTakenAsTheAnsiCodePage) {
    TempDir dir;
    const std::wstring name = L"M\u00fcller";
    fs::create_directory(dir.path() / name);
    // Sixteen bytes is room enough for the six characters. WideCharToMultiByte returns how many
    // bytes it wrote, and the string is cut to that count.
    std::string ansi(16, '\0');
    ansi.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), ansi.data(),
                            static_cast<int>(ansi.size()), nullptr, nullptr)));
    // Each of the six characters must become exactly one byte; a multi-byte or failed conversion
    // would make the path below something other than a single-byte ANSI name.
    ASSERT_EQ(ansi.size(), name.size()) << "the ANSI code page has no single byte for it";
    EXPECT_TRUE(platform::directoryExists(dir / ansi));
    // The same folder must be found through its UTF-8 spelling as well, so both encodings of one
    // name resolve to one folder.
    EXPECT_TRUE(platform::directoryExists(dir / "M\xc3\xbcller"));
}

// ------------------------------------------------------------------- probes

struct ProbeCase {
    const char* name;
    std::string path; // relative to a folder holding "file", "folder" and the Cyrillic folder
    bool isFile;
    bool isDirectory;
};

class Probes : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probes, TellFilesFromFolders) {
    const ProbeCase& c = GetParam();
    TempDir dir;
    writeText(dir.path() / "file", "x");
    fs::create_directory(dir.path() / "folder");
    fs::create_directory(fromUtf8(dir / kCyrillic));
    writeText(fromUtf8(dir / kCyrillic + "/" + kJapanese + ".exe"), "MZ");
    // An empty case stays empty instead of becoming the test folder itself, so "EmptyText" probes
    // "" and must find neither a file nor a folder.
    const std::string path = c.path.empty() ? "" : dir / c.path;
    EXPECT_EQ(platform::fileExists(path), c.isFile);
    EXPECT_EQ(platform::directoryExists(path), c.isDirectory);
}

// Each row's name becomes the test name through the lambda below, so names must be unique
// identifiers. The cases cover letter case, a trailing backslash, a path below a regular file, a
// wildcard that must be taken literally, and Unicode names.
INSTANTIATE_TEST_SUITE_P(
    Cases, Probes,
    testing::Values(ProbeCase{"RegularFile", "file", true, false},
                    ProbeCase{"OtherLetterCase", "FILE", true, false},
                    ProbeCase{"Folder", "folder", false, true},
                    ProbeCase{"FolderWithTrailingBackslash", "folder\\", false, true},
                    ProbeCase{"Missing", "missing", false, false},
                    ProbeCase{"EmptyText", "", false, false},
                    ProbeCase{"BelowRegularFile", "file\\x", false, false},
                    ProbeCase{"WildcardIsNoPattern", "fil?", false, false},
                    ProbeCase{"CyrillicFolder", kCyrillic, false, true},
                    ProbeCase{"JapaneseFileInCyrillicFolder", kCyrillic + "\\" + kJapanese + ".exe",
                              true, false}),
    [](const testing::TestParamInfo<ProbeCase>& row) { return row.param.name; });

// ------------------------------------------------------------- listMatching

TEST(ListMatching, FindsEveryEntryEndingInSuffixWhateverItsAttributes) {
    struct Entry {
        std::string name;
        DWORD attributes; // 0: a folder
        bool listed;
    };
    // Matching ignores letter case ("SHOT.BMP", ".Bmp") and attributes, and takes the folder
    // "x.bmp"; "bmp" alone is left out because it lacks the dot of the suffix.
    const Entry entries[] = {
        {"plain.bmp", FILE_ATTRIBUTE_NORMAL, true},
        {"SHOT.BMP", FILE_ATTRIBUTE_NORMAL, true},
        {"hidden.bmp", FILE_ATTRIBUTE_HIDDEN, true},
        {"system.bmp", FILE_ATTRIBUTE_SYSTEM, true},
        {"read-only.bmp", FILE_ATTRIBUTE_READONLY, true},
        {"x.bmp", 0, true},
        {kCyrillic + ".bmp", FILE_ATTRIBUTE_NORMAL, true},
        {kJapanese + ".Bmp", FILE_ATTRIBUTE_NORMAL, true},
        {"foo.jpg", FILE_ATTRIBUTE_NORMAL, false},
        {"bmp", FILE_ATTRIBUTE_NORMAL, false},
    };
    TempDir dir;
    std::vector<std::string> expected;
    for (const Entry& e : entries) {
        if (e.attributes == 0) {
            fs::create_directory(fromUtf8(dir / e.name));
        } else {
            writeText(fromUtf8(dir / e.name), "x");
            // Attributes are set only after writing, since a file that was already read-only could
            // not be written.
            setAttributes(dir / e.name, e.attributes);
        }
        if (e.listed) {
            expected.push_back(e.name);
        }
    }
    // Pre-filled to show that listMatching replaces the vector's contents rather than appending;
    // the stale entry must be gone afterwards.
    std::vector<std::string> names{"left over from an earlier call"};
    ASSERT_TRUE(platform::listMatching(utf8(dir.path()), {".bmp"}, names));
    // Listing order is not part of what is checked, so both sides are sorted before comparing.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(ListMatching, ShortNamesEndingInBmpDoNotMatch) {
    TempDir dir;
    for (const char* name : {"a.bmpx", "b.bmp_old", "long picture name.bmpz"}) {
        writeText(dir.path() / name, "x");
    }
    // The file system's own "*.bmp" takes these by their 8.3 names.
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((dir.path() / "*.bmp").c_str(), &data);
    // Finding nothing here means the volume keeps no short names, so the case this test guards
    // against cannot arise, and the test stops.
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "no short names here: nothing to guard against";
    FindClose(find);

    std::vector<std::string> names;
    // listMatching has to compare the long names itself: none of the three names ends in ".bmp",
    // so nothing is listed.
    ASSERT_TRUE(platform::listMatching(utf8(dir.path()), {".bmp"}, names));
    EXPECT_TRUE(names.empty()) << names.front();
}

TEST(ListMatching, FailsWhereThereIsNoFolder) {
    TempDir dir;
    writeText(dir.path() / "file.bmp", "x");
    std::vector<std::string> names;
    // A missing path and a path to a regular file both report failure rather than an empty list.
    EXPECT_FALSE(platform::listMatching(dir / "missing", {".bmp"}, names));
    EXPECT_FALSE(platform::listMatching(dir / "file.bmp", {".bmp"}, names));
    // Earlier failed calls do not affect a later success; afterwards the vector holds only the one
    // matching name.
    EXPECT_TRUE(platform::listMatching(utf8(dir.path()), {".bmp"}, names));
    EXPECT_EQ(names, std::vector<std::string>{"file.bmp"});
}

// ----------------------------------------------------------------- readFile

TEST(ReadFile, ReadsWholeFilesOfEverySize) {
    TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{3 * 1024 * 1024 + 17}}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) {
            // Byte values vary across the range 0 to 250, so a dropped or misplaced chunk shows as
            // a mismatch; for example, i = 1 gives 7919 % 251 = 138.
            content[i] = static_cast<char>((i * 7919) % 251);
        }
        writeText(fromUtf8(dir / kJapanese), content);
        // Pre-filled so that the size-0 round shows readFile clearing the vector rather than
        // appending to it.
        std::vector<std::uint8_t> read{1, 2, 3};
        ASSERT_TRUE(platform::readFile(dir / kJapanese, read)) << size;
        EXPECT_EQ(read, bytes(content)) << size;
    }
}

TEST(ReadFile, ReadOnlyFileIsRead) {
    TempDir dir;
    writeText(dir.path() / "shot.bmp", "BM");
    setAttributes(dir / "shot.bmp", FILE_ATTRIBUTE_READONLY);
    std::vector<std::uint8_t> read;
    // Reading needs no write access, so the read-only attribute does not stop it.
    EXPECT_TRUE(platform::readFile(dir / "shot.bmp", read));
    EXPECT_EQ(read, bytes("BM"));
}

TEST(ReadFile, FailsForFoldersMissingFilesAndFilesStillBeingWritten) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    writeText(dir.path() / "being-written.bmp", "BM");
    // Held for the rest of the test: the file has its full content, yet readFile must refuse it
    // while the handle is open for writing.
    const OpenForWriting game(dir / "being-written.bmp");
    std::vector<std::uint8_t> read;
    EXPECT_FALSE(platform::readFile(dir / "folder", read));
    EXPECT_FALSE(platform::readFile(dir / "missing", read));
    EXPECT_FALSE(platform::readFile(dir / "being-written.bmp", read));
}

// ------------------------------------------------- writeNewFile, replaceFile

struct WriteCase {
    const char* name;
    Contents before; // the test folder; "<dir>" makes a folder, "<read-only>" a read-only file
    std::string target;
    // What writeNewFile must return for this layout.
    WriteResult newFile;
    // Whether replaceFile must succeed for this layout.
    bool replaced;
};

void lay(const TempDir& dir, const Contents& contents) {
    for (const auto& [name, content] : contents) {
        if (content == "<dir>") {
            fs::create_directory(fromUtf8(dir / name));
        } else if (content == "<read-only>") {
            // A read-only file gets its own marker text as content, so contentsOf reads
            // "<read-only>" back and the layout still matches itself.
            writeText(fromUtf8(dir / name), content);
            // The attribute is set after writing, since the file could not be written once
            // read-only.
            setAttributes(dir / name, FILE_ATTRIBUTE_READONLY);
        } else {
            writeText(fromUtf8(dir / name), content);
        }
    }
}

class Writes : public testing::TestWithParam<WriteCase> {};

// A new file never takes the place of another, whatever the letter case of
// its name; no temporary file is left either way.
TEST_P(Writes, NewFileIsPublishedWholeAndNeverOverAnother) {
    const WriteCase& c = GetParam();
    TempDir dir;
    lay(dir, c.before);
    EXPECT_EQ(platform::writeNewFile(dir / c.target, bytes("new")), c.newFile);
    // With Exists or Failed the folder must stay exactly as it was laid: no changed file and no
    // temporary file left behind.
    Contents expected = c.before;
    if (c.newFile == WriteResult::Written) {
        expected[c.target] = "new";
    }
    EXPECT_EQ(contentsOf(dir), expected);
}

TEST_P(Writes, ReplacementIsWholeOrNothing) {
    const WriteCase& c = GetParam();
    TempDir dir;
    lay(dir, c.before);
    EXPECT_EQ(platform::replaceFile(dir / c.target, bytes("new")), c.replaced);
    // Which spelling a replaced name keeps is the file system's choice.
    Contents expected = folded(c.before);
    if (c.replaced) {
        expected[folded(c.target)] = "new";
    }
    EXPECT_EQ(folded(contentsOf(dir)), expected);
}

// A read-only file or a folder under the target name counts as Exists for a new file but cannot be
// replaced. A path through a regular file or a missing folder fails both calls.
INSTANTIATE_TEST_SUITE_P(
    Cases, Writes,
    testing::Values(
        WriteCase{"Missing", {}, "shot.jpg", WriteResult::Written, true},
        WriteCase{"UnicodeName", {}, kCyrillic + kJapanese + ".jpg", WriteResult::Written, true},
        WriteCase{"Existing", {{"shot.jpg", "old"}}, "shot.jpg", WriteResult::Exists, true},
        WriteCase{
            "ExistingInOtherCase", {{"SHOT.JPG", "old"}}, "shot.jpg", WriteResult::Exists, true},
        WriteCase{"ReadOnlyExisting",
                  {{"vantrel.ini", "<read-only>"}},
                  "vantrel.ini",
                  WriteResult::Exists,
                  false},
        WriteCase{
            "FolderOfThatName", {{"shot.jpg", "<dir>"}}, "shot.jpg", WriteResult::Exists, false},
        WriteCase{
            "FolderIsRegularFile", {{"afile", ""}}, "afile/shot.jpg", WriteResult::Failed, false},
        WriteCase{"MissingFolder", {}, "missing/shot.jpg", WriteResult::Failed, false}),
    [](const testing::TestParamInfo<WriteCase>& row) { return row.param.name; });

// ----------------------------------------------------------------- sameFile

TEST(SameFile, ComparesIdentityNotSpelling) {
    TempDir dir;
    writeText(dir.path() / "file", "same");
    writeText(dir.path() / "copy", "same");
    fs::create_hard_link(dir.path() / "file", dir.path() / "hard-link");
    EXPECT_TRUE(platform::sameFile(dir / "file", dir / "file"));
    EXPECT_TRUE(platform::sameFile(dir / "file", dir / "FILE"));
    // The same file reached by a differently built spelling of its path.
    EXPECT_TRUE(platform::sameFile(dir / "file", utf8(dir.path() / "file")));
    // A hard link is a second name for one file and so counts as the same; the copy below has
    // equal content but is a different file.
    EXPECT_TRUE(platform::sameFile(dir / "file", dir / "hard-link"));
    EXPECT_FALSE(platform::sameFile(dir / "file", dir / "copy"));
    EXPECT_FALSE(platform::sameFile(dir / "file", dir / "missing"));
    // A missing file is never the same as anything, not even as itself.
    EXPECT_FALSE(platform::sameFile(dir / "missing", dir / "missing"));
}

// --------------------------------------------------------------- deleteFile

TEST(DeleteFile, RemovesOnlyWhatThePlatformLetsGo) {
    TempDir dir;
    lay(dir, {{"writable.bmp", "x"},
              {"read-only.bmp", "<read-only>"},
              {"folder.bmp", "<dir>"},
              {"in-use.bmp", "x"},
              {kJapanese + ".bmp", "x"}});
    const OpenForWriting game(dir / "in-use.bmp");
    // Only a writable, unheld regular file goes. A read-only file, a folder, a file held open for
    // writing by another program and a missing path each make deleteFile report false.
    EXPECT_TRUE(platform::deleteFile(dir / "writable.bmp"));
    EXPECT_TRUE(platform::deleteFile(dir / kJapanese + ".bmp"));
    EXPECT_FALSE(platform::deleteFile(dir / "read-only.bmp"));
    EXPECT_FALSE(platform::deleteFile(dir / "folder.bmp"));
    EXPECT_FALSE(platform::deleteFile(dir / "in-use.bmp"));
    EXPECT_FALSE(platform::deleteFile(dir / "missing.bmp"));
    // The read-only entry lists as "<read-only>" because that marker is its content.
    EXPECT_EQ(
        contentsOf(dir),
        (Contents{{"folder.bmp", "<dir>"}, {"in-use.bmp", "x"}, {"read-only.bmp", "<read-only>"}}));
}

// A target is complete on disk under its name before its source goes: the
// order every run keeps.
TEST(DurableWriteThenDelete, TargetCompleteBeforeSourceGoes) {
    TempDir dir;
    const std::string folder = dir / kCyrillic;
    fs::create_directory(fromUtf8(folder));
    // 5 MiB plus 3 bytes, large enough that the write cannot be one small buffer.
    const std::string content(5 * 1024 * 1024 + 3, 'j');
    writeText(fromUtf8(folder + "/" + kJapanese + ".bmp"), "BM");
    ASSERT_EQ(platform::writeNewFile(folder + "/" + kJapanese + ".jpg", bytes(content)),
              WriteResult::Written);
    // The whole content is readable under the final name before the source is deleted.
    EXPECT_EQ(readText(fromUtf8(folder + "/" + kJapanese + ".jpg")), content);
    EXPECT_TRUE(platform::deleteFile(folder + "/" + kJapanese + ".bmp"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(fromUtf8(folder))) {
        left.push_back(utf8(entry.path().filename()));
    }
    EXPECT_EQ(left, std::vector<std::string>{kJapanese + ".jpg"}) << "no temporary file remains";
}

// ------------------------------------------------------------ file stamps

// 2004-03-16 20:15:42.1234567 UTC: a screenshot's time, in the 100 ns steps
// Windows keeps.
constexpr platform::FileTime kShotTime = 1079468142'123456700;

TEST(FileStamp, ReadFileStampsTheFileAsOpened) {
    TempDir dir;
    const std::string shot = dir / (kJapanese + ".bmp");
    writeText(fromUtf8(shot), "picture");
    setModifiedTime(fromUtf8(shot), kShotTime);
    setAttributes(shot, FILE_ATTRIBUTE_READONLY);

    std::vector<std::uint8_t> content;
    platform::FileStamp read;
    ASSERT_TRUE(platform::readFile(shot, content, read));
    // Seven is the length of "picture".
    EXPECT_EQ(read.size, 7u);
    EXPECT_EQ(read.modified, kShotTime);
    EXPECT_NE(read.changed, 0);
    // Volume and index identify the file itself and not its name; the test helper gives the same
    // pair by its own route.
    const vantrel::test::FileId id = fileId(fromUtf8(shot));
    EXPECT_EQ(read.volume, id.volume);
    EXPECT_EQ(read.index, id.index);
    EXPECT_TRUE(read.readOnly);

    platform::FileStamp now;
    ASSERT_TRUE(platform::fileStamp(shot, now));
    // A stamp taken later, with nothing changed in between, agrees with the one taken while
    // reading.
    EXPECT_TRUE(now.sameVersion(read));

    // The read-only attribute has to go first, or the rewrite could not open the file.
    setAttributes(shot, FILE_ATTRIBUTE_NORMAL);
    // Fifteen bytes instead of seven, so the size alone already tells this version apart.
    writeText(fromUtf8(shot), "picture, longer");
    ASSERT_TRUE(platform::fileStamp(shot, now));
    EXPECT_FALSE(now.sameVersion(read));
    EXPECT_FALSE(now.readOnly);
    EXPECT_FALSE(platform::fileStamp(dir / "missing.bmp", now));
    EXPECT_FALSE(platform::fileStamp("", now));
}

// Only the last-write time moves when a file is rewritten in place; the same
// size and time under a new file tell by identity.
TEST(FileStamp, TellsRewrittenAndReplacedFiles) {
    TempDir dir;
    writeText(dir.path() / "shot.bmp", "picture");
    setModifiedTime(dir.path() / "shot.bmp", kShotTime);
    platform::FileStamp first;
    ASSERT_TRUE(platform::fileStamp(dir / "shot.bmp", first));

    // Same length as before, so only the last-write time, moved away from kShotTime by this write,
    // can tell the versions apart.
    writeText(dir.path() / "shot.bmp", "PICTURE");
    platform::FileStamp rewritten;
    ASSERT_TRUE(platform::fileStamp(dir / "shot.bmp", rewritten));
    EXPECT_EQ(rewritten.size, first.size);
    EXPECT_FALSE(rewritten.sameVersion(first));

    writeText(dir.path() / "other", "picture");
    setModifiedTime(dir.path() / "other", kShotTime);
    // Both times are set again so that size and last-write time agree with the first stamp;
    // MoveFileExW then puts the other file under the name.
    setModifiedTime(dir.path() / "shot.bmp", kShotTime);
    ASSERT_TRUE(MoveFileExW((dir.path() / "other").c_str(), (dir.path() / "shot.bmp").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    platform::FileStamp replaced;
    ASSERT_TRUE(platform::fileStamp(dir / "shot.bmp", replaced));
    EXPECT_EQ(replaced.size, first.size);
    EXPECT_EQ(replaced.modified, first.modified);
    // Size and time are checked equal above, so this result must come from the remaining fields.
    EXPECT_FALSE(replaced.sameVersion(first));
}

// Each write gives its file what it copies before the file is published, so a
// crash never leaves it under its name with the time of writing.
TEST(CopiedAttributes, AreOnTheFileBeforeItIsPublished) {
    TempDir dir;
    const std::string target = dir / (kCyrillic + ".bmp");
    std::optional<platform::FileTime> timeWhenPublished;
    bool readOnlyWhenPublished = false;
    // Declared outside the block, which ends the hook's scope before the later writes run.
    WriteResult result;
    {
        ScopedWriteStepHook hook([&](WriteStep step, const std::string& path) {
            // Only the publishing step of this one target is recorded; steps of other paths pass
            // through untouched.
            if (step == WriteStep::Published && path == target) {
                timeWhenPublished = modifiedTime(fromUtf8(target));
                readOnlyWhenPublished = isReadOnly(target);
            }
        });
        // The options give a time to copy and ask for a read-only file.
        result = platform::writeNewFile(target, bytes("picture"), {kShotTime, true});
    }
    // Time copied, read-only not asked for.
    const WriteResult plain =
        platform::writeNewFile(dir / "plain.jpg", bytes("picture"), {kShotTime, false});
    // Without options the file keeps the time at which it was written, which must be later than
    // the 2004 stamp.
    const WriteResult now = platform::writeNewFile(dir / "now.jpg", bytes("picture"));

    ASSERT_EQ(result, WriteResult::Written);
    EXPECT_EQ(timeWhenPublished, kShotTime);
    EXPECT_TRUE(readOnlyWhenPublished);
    EXPECT_EQ(modifiedTime(fromUtf8(target)), kShotTime);
    EXPECT_TRUE(isReadOnly(target));
    EXPECT_EQ(readText(fromUtf8(target)), "picture");
    ASSERT_EQ(plain, WriteResult::Written);
    EXPECT_EQ(modifiedTime(dir.path() / "plain.jpg"), kShotTime);
    EXPECT_FALSE(isReadOnly(dir / "plain.jpg"));
    ASSERT_EQ(now, WriteResult::Written);
    EXPECT_GT(modifiedTime(dir.path() / "now.jpg"), kShotTime) << "the time of writing";
}

TEST(DiscardFile, TakesBackReadOnlyFilesToo) {
    TempDir dir;
    // No time to copy, read-only asked for.
    ASSERT_EQ(platform::writeNewFile(dir / "shot.bmp", bytes("x"), {std::nullopt, true}),
              WriteResult::Written);
    ASSERT_TRUE(isReadOnly(dir / "shot.bmp"));
    // deleteFile refuses the read-only file; discardFile removes it all the same, and fails once
    // it is gone.
    EXPECT_FALSE(platform::deleteFile(dir / "shot.bmp"));
    EXPECT_TRUE(platform::discardFile(dir / "shot.bmp"));
    EXPECT_TRUE(contentsOf(dir).empty());
    EXPECT_FALSE(platform::discardFile(dir / "shot.bmp"));
}

// ------------------------------------------------------- temporary files

// Opened as a cleaner must: to read, sharing nothing. A writer's handle
// refuses that while the writer lives.
DWORD openExclusively(const std::string& path) {
    // Share mode 0 asks to share nothing, so any other open handle makes this fail. Returns the
    // Win32 error, or ERROR_SUCCESS when the open worked; the handle is closed again at once.
    const HANDLE file = CreateFileW(fromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// A writer, for as long as it writes, holds its temporary file under the fixed
// pattern and open, and a cleaner leaves it alone.
class LiveTemporary : public testing::TestWithParam<bool> {};

TEST_P(LiveTemporary, IsNamedByPatternHeldAndNotRemoved) {
    // True runs replaceFile, false runs writeNewFile; the folder starts empty in both.
    const bool replacing = GetParam();
    TempDir dir;
    const std::string target = dir / "shot.jpg";
    std::vector<std::string> seen;
    DWORD openError = ERROR_SUCCESS;
    bool written = false;
    {
        ScopedWriteStepHook hook([&](WriteStep step, const std::string& path) {
            // Only the moment the temporary file is fully written for this target matters; every
            // other step returns at once.
            if (step != WriteStep::TemporaryWritten || path != target) {
                return;
            }
            for (const auto& [name, content] : contentsOf(dir)) {
                seen.push_back(name);
            }
            // The exclusive open is tried only when the temporary file is the one entry, since the
            // target does not exist yet in either mode.
            if (seen.size() == 1) {
                openError = openExclusively(dir / seen[0]);
            }
            // The cleaner runs while the writer still holds its file, and must leave it in place.
            platform::removeStaleTemporaries(utf8(dir.path()));
        });
        written = replacing ? platform::replaceFile(target, bytes("new"))
                            : platform::writeNewFile(target, bytes("new")) == WriteResult::Written;
    }
    ASSERT_EQ(seen.size(), 1u);
    // The pattern: a dot, the target's name, then ".vantrel-tmp-" and a suffix.
    EXPECT_TRUE(seen[0].starts_with(".shot.jpg.vantrel-tmp-")) << seen[0];
    EXPECT_TRUE(platform::isTemporaryName(seen[0])) << seen[0];
    // The writer's open handle must refuse an open that shares nothing.
    EXPECT_EQ(openError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(written);
    // Once the write completes, only the target is left, with its new content.
    EXPECT_EQ(contentsOf(dir), (Contents{{"shot.jpg", "new"}}));
}

INSTANTIATE_TEST_SUITE_P(Writes, LiveTemporary, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& row) {
                             // Names the two runs after the call each one makes.
                             return row.param ? "ReplaceFile" : "WriteNewFile";
                         });

// A write that fails takes its temporary file with it, read-only or not.
TEST(WriteNewFile, FailedPublishLeavesNoTemporary) {
    TempDir dir;
    writeText(dir.path() / "shot.bmp", "the user's");
    // The target exists, so publishing must fail; the temporary file, already read-only and
    // stamped, must be removed anyway.
    EXPECT_EQ(platform::writeNewFile(dir / "shot.bmp", bytes("new"), {kShotTime, true}),
              WriteResult::Exists);
    EXPECT_EQ(contentsOf(dir), (Contents{{"shot.bmp", "the user's"}}));
}

TEST(RemoveStaleTemporaries, RemovesOnlyOurTemporaryFilesNobodyHolds) {
    TempDir dir;
    // Stale: what a killed writer leaves, a read-only copy among them.
    writeText(dir.path() / ".Shot00036.jpg.vantrel-tmp-f1R7Kj", "half a picture");
    writeText(dir.path() / ".Shot00037.bmp.vantrel-tmp-Ab3dEF", "");
    setAttributes(dir / ".Shot00037.bmp.vantrel-tmp-Ab3dEF", FILE_ATTRIBUTE_READONLY);
    // A Unicode name of the same pattern is stale too.
    writeText(fromUtf8(dir / ("." + kJapanese + ".bmp.vantrel-tmp-Jp0000")), "");
    // Held by a live writer, as a writer holds it: sharing only its deletion.
    writeText(dir.path() / ".Shot00038.jpg.vantrel-tmp-LiVe00", "being written");
    // Write and delete access, sharing only deletion: an open that shares nothing, as
    // openExclusively does, is refused while this handle is open.
    const HANDLE live = CreateFileW((dir.path() / ".Shot00038.jpg.vantrel-tmp-LiVe00").c_str(),
                                    GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    // Never ours: other names and a folder of our pattern.
    const Contents others{{"Shot00036.jpg", "the user's"},
                          {".Shot00039.jpg.f1R7Kj", "another program's"},
                          {".Shot.jpg.vantrel-tmp-f1R7K", "five letters"},
                          {"Shot.jpg.vantrel-tmp-f1R7Kj", "no leading dot"}};
    for (const auto& [name, content] : others) {
        writeText(dir.path() / name, content);
    }
    fs::create_directory(dir.path() / ".Folder.vantrel-tmp-aaaaaa");

    platform::removeStaleTemporaries(utf8(dir.path()));
    // Closed only after the first sweep, so that sweep sees the file held.
    CloseHandle(live);

    Contents expected = others;
    expected[".Shot00038.jpg.vantrel-tmp-LiVe00"] = "being written";
    expected[".Folder.vantrel-tmp-aaaaaa"] = "<dir>";
    EXPECT_EQ(contentsOf(dir), expected);

    // Once its writer is gone, the last one is stale too.
    platform::removeStaleTemporaries(utf8(dir.path()) + "\\");
    expected.erase(".Shot00038.jpg.vantrel-tmp-LiVe00");
    EXPECT_EQ(contentsOf(dir), expected);
}

TEST(RemoveStaleTemporaries, MissingFolderIsNoError) {
    TempDir dir;
    // A missing folder and an empty path each return without error and touch nothing.
    platform::removeStaleTemporaries(dir / "missing");
    platform::removeStaleTemporaries("");
    EXPECT_TRUE(contentsOf(dir).empty());
}

} // namespace
