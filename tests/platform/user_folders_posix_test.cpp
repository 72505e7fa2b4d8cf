// SPDX-License-Identifier: MIT
#include "platform/user_folders.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace platform = vantrel::platform;
using vantrel::test::permissions;
using vantrel::test::ScopedEnv;
using vantrel::test::TempDir;
using vantrel::test::writeText;

namespace {

// ----------------------------------------------------------- userConfigFolder

struct ConfigCase {
    const char* name;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    const char* expected; // null: the password database's home folder + "/.config"
};

class UserConfigFolder : public testing::TestWithParam<ConfigCase> {};

// Both ScopedEnv objects live to the end of the body, so userConfigFolder is called with both
// variables as the row sets them.
TEST_P(UserConfigFolder, FollowsTheBaseDirectoryRules) {
    const ConfigCase& c = GetParam();
    // The rows pass std::nullopt for the unset case and "" for the empty case, so
    // "XdgUnsetGivesHomeConfig" and "XdgEmptyIsIgnored" each test their own input.
    const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
    const ScopedEnv home("HOME", c.home);
    std::string expected;
    // Rows with null in expected leave HOME unset or relative, so the right answer depends on the
    // account running the test and is worked out here.
    if (c.expected != nullptr) {
        expected = c.expected;
    } else {
        // getpwuid is asked for the real user id. The ASSERT stops the test when the account has
        // no entry, so no path is built from a null pointer.
        const passwd* entry = ::getpwuid(::getuid());
        ASSERT_NE(entry, nullptr);
        expected = std::string(entry->pw_dir) + "/.config";
    }
    // Worked cases: "/srv/cfg//" loses both trailing slashes and gives "/srv/cfg". A relative XDG
    // value "cfg" falls back to HOME "/home/player" plus "/.config". HOME "/" gives "/.config" and
    // not "//.config".
    EXPECT_EQ(platform::userConfigFolder(), expected);
}

// The rows give the order of choice. An absolute XDG_CONFIG_HOME wins. An unset, empty or relative
// one falls back to HOME. An unset or relative HOME falls back to the password database.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserConfigFolder,
    testing::Values(
        ConfigCase{"AbsoluteXdgConfigHome", "/srv/cfg", "/home/player", "/srv/cfg"},
        ConfigCase{"TrailingSlashesDropped", "/srv/cfg//", "/home/player", "/srv/cfg"},
        ConfigCase{"XdgUnsetGivesHomeConfig", std::nullopt, "/home/player", "/home/player/.config"},
        ConfigCase{"XdgEmptyIsIgnored", "", "/home/player", "/home/player/.config"},
        ConfigCase{"XdgRelativeIsIgnored", "cfg", "/home/player", "/home/player/.config"},
        ConfigCase{"HomeWithTrailingSlash", std::nullopt, "/home/player/", "/home/player/.config"},
        ConfigCase{"HomeIsTheRoot", std::nullopt, "/", "/.config"},
        ConfigCase{"NoHomeAsksThePasswordDatabase", std::nullopt, std::nullopt, nullptr},
        ConfigCase{"RelativeHomeAsksThePasswordDatabase", std::nullopt, "player", nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------- inspectWritePlace

enum class Kind { Folder, File, ReadOnlyFile, Link };

// One file system object the test makes below its temp folder before it calls inspectWritePlace.
struct Entry {
    Kind kind;
    const char* name;
    // For a link, where it points; a leading "/" stands for the test folder.
    const char* target = "";
};

struct PlaceCase {
    const char* name;
    std::vector<Entry> entries; // made in this order, below the test folder
    const char* path;           // relative to the test folder
    // A null target stands for a link loop, where inspectWritePlace reports an empty path. Every
    // other row names the path it should resolve to.
    const char* target;         // relative to the test folder; null: none (a loop)
    bool exists;
    bool regularFile;
    bool readOnly;
    // folderWritable is expected false whenever the target's folder is missing or is really a
    // regular file, as in "MissingFolder" and "UnderARegularFile".
    bool folderWritable;
};

class InspectWritePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(InspectWritePlace, ReportsWhatAWriteWouldMeet) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    // Kept as a string so that link targets written with a leading "/" become absolute paths
    // inside this temp folder, wherever TempDir puts it.
    const std::string root = dir.path().string();
    // Entries are made in the row's order. A folder must come before a file inside it, and a link
    // to a link needs no existing target because dangling links are allowed.
    for (const Entry& entry : c.entries) {
        const fs::path at = dir.path() / entry.name;
        switch (entry.kind) {
        case Kind::Folder:
            fs::create_directory(at);
            break;
        case Kind::File:
            writeText(at, "[Settings]\n");
            break;
        case Kind::ReadOnlyFile:
            writeText(at, "[Settings]\n");
            // 0444 clears every write bit. The row still expects readOnly even when the tests run
            // as root, who could write the file anyway.
            fs::permissions(at, fs::perms(0444));
            break;
        case Kind::Link: {
            const std::string target = entry.target;
            // Relative targets are stored as given, so the system resolves them from the link's
            // own folder and not from the test folder.
            fs::create_symlink(target.starts_with('/') ? root + target : target, at);
            break;
        }
        }
    }
    const platform::WritePlace place = platform::inspectWritePlace(dir / c.path);
    // The expected target is joined but not normalised. "RelativeLinkCountsFromItsOwnFolder"
    // expects "bin/../conf/v.ini", which shows the link's folder is prefixed to a relative target
    // as it stands.
    EXPECT_EQ(place.target, c.target == nullptr ? "" : dir / c.target);
    EXPECT_EQ(place.exists, c.exists);
    EXPECT_EQ(place.regularFile, c.regularFile);
    EXPECT_EQ(place.readOnly, c.readOnly);
    EXPECT_EQ(place.folderWritable, c.folderWritable);
}

// A dangling link is reported by the file a write through it would create, with exists false.
// Whether that file could be made depends on the folder it points into.
INSTANTIATE_TEST_SUITE_P(
    Cases, InspectWritePlace,
    testing::Values(
        PlaceCase{"NoFileYet", {}, "vantrel.ini", "vantrel.ini", false, false, false, true},
        PlaceCase{"WritableFile",
                  {{Kind::File, "vantrel.ini"}},
                  "vantrel.ini",
                  "vantrel.ini",
                  true,
                  true,
                  false,
                  true},
        // The owner's write bit counts for the administrator too.
        PlaceCase{"ReadOnlyFile",
                  {{Kind::ReadOnlyFile, "vantrel.ini"}},
                  "vantrel.ini",
                  "vantrel.ini",
                  true,
                  true,
                  true,
                  true},
        PlaceCase{"FolderInTheFilesPlace",
                  {{Kind::Folder, "vantrel.ini"}},
                  "vantrel.ini",
                  "vantrel.ini",
                  true,
                  false,
                  false,
                  true},
        PlaceCase{"UnderARegularFile",
                  {{Kind::File, "afile"}},
                  "afile/vantrel.ini",
                  "afile/vantrel.ini",
                  false,
                  false,
                  false,
                  false},
        PlaceCase{"MissingFolder",
                  {},
                  "gone/vantrel.ini",
                  "gone/vantrel.ini",
                  false,
                  false,
                  false,
                  false},
        PlaceCase{"AbsoluteLinkLeadsToItsFile",
                  {{Kind::Folder, "real"},
                   {Kind::File, "real/vantrel.ini"},
                   {Kind::Link, "vantrel.ini", "/real/vantrel.ini"}},
                  "vantrel.ini",
                  "real/vantrel.ini",
                  true,
                  true,
                  false,
                  true},
        PlaceCase{"RelativeLinkCountsFromItsOwnFolder",
                  {{Kind::Folder, "bin"},
                   {Kind::Folder, "conf"},
                   {Kind::File, "conf/v.ini"},
                   {Kind::Link, "bin/vantrel.ini", "../conf/v.ini"}},
                  "bin/vantrel.ini",
                  "bin/../conf/v.ini",
                  true,
                  true,
                  false,
                  true},
        PlaceCase{
            "ChainOfLinks",
            {{Kind::File, "c.ini"}, {Kind::Link, "b.ini", "c.ini"}, {Kind::Link, "a.ini", "b.ini"}},
            "a.ini",
            "c.ini",
            true,
            true,
            false,
            true},
        PlaceCase{"LinkToAReadOnlyFile",
                  {{Kind::ReadOnlyFile, "real.ini"}, {Kind::Link, "vantrel.ini", "real.ini"}},
                  "vantrel.ini",
                  "real.ini",
                  true,
                  true,
                  true,
                  true},
        PlaceCase{"DanglingLinkLeadsToTheFileAWriteCreates",
                  {{Kind::Link, "vantrel.ini", "later.ini"}},
                  "vantrel.ini",
                  "later.ini",
                  false,
                  false,
                  false,
                  true},
        PlaceCase{"DanglingLinkIntoAMissingFolder",
                  {{Kind::Link, "vantrel.ini", "gone/later.ini"}},
                  "vantrel.ini",
                  "gone/later.ini",
                  false,
                  false,
                  false,
                  false},
        PlaceCase{"LinkLoop",
                  {{Kind::Link, "a.ini", "b.ini"}, {Kind::Link, "b.ini", "a.ini"}},
                  "a.ini",
                  nullptr,
                  false,
                  false,
                  false,
                  false},
        PlaceCase{"LinkToItself",
                  {{Kind::Link, "vantrel.ini", "vantrel.ini"}},
                  "vantrel.ini",
                  nullptr,
                  false,
                  false,
                  false,
                  false}),
    [](const auto& row) { return std::string(row.param.name); });

// -------------------------------------------------------------- createFolders

TEST(CreateFolders, MakesTheMissingFoldersPrivateAndKeepsExistingOnes) {
    // "kept" is made 0755 beforehand, so the test can show createFolders leaves the mode of a
    // folder that already exists alone.
    TempDir dir;
    fs::create_directory(dir.path() / "kept");
    fs::permissions(dir.path() / "kept", fs::perms(0755));
    EXPECT_TRUE(platform::createFolders(dir / "kept/config/vantrel"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "kept/config/vantrel"));
    EXPECT_EQ(permissions(dir.path() / "kept"), 0755u);
    // Only the folders createFolders makes itself get 0700: here "config" and "vantrel", but not
    // "kept".
    EXPECT_EQ(permissions(dir.path() / "kept/config"), 0700u);
    EXPECT_EQ(permissions(dir.path() / "kept/config/vantrel"), 0700u);
    // A second call on a tree that already exists must still report success.
    EXPECT_TRUE(platform::createFolders(dir / "kept/config/vantrel")) << "already there";
}

// createFolders fails on a path that is a file, on a path below a file, and on an empty path. The
// file itself must survive all three calls.
TEST(CreateFolders, FailsWhereAFileStands) {
    TempDir dir;
    writeText(dir.path() / "afile", "x");
    EXPECT_FALSE(platform::createFolders(dir / "afile"));
    EXPECT_FALSE(platform::createFolders(dir / "afile/below"));
    EXPECT_FALSE(platform::createFolders(""));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "afile"));
}

} // namespace
