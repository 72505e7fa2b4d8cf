// SPDX-License-Identifier: MIT
// What an install puts on the system, as desktops, software centres, man and the
// dynamic loader see it: the same checks for `cmake --install` into a staging folder
// and for the files of the Debian package.

#include "package/command.h"
#include "package/package_layout.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace vantrel::package_test;
using vantrel::test::readText;

struct Install {
    const char* name;
    // The folder that stands for "/", and the prefix the files went to below it.
    fs::path root;
    std::string prefix;

    fs::path operator/(const std::string& relative) const {
        return root / fs::path(prefix).relative_path() / relative;
    }
};

std::ostream& operator<<(std::ostream& out, const Install& install) {
    return out << install.name;
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopEntryKeys(const fs::path& file) {
    std::istringstream in(readText(file));
    std::map<std::string, std::string> keys;
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

// Width and height from a PNG file's header; nothing when it is no PNG file.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const fs::path& file) {
    const std::string data = readText(file);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        data.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    const auto number = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>(data[at + i]);
        }
        return value;
    };
    return std::pair{number(16), number(20)};
}

class InstalledTree : public ::testing::TestWithParam<Install> {};

// Guards: a test program or tool installed with Vantrel, a file outside the prefix,
// a picture the icon script draws left out, a program that cannot be run.
TEST_P(InstalledTree, HoldsTheProgramAndItsDesktopFilesOnly) {
    const Install& install = GetParam();
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(install.root)) {
        if (!entry.is_directory()) {
            found.insert("/" + entry.path().lexically_relative(install.root).string());
        }
    }
    std::set<std::string> expected;
    for (const std::string& file : installedFiles()) {
        expected.insert((fs::path(install.prefix) / file).string());
    }
    EXPECT_EQ(found, expected);

    struct stat programStat {};
    ASSERT_EQ(::stat((install / program()).c_str(), &programStat), 0);
    EXPECT_EQ(programStat.st_mode & 07777, 0755U);
    struct stat entryStat {};
    ASSERT_EQ(::stat((install / desktopEntry()).c_str(), &entryStat), 0);
    EXPECT_EQ(entryStat.st_mode & 07777, 0644U);
}

// Guards: a desktop entry the menus skip or misread, one that starts another name than
// the installed program or shows an icon that is not installed.
TEST_P(InstalledTree, DesktopEntryIsValidAndStartsTheInstalledProgram) {
    const Install& install = GetParam();
    const fs::path entry = install / desktopEntry();
    const CommandResult validation = runCommand({"desktop-file-validate", entry.string()});
    EXPECT_EQ(validation.exitCode, 0) << validation.output;
    EXPECT_EQ(validation.output, "") << "warnings or hints";

    auto keys = desktopEntryKeys(entry);
    EXPECT_EQ(keys["Exec"], fs::path(program()).filename().string())
        << "the menu starts what the install's bin folder holds";
    EXPECT_EQ(keys["Icon"], kAppId);
    EXPECT_TRUE(fs::exists(install / (std::string(INSTALL_DATADIR) +
                                      "/icons/hicolor/scalable/apps/" + keys["Icon"] + ".svg")));
    // Docks match the program's windows to the entry by their class.
    EXPECT_EQ(keys["StartupWMClass"], "Vantrel");
}

// Guards: metainfo that software centres refuse, or that names another desktop entry.
TEST_P(InstalledTree, MetainfoIsValidAndNamesTheDesktopEntry) {
    const Install& install = GetParam();
    const fs::path file = install / metainfo();
    const CommandResult validation =
        runCommand({"appstreamcli", "validate", "--no-net", "--strict", file.string()});
    EXPECT_EQ(validation.exitCode, 0) << validation.output;

    const std::string text = readText(file);
    EXPECT_NE(text.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">" +
                        fs::path(desktopEntry()).filename().string() + "</launchable>"),
              std::string::npos);
    EXPECT_NE(text.find("<url type=\"homepage\">" WEB_ADDRESS "</url>"), std::string::npos);
    EXPECT_NE(text.find("<screenshot type=\"default\">"), std::string::npos);
}

// Guards: a package or software centre that does not say under which licence Vantrel is free.
TEST_P(InstalledTree, CopyrightFileAndMetainfoNameTheLicence) {
    const Install& install = GetParam();
    EXPECT_NE(readText(install / metainfo()).find("<project_license>MIT</project_license>"),
              std::string::npos);
    const std::string copyright = readText(install / (std::string(INSTALL_DOCDIR) + "/copyright"));
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted"), std::string::npos)
        << copyright;
}

// Guards: a man page, desktop entry or metainfo left at an older version than the program
// says it is, or a --version that needs a display.
TEST_P(InstalledTree, ManPageDesktopEntryAndMetainfoNameTheProgramsVersion) {
    const Install& install = GetParam();
    const CommandResult version =
        runCommand({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                    (install / program()).string(), "--version"});
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_EQ(version.output, "Vantrel " PROJECT_VERSION "\n");

    const fs::path page = install / (std::string(INSTALL_MANDIR) + "/man1/vantrel.1.gz");
    const CommandResult manPage = runCommand({"zcat", page.string()});
    EXPECT_NE(manPage.output.find(".TH VANTREL 1 \"\" \"Vantrel " PROJECT_VERSION "\""),
              std::string::npos)
        << manPage.output.substr(0, 200);
    EXPECT_EQ(desktopEntryKeys(install / desktopEntry())["X-Vantrel-Version"], PROJECT_VERSION);
    EXPECT_NE(readText(install / metainfo()).find("<release version=\"" PROJECT_VERSION "\""),
              std::string::npos);
}

// Guards: an icon in the wrong size's folder, which desktops scale badly or skip.
TEST_P(InstalledTree, EveryIconHasTheSizeOfItsFolder) {
    const Install& install = GetParam();
    ASSERT_FALSE(drawnIconSizes().empty());
    for (const int size : drawnIconSizes()) {
        const fs::path icon = install / (iconFolder(size) + "/" + kAppId + ".png");
        const auto expected = static_cast<std::uint32_t>(size);
        EXPECT_EQ(pngSize(icon), (std::pair{expected, expected})) << icon;
    }
}

// Guards: a man page that man shows with formatting errors, or one left uncompressed.
TEST_P(InstalledTree, ManPageFormatsWithoutWarnings) {
    const Install& install = GetParam();
    const fs::path page = install / (std::string(INSTALL_MANDIR) + "/man1/vantrel.1.gz");
    EXPECT_EQ(readText(page).substr(0, 2), "\x1f\x8b") << "not compressed with gzip";
    // Only the warnings come back; the page itself goes nowhere.
    const CommandResult man = runCommand(
        {"/bin/sh", "-c", "man --warnings -E UTF-8 -l \"$1\" >/dev/null", "sh", page.string()},
        {{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(man.exitCode, 0) << man.output;
    EXPECT_EQ(man.output, "");
}

// Guards: a program linked against a library of the build tree, which runs from the
// build folder but not once installed.
TEST_P(InstalledTree, ProgramFindsEveryLibraryOnTheSystem) {
    const fs::path binary = GetParam() / program();
    const CommandResult libraries = runCommand({"ldd", binary.string()});
    EXPECT_EQ(libraries.exitCode, 0) << libraries.output;
    EXPECT_EQ(libraries.output.find("not found"), std::string::npos) << libraries.output;
    const CommandResult dynamic = runCommand({"readelf", "--dynamic", "--wide", binary.string()});
    EXPECT_EQ(dynamic.exitCode, 0) << dynamic.output;
    EXPECT_EQ(dynamic.output.find("PATH)"), std::string::npos) << "an RPATH or RUNPATH is left";
}

INSTANTIATE_TEST_SUITE_P(Install, InstalledTree,
                         ::testing::Values(Install{"CmakeInstall", kStagedInstall, INSTALL_PREFIX},
                                           Install{"DebianPackage", kUnpackedPackage, "/usr"}),
                         [](const ::testing::TestParamInfo<Install>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
