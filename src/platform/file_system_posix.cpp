// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <dirent.h>

namespace vantrel::platform {

namespace {

thread_local int lastError = 0;

// Notes why an operation fails, before any clean-up can change errno.
bool failed(int code = errno) {
    lastError = code;
    return false;
}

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
    int fd() const { return ::dirfd(dir_); }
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
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }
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

// Makes the new names in a folder durable. File systems that cannot flush a
// directory say so with EINVAL; for them there is nothing more to do.
bool syncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || (fsyncRetrying(dir.get()) != 0 && errno != EINVAL)) {
        return failed();
    }
    return true;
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

FileTime fileTime(const timespec& time) {
    return static_cast<FileTime>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

timespec timespecOf(FileTime time) {
    FileTime seconds = time / 1'000'000'000;
    FileTime nanoseconds = time % 1'000'000'000;
    if (nanoseconds < 0) {
        seconds -= 1;
        nanoseconds += 1'000'000'000;
    }
    return {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
}

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = fileTime(st.st_mtim);
    stamp.changed = fileTime(st.st_ctim);
    stamp.volume = static_cast<std::uint64_t>(st.st_dev);
    stamp.index = static_cast<std::uint64_t>(st.st_ino);
    stamp.readOnly = (st.st_mode & S_IWUSR) == 0;
    return stamp;
}

enum class Lock { Taken, Busy, Unsupported };

Lock lockExclusive(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        return Lock::Taken;
    }
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unsupported;
}

// Names left for the random part within the usual 255-byte limit of a name.
constexpr std::size_t kNameRoom = 255 - 1 - kTemporaryMarker.size() - 6;
// A name another writer or a cleaner took from us is given up for a new one,
// a few times at most.
constexpr int kTemporaryAttempts = 8;

// A temporary file beside the file it becomes, named after it, open and
// locked for as long as this object holds it: a cleaner that finds it locked
// knows its writer is alive. Its name is removed with the object unless the
// name was given up first.
class Temporary {
public:
    Temporary() = default;
    ~Temporary() {
        if (!name_.empty()) {
            ::unlink(name_.c_str());
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool create(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::string pattern = path.substr(0, nameStart) + "." +
                                    path.substr(nameStart, kNameRoom) +
                                    std::string(kTemporaryMarker) + "XXXXXX";
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            std::string name = pattern;
            Fd fd(::mkostemp(name.data(), O_CLOEXEC));
            if (fd.get() < 0) {
                return failed();
            }
            // A cleaner that came between the creation and the lock holds the
            // file, or has removed it already; it is its to remove.
            struct stat st;
            if (lockExclusive(fd.get()) == Lock::Busy || ::fstat(fd.get(), &st) != 0 ||
                st.st_nlink == 0) {
                continue;
            }
            fd_.reset(fd.release());
            name_ = std::move(name);
            return true;
        }
        return failed(EEXIST);
    }

    // Writes `content` with `mode` and the last-write time, and flushes it.
    bool fill(std::span<const std::uint8_t> content, mode_t mode,
              const std::optional<FileTime>& modified) {
        if (::fchmod(fd_.get(), mode) != 0 || !writeAll(fd_.get(), content)) {
            return failed();
        }
        if (modified) {
            const timespec times[2] = {{0, UTIME_OMIT}, timespecOf(*modified)};
            if (::futimens(fd_.get(), times) != 0) {
                return failed();
            }
        }
        return fsyncRetrying(fd_.get()) == 0 || failed();
    }

    const std::string& name() const { return name_; }

    // The file is published and its temporary name removed, or renamed away:
    // it is no longer this object's to remove. Closing drops the lock and
    // reports a delayed write error.
    bool release(bool removeName) {
        if (removeName) {
            ::unlink(name_.c_str());
        }
        name_.clear();
        return fd_.close();
    }

private:
    std::string name_;
    Fd fd_;
};

} // namespace

int lastFileError() {
    return lastError;
}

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
    FileStamp ignored;
    return readFile(path, content, ignored);
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& content, FileStamp& stamp) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; it is
    // rejected below like anything else that is not a regular file.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        const int error = errno;
        content.clear();
        return failed(error);
    }
    if (!S_ISREG(st.st_mode)) {
        content.clear();
        return failed(kNotARegularFile);
    }
    stamp = stampOf(st);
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
                const int error = errno;
                content.clear();
                return failed(error);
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
        return failed(ENOMEM);
    } catch (const std::length_error&) {
        content.clear();
        return failed(ENOMEM);
    }
    return true;
}

ReadableFile::~ReadableFile() {
    if (native_ >= 0) {
        ::close(static_cast<int>(native_));
    }
}

bool ReadableFile::open(const std::string& path, FileStamp& stamp) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open; it is
    // rejected below like anything else that is not a regular file.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        return failed();
    }
    if (!S_ISREG(st.st_mode)) {
        return failed(kNotARegularFile);
    }
    stamp = stampOf(st);
    if (native_ >= 0) {
        ::close(static_cast<int>(native_));
    }
    native_ = fd.release();
    return true;
}

bool ReadableFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (native_ >= 0 && done < out.size()) {
        if (offset + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            return failed(kFileEndedEarly);
        }
        const ssize_t n = ::pread(static_cast<int>(native_), out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return failed(n == 0 ? kFileEndedEarly : errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return native_ >= 0;
}

bool fileStamp(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    stamp = stampOf(st);
    return true;
}

struct PreparedFile::Temporary {
    platform::Temporary file;
};

PreparedFile::PreparedFile() = default;
PreparedFile::~PreparedFile() = default;
PreparedFile::PreparedFile(PreparedFile&&) noexcept = default;
PreparedFile& PreparedFile::operator=(PreparedFile&&) noexcept = default;

bool PreparedFile::prepare(const std::string& path, std::span<const std::uint8_t> content,
                           const CopiedAttributes& copied) {
    temporary_.reset();
    mode_t mode = 0666 & ~currentUmask();
    if (copied.readOnly) {
        mode &= ~static_cast<mode_t>(0222);
    }
    auto temporary = std::make_unique<Temporary>();
    if (!temporary->file.create(path)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryCreated, path);
    if (!temporary->file.fill(content, mode, copied.modified)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryWritten, path);
    temporary_ = std::move(temporary);
    return true;
}

WriteResult PreparedFile::publish(const std::string& path, bool flushFolderNow) {
    if (!temporary_) {
        return WriteResult::Failed;
    }
    platform::Temporary& temp = temporary_->file;
    // link() never replaces an existing name, unlike rename().
    bool linked = true;
    int rc = ::link(temp.name().c_str(), path.c_str());
    if (rc != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS)) {
        // File systems without hard links (FAT, many FUSE mounts) can often still rename
        // without replacing.
        linked = false;
        rc = ::renameat2(AT_FDCWD, temp.name().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    }
    if (rc != 0) {
        if (errno == EEXIST) {
            return WriteResult::Exists;
        }
        failed();
        return WriteResult::Failed;
    }
    detail::reachWriteStep(WriteStep::Published, path);
    // The name may not survive a crash if the folder cannot be flushed: the
    // write then counts as failed so the caller keeps its source, and nothing
    // is left behind.
    const bool released = temp.release(linked) || failed();
    temporary_.reset();
    if (!released || (flushFolderNow && !flushFolder(folderOf(path)))) {
        const int error = lastError;
        ::unlink(path.c_str());
        lastError = error;
        return WriteResult::Failed;
    }
    detail::reachWriteStep(WriteStep::Done, path);
    return WriteResult::Written;
}

bool flushFolder(const std::string& folder) {
    return syncFolder(folder);
}

bool replaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    // The replacement keeps the permissions of the file it replaces.
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : (0666 & ~currentUmask());
    Temporary temp;
    if (!temp.create(path)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryCreated, path);
    if (!temp.fill(content, mode, std::nullopt)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryWritten, path);
    if (::rename(temp.name().c_str(), path.c_str()) != 0) {
        return false;
    }
    detail::reachWriteStep(WriteStep::Published, path);
    // The old file is gone by now; a failure here still reports the write as
    // not made safely.
    if (!temp.release(false) || !syncFolder(folderOf(path))) {
        return false;
    }
    detail::reachWriteStep(WriteStep::Done, path);
    return true;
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

bool discardFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

void removeStaleTemporaries(const std::string& folder) {
    Dir dir(folder);
    if (!dir.isOpen()) {
        return;
    }
    std::vector<std::string> names;
    while (const char* entry = dir.next()) {
        if (isTemporaryName(entry)) {
            names.emplace_back(entry);
        }
    }
    for (const std::string& name : names) {
        // Not through links, and without waiting on a FIFO.
        Fd fd(::openat(dir.fd(), name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held;
        struct stat named;
        // A file still locked is being written by a live writer, another
        // instance of the program perhaps (another user, another machine on a
        // shared folder). Only a file that this lock holds under that name is
        // removed.
        if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            held.st_uid != ::geteuid() || lockExclusive(fd.get()) != Lock::Taken ||
            ::fstatat(dir.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
            continue;
        }
        ::unlinkat(dir.fd(), name.c_str(), 0);
    }
}

} // namespace vantrel::platform
