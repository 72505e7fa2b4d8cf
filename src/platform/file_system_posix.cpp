#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

namespace vantrel::platform {

namespace {

// File names are 8-bit text; letter case is folded for ASCII only, so the
// result does not depend on the user's locale.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldCase(x) == foldCase(y);
           });
}

bool endsWithFolded(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           equalFolded(name.substr(name.size() - suffix.size()), suffix);
}

class Dir {
public:
    explicit Dir(const std::string& path) : dir_(opendir(path.c_str())) {}
    ~Dir() {
        if (dir_ != nullptr) {
            closedir(dir_);
        }
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    // Next entry name other than "." and "..", or null at the end (or on a
    // read error, which ends the listing as the end would).
    const char* next() {
        while (dirent* entry = readdir(dir_)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                return entry->d_name;
            }
        }
        return nullptr;
    }

private:
    DIR* dir_;
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // close() reports delayed write errors (NFS, quotas), so a file being
    // written is closed through here and the result is checked.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> content) {
    const std::uint8_t* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int fsyncRetrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The folder part of `path` as it must be opened: "" stands for the current
// directory and a path directly under "/" gives "/".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the new names in a folder durable. File systems that cannot flush a
// directory say so with EINVAL; for them there is nothing more to do.
bool syncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        return false;
    }
    return fsyncRetrying(dir.get()) == 0 || errno == EINVAL;
}

mode_t currentUmask() {
    // Linux shows the umask in /proc; reading it there leaves the process's
    // umask alone, which the set-and-restore fallback briefly does not.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        }
        std::fclose(status);
        if (found) {
            return static_cast<mode_t>(value);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A temporary file beside `path`, named after it so a leftover is recognisable,
// holding `content` flushed to disk and closed. Its name is empty on failure,
// when nothing of it remains.
std::string writeTemporary(const std::string& path, std::span<const std::uint8_t> content,
                           mode_t mode) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Room for the dot and ".XXXXXX" within the usual 255-byte name limit.
    const std::string name = path.substr(nameStart, 240);
    std::string temp = path.substr(0, nameStart) + "." + name + ".XXXXXX";

    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return {};
    }
    const bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), content) &&
                    fsyncRetrying(fd.get()) == 0 && fd.close();
    if (!ok) {
        ::unlink(temp.c_str());
        return {};
    }
    return temp;
}

} // namespace

std::string resolveBelow(const std::string& folder, std::string_view tail) {
    // Text before the first separator continues the folder's last component
    // and is not a name of its own.
    std::size_t pos = tail.find('/');
    std::string result = folder + std::string(tail.substr(0, pos));
    while (pos != std::string_view::npos) {
        const std::size_t start = pos + 1;
        const std::size_t end = tail.find('/', start);
        const std::string_view component = tail.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::string parent = result.empty() ? "/" : result;
        result.push_back('/');

        std::string chosen(component);
        struct stat st;
        const bool dotOrEmpty = component.empty() || component == "." || component == "..";
        if (!dotOrEmpty && ::lstat((result + chosen).c_str(), &st) != 0) {
            // No exact entry: take the case variant that sorts first, so the
            // choice among several does not depend on the directory's order.
            std::string best;
            Dir dir(parent);
            if (dir.isOpen()) {
                while (const char* entry = dir.next()) {
                    if (equalFolded(entry, component) && (best.empty() || best > entry)) {
                        best = entry;
                    }
                }
            }
            if (!best.empty()) {
                chosen = best;
            }
        }
        result.append(chosen);
        pos = end;
    }
    return result;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool listMatching(const std::string& directory, std::initializer_list<std::string_view> suffixes,
                  std::vector<std::string>& names) {
    names.clear();
    Dir dir(directory);
    if (!dir.isOpen()) {
        return false;
    }
    while (const char* entry = dir.next()) {
        if (std::any_of(suffixes.begin(), suffixes.end(),
                        [&](std::string_view suffix) { return endsWithFolded(entry, suffix); })) {
            names.emplace_back(entry);
        }
    }
    return true;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& content) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; it is
    // rejected below like anything else that is not a regular file.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        content.clear();
        return false;
    }
    try {
        // One byte more than the size, so a file that has not grown is read
        // to its end without a second allocation. The old content is not
        // cleared first: a buffer reused for files of one size is then not
        // zero-filled again before every read.
        std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
        std::size_t used = 0;
        content.resize(capacity);
        for (;;) {
            const ssize_t n = ::read(fd.get(), content.data() + used, capacity - used);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                content.clear();
                return false;
            }
            if (n == 0) {
                break;
            }
            used += static_cast<std::size_t>(n);
            if (used == capacity) {
                capacity *= 2;
                content.resize(capacity);
            }
        }
        content.resize(used);
    } catch (const std::bad_alloc&) {
        content.clear();
        return false;
    } catch (const std::length_error&) {
        content.clear();
        return false;
    }
    return true;
}

WriteResult writeNewFile(const std::string& path, std::span<const std::uint8_t> content) {
    const std::string temp = writeTemporary(path, content, 0666 & ~currentUmask());
    if (temp.empty()) {
        return WriteResult::Failed;
    }
    // link() never replaces an existing name, unlike rename().
    int rc = ::link(temp.c_str(), path.c_str());
    if (rc != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS)) {
        // File systems without hard links (FAT, many FUSE mounts) can often still rename
        // without replacing.
        rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    }
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (rc != 0) {
        return linkError == EEXIST ? WriteResult::Exists : WriteResult::Failed;
    }
    if (!syncFolder(folderOf(path))) {
        // The name may not survive a crash; report the write as failed so the
        // caller keeps its source, and leave nothing behind.
        ::unlink(path.c_str());
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

bool replaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    // The replacement keeps the permissions of the file it replaces.
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : (0666 & ~currentUmask());
    const std::string temp = writeTemporary(path, content, mode);
    if (temp.empty()) {
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return syncFolder(folderOf(path));
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool deleteFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) == 0) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

} // namespace vantrel::platform
