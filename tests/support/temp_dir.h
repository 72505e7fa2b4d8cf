// SPDX-License-Identifier: MIT
#pragma once

#include "support/file_facts.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Real files for tests: a private temporary folder and small helpers to fill
// and read it. Header only, without GoogleTest or Qt.
namespace vantrel::test {

// Paths as the platform layer takes them: UTF-8 text on every platform (a
// narrow std::filesystem::path string is in the ANSI code page on Windows).
inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path fromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A fresh folder under the temporary directory, removed with everything in it.
// Failure to make it throws std::runtime_error.
class TempDir {
public:
    TempDir() {
        namespace fs = std::filesystem;
        std::random_device seed;
        std::mt19937_64 random(seed());
        // Making a folder fails when the name is taken, so a name found free
        // is this folder's alone.
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() /
                                       ("vantrel-test-" + std::to_string(random() % 1000000007));
            std::error_code error;
            if (fs::create_directory(candidate, error)) {
                path_ = candidate;
            }
        }
        if (path_.empty()) {
            throw std::runtime_error("cannot make a temporary folder");
        }
    }
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code walk;
        std::error_code ignored;
        // A folder a test left without read or write permission would keep its
        // entries. Links are left alone: they may lead out of the folder.
        fs::recursive_directory_iterator entry(path_, walk);
        for (; !walk && entry != fs::recursive_directory_iterator(); entry.increment(walk)) {
            if (!entry->is_symlink(ignored)) {
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
            }
        }
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder's path, a separator and `name`, as text: the form the platform
    // layer takes. Plain joining keeps what a test spells, such as "//".
    std::string operator/(std::string_view name) const {
        return utf8(path_) + "/" + std::string(name);
    }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    writeText(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a folder holds, one level deep: file names with their content, and
// folders as "<dir>". Leftover temporary files show up here too.
inline std::map<std::string, std::string> folderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = utf8(entry.path().filename());
        contents[name] = entry.is_directory() ? "<dir>" : readText(entry.path());
    }
    return contents;
}

// The permission bits, as stat gives them.
inline unsigned permissions(const std::filesystem::path& path) {
    std::error_code error;
    return static_cast<unsigned>(std::filesystem::status(path, error).permissions() &
                                 std::filesystem::perms::mask);
}

} // namespace vantrel::test
