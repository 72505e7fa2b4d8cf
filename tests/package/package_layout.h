// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <regex>
#include <set>
#include <string>

// Where the package tests find what the build installed and packaged
// (build_package.cmake puts it there), and which files an install must hold.
namespace vantrel::package_test {

namespace fs = std::filesystem;

inline const fs::path kOut = PACKAGE_OUT;
inline const fs::path kDebianPackage = kOut / "vantrel.deb";
// `cmake --install` with DESTDIR, at the build's prefix.
inline const fs::path kStagedInstall = kOut / "destdir";
// The Debian package's files, unpacked; its prefix is /usr.
inline const fs::path kUnpackedPackage = kOut / "deb-root";

inline const std::string kAppId = APP_ID;

// The PNG sizes the icon script draws, from the names of its pictures.
inline std::set<int> drawnIconSizes() {
    static const std::regex name(R"(vantrel-(\d+)\.png)");
    std::set<int> sizes;
    for (const auto& entry : fs::directory_iterator(SOURCE_ICONS)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, match, name))
            sizes.insert(std::stoi(match[1]));
    }
    return sizes;
}

inline std::string iconFolder(int size) {
    return std::string(INSTALL_DATADIR) + "/icons/hicolor/" + std::to_string(size) + "x" +
           std::to_string(size) + "/apps";
}

inline std::string desktopEntry() {
    return std::string(INSTALL_DATADIR) + "/applications/" + kAppId + ".desktop";
}

inline std::string metainfo() {
    return std::string(INSTALL_DATADIR) + "/metainfo/" + kAppId + ".metainfo.xml";
}

inline std::string program() {
    return std::string(INSTALL_BINDIR) + "/vantrel";
}

// Every file an install holds, relative to its prefix: the program and what puts it
// on the desktop, nothing of the tests or tools.
inline std::set<std::string> installedFiles() {
    std::set<std::string> files = {
        program(),
        desktopEntry(),
        metainfo(),
        std::string(INSTALL_DATADIR) + "/icons/hicolor/scalable/apps/" + kAppId + ".svg",
        std::string(INSTALL_MANDIR) + "/man1/vantrel.1.gz",
        std::string(INSTALL_DOCDIR) + "/copyright",
        std::string(INSTALL_DOCDIR) + "/changelog.gz",
    };
    for (const int size : drawnIconSizes())
        files.insert(iconFolder(size) + "/" + kAppId + ".png");
    return files;
}

} // namespace vantrel::package_test
