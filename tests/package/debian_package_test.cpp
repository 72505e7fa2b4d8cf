// SPDX-License-Identifier: MIT
// The Debian package as dpkg sees it: its control fields, its dependencies and how
// its files are laid down.

#include "package/command.h"
#include "package/package_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vantrel::package_test;

// Strips spaces and newlines from both ends, so "  arm64\n" gives "arm64"; text that is all blanks
// gives "".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \n");
    const auto last = text.find_last_not_of(" \n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The package's control fields; a continued field's lines are joined by "\n".
std::map<std::string, std::string> controlFields() {
    // Prints every control field as "Name: value", with continued lines starting with a space.
    const CommandResult control = runCommand({"dpkg-deb", "--field", kDebianPackage.string()});
    EXPECT_EQ(control.exitCode, 0) << control.output;
    std::map<std::string, std::string> fields;
    std::istringstream in(control.output);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        // A continuation line joins the last field with its leading space dropped; one that comes
        // before any field falls through to the colon check.
        if (!line.empty() && line.front() == ' ' && !last.empty()) {
            fields[last] += "\n" + line.substr(1);
            continue;
        }
        const auto colon = line.find(':');
        // Lines without a colon belong to no field.
        if (colon == std::string::npos) {
            continue;
        }
        last = line.substr(0, colon);
        // A name that comes again overwrites its earlier value.
        fields[last] = trimmed(line.substr(colon + 1));
    }
    return fields;
}

// The package names in a Depends field, without versions or alternatives' bars.
std::set<std::string> dependedPackages(const std::string& depends) {
    std::set<std::string> names;
    // A name is at least two characters, starting with a lowercase letter or digit. The optional
    // group swallows a following version in parentheses, so "liba (>= 1.2), libb | libc" gives
    // liba, libb and libc.
    static const std::regex name(R"(([a-z0-9][a-z0-9+.-]+)(\s*\([^)]*\))?)");
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name);
         it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

TEST(DebianPackage, ControlFieldsDescribeVantrel) {
    auto fields = controlFields();
    // The package must be built for the architecture of the system that runs the tests.
    const CommandResult architecture = runCommand({"dpkg", "--print-architecture"});
    EXPECT_EQ(fields["Package"], "vantrel");
    EXPECT_EQ(fields["Version"], DEB_VERSION);
    EXPECT_EQ(fields["Architecture"], trimmed(architecture.output));
    EXPECT_EQ(fields["Section"], DEB_SECTION);
    EXPECT_EQ(fields["Priority"], "optional");
    EXPECT_EQ(fields["Maintainer"], DEB_MAINTAINER);
    EXPECT_EQ(fields["Homepage"], WEB_ADDRESS);
    const std::string description = fields["Description"];
    // The first line of Description is the summary. The lines after it, the long description, must
    // add more than 100 characters.
    EXPECT_EQ(description.substr(0, description.find('\n')), DEB_SUMMARY);
    EXPECT_GT(description.size(), std::string(DEB_SUMMARY).size() + 100) << "no long description";
}

// Guards: a package that installs on a system without a library the program needs,
// and then does not start.
TEST(DebianPackage, DependsOnThePackageOfEveryLibraryTheProgramLinks) {
    const std::set<std::string> depends = dependedPackages(controlFields()["Depends"]);
    const fs::path binary = kUnpackedPackage / "usr" / program();
    const CommandResult dynamic = runCommand({"readelf", "--dynamic", "--wide", binary.string()});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output;

    // Matches readelf lines such as "(NEEDED) Shared library: [libm.so.6]" and captures the name
    // between the brackets.
    static const std::regex needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    std::vector<std::string> libraries;
    for (auto it = std::sregex_iterator(dynamic.output.begin(), dynamic.output.end(), needed);
         it != std::sregex_iterator(); ++it) {
        libraries.push_back((*it)[1]);
    }
    // With no libraries found, the loop below would pass without checking anything.
    ASSERT_FALSE(libraries.empty());
    for (const std::string& library : libraries) {
        // Lines of "package:arch: /path/library"; any of the owners will do.
        const CommandResult owners = runCommand({"dpkg", "--search", "*/" + library});
        ASSERT_EQ(owners.exitCode, 0) << library << ": " << owners.output;
        bool covered = false;
        std::istringstream in(owners.output);
        std::string line;
        while (std::getline(in, line)) {
            // The owner is the text before the first ':' or ','. "pkg:amd64: /lib/x" gives "pkg";
            // for "a, b: /lib/x" only "a" is taken.
            const std::string owner = line.substr(0, line.find_first_of(":,"));
            covered = covered || depends.count(owner) > 0;
        }
        EXPECT_TRUE(covered) << library << " comes from " << owners.output
                             << "which Depends does not name";
    }
}

// Guards: files owned by the builder's account, and a program shipped with its
// debugging data, many times its size.
TEST(DebianPackage, FilesBelongToRootAndTheProgramIsStripped) {
    const CommandResult contents = runCommand({"dpkg-deb", "--contents", kDebianPackage.string()});
    ASSERT_EQ(contents.exitCode, 0) << contents.output;
    std::istringstream in(contents.output);
    std::string line;
    int entries = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string mode;
        std::string owner;
        // In each listing line the mode comes first and then owner/group.
        fields >> mode >> owner;
        EXPECT_EQ(owner, "root/root") << line;
        ++entries;
    }
    // An empty or short listing would pass the owner checks without checking anything. The listing
    // also holds the folders, so it has more lines than there are installed files.
    EXPECT_GT(entries, static_cast<int>(installedFiles().size()));

    const fs::path binary = kUnpackedPackage / "usr" / program();
    const CommandResult sections = runCommand({"readelf", "--sections", "--wide", binary.string()});
    ASSERT_EQ(sections.exitCode, 0) << sections.output;
    // Stripping removes the .debug_ sections and .symtab, so finding either one means the program
    // was shipped unstripped.
    EXPECT_EQ(sections.output.find(".debug_"), std::string::npos);
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos);
}

} // namespace
