/*
 * Test helpers for the file system. TempDir makes a uniquely named folder under the system
 * temporary directory and removes it, with everything in it, when destroyed. The free functions
 * write, read, list and stat files by string path. Paths are plain strings joined with "/", so a
 * test builds them through TempDir's operator/ and hands them straight to these helpers.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vantrel::test {

// A fresh folder under the temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer,
        // and it becomes the created folder's path.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        // Errors are swallowed because a destructor must not throw; at worst a folder is left
        // behind.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Joins with a plain "/" and no normalising, so an empty name gives the folder's path with a
    // trailing "/".
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

inline void writeText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open also leaves the stream failed, so this one check covers both opening and
    // writing.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, not as an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a folder holds, one level deep: file names with their content, and
// folders as "<dir>". Leftover temporary files show up here too.
inline std::map<std::string, std::string> folderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // std::map keeps names sorted, so a comparison with an expected map does not depend on
        // directory order.
        contents[name] = entry.is_directory() ? "<dir>" : readText(entry.path().string());
    }
    return contents;
}

inline mode_t permissions(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type,
    // so a private folder reads as 0700.
    return st.st_mode & 07777;
}

} // namespace vantrel::test
