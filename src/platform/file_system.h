// SPDX-License-Identifier: MIT
#pragma once

#include "platform/paths.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The file operations the program needs, as raw facts: decisions about what to
// do with them live in the callers.
namespace vantrel::platform {

// `folder` + `tail`, plain concatenation, where each component of `tail`
// ("/system/ut2004.exe") is replaced by the directory entry that matches it
// without regard to letter case (an exact match wins). A component that cannot
// be found stays as written.
std::string resolveBelow(const std::string& folder, std::string_view tail);

// True only for an existing entry that is not a directory.
bool fileExists(const std::string& path);
// True only for an existing directory; the empty text is never one.
bool directoryExists(const std::string& path);

// Names of the entries of `directory` that end in one of `suffixes` (".bmp",
// ".png") without regard to letter case: files, directories and dot-files
// alike, in one list in the order the directory gives them. False when the
// directory cannot be read.
bool listMatching(const std::string& directory, std::initializer_list<std::string_view> suffixes,
                  std::vector<std::string>& names);

// Why the last of these operations that failed on this thread failed:
// readFile, ReadableFile, PreparedFile and flushFolder. The system's own error
// code (errno, or GetLastError() on Windows), or one of the two below.
int lastFileError();
// The path names something other than a regular file: a folder, a FIFO, a
// device.
inline constexpr int kNotARegularFile = -1;
// The file ends before the bytes asked for.
inline constexpr int kFileEndedEarly = -2;

// Nanoseconds since 1970-01-01 00:00 UTC.
using FileTime = std::int64_t;

// One version of a file: when a field other than `readOnly` differs between two
// stamps of one path, the file was written, replaced or touched in between.
struct FileStamp {
    std::uint64_t size = 0;
    // The last-write time.
    FileTime modified = 0;
    // The status-change time where the platform keeps one (0 otherwise): it
    // moves with every write, even one that sets the last-write time back.
    FileTime changed = 0;
    // The file's identity: its volume and its number there.
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    // The owner may not write it (the read-only attribute).
    bool readOnly = false;

    bool sameVersion(const FileStamp& other) const {
        return size == other.size && modified == other.modified && changed == other.changed &&
               volume == other.volume && index == other.index;
    }
};

// The whole content of a regular file. False for a directory or on any error.
bool readFile(const std::string& path, std::vector<std::uint8_t>& content);
// The same, with the stamp of the file as it was opened, before any of it was
// read.
bool readFile(const std::string& path, std::vector<std::uint8_t>& content, FileStamp& stamp);

// A regular file open for reading in pieces, for as long as the object
// lives. Others may read it meanwhile, as with readFile.
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Opens `path`, with the stamp of the file as it was opened. False for a
    // directory or on any error.
    bool open(const std::string& path, FileStamp& stamp);

    // Exactly `out.size()` bytes from `offset`; false when the file ends
    // before them or cannot be read.
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out);

private:
    // The platform's handle of the open file: a descriptor, or a HANDLE.
    std::intptr_t native_ = -1;
};

// The stamp of the file `path` names now (links followed). False when there is
// none or it cannot be read.
bool fileStamp(const std::string& path, FileStamp& stamp);

enum class WriteResult { Written, Exists, Failed };

// What a new file takes over from the file it is made from.
struct CopiedAttributes {
    // Its last-write time; without it the file gets the time of writing.
    std::optional<FileTime> modified;
    // Made read-only (no write permission for anyone), as a copy of a
    // read-only file is.
    bool readOnly = false;
};

// The two halves of writeNewFile below, for a caller that writes and flushes files
// on several threads and names them on one: a file's content on disk under a
// temporary name, waiting to be published in its folder. Whatever was not
// published is removed with the object.
class PreparedFile {
public:
    PreparedFile();
    ~PreparedFile();
    PreparedFile(PreparedFile&&) noexcept;
    PreparedFile& operator=(PreparedFile&&) noexcept;

    // Prepares the file that is to become `path` (or another name in its
    // folder): its temporary file written with `content`, given `copied` and
    // flushed. Whatever the object held before is removed first.
    bool prepare(const std::string& path, std::span<const std::uint8_t> content,
                 const CopiedAttributes& copied = {});

    // Gives the prepared file the name `path`, which must be in the folder it
    // was prepared for, without replacing anything. Exists leaves it prepared,
    // to be published under another name. With `flushFolderNow` false the new
    // name is on disk only once the caller has flushed the folder.
    WriteResult publish(const std::string& path, bool flushFolderNow = true);

private:
    struct Temporary;
    std::unique_ptr<Temporary> temporary_;
};

// Makes the names published in `folder` durable. False when the folder could
// not be flushed.
bool flushFolder(const std::string& folder);

// Creates `path` with `content`, durably: written under a temporary name in the
// same folder, given `copied`, flushed to disk, published without replacing
// anything, and the folder flushed. Exists when a file of that name is already
// there (it is left untouched). On failure no file remains under any name.
inline WriteResult writeNewFile(const std::string& path, std::span<const std::uint8_t> content,
                                const CopiedAttributes& copied = {}) {
    PreparedFile file;
    if (!file.prepare(path, content, copied)) {
        return WriteResult::Failed;
    }
    return file.publish(path);
}

// Replaces `path` with `content` atomically and durably (temporary file, flush,
// rename over the old one, flush the folder). On failure the old file, if any,
// is untouched and no temporary file remains; only when closing the new file or
// the final flush of the folder fails is the new content already in place, and
// false still returned.
bool replaceFile(const std::string& path, std::span<const std::uint8_t> content);

// True when both paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

// Deletes a file. A file its owner may not write is read-only and is not
// deleted, as the platform's delete refuses it. False when nothing was deleted.
bool deleteFile(const std::string& path);

// Takes back a file this program has just written, read-only or not.
bool discardFile(const std::string& path);

// Temporary files are named "." + the name of the file they become + this
// marker + six letters or digits, such as ".Shot00036.jpg.vantrel-tmp-f1R7Kj",
// so that what an interrupted write leaves behind is recognisably ours.
inline constexpr std::string_view kTemporaryMarker = ".vantrel-tmp-";

// True for a name of that pattern.
inline bool isTemporaryName(std::string_view name) {
    constexpr std::size_t kRandom = 6;
    const std::size_t tail = kTemporaryMarker.size() + kRandom;
    if (name.size() < 2 + tail || name.front() != '.' ||
        name.substr(name.size() - tail, kTemporaryMarker.size()) != kTemporaryMarker) {
        return false;
    }
    for (const char c : name.substr(name.size() - kRandom)) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) {
            return false;
        }
    }
    return true;
}

// Removes the temporary files that interrupted writes left in `folder`: only
// regular files of this user named by the pattern above, and never one that a
// live writer still holds (a writer keeps its temporary file locked until the
// file is published). Whatever cannot be removed stays.
void removeStaleTemporaries(const std::string& folder);

// Moments inside writeNewFile and replaceFile, in this order, given with the
// path being written. Tests hook them to stop or end the program, or to change
// a file, at exactly that point.
enum class WriteStep {
    TemporaryCreated, // the temporary file exists, empty and locked
    TemporaryWritten, // its content and attributes are on disk
    Published,        // the file's own name holds it
    Done,             // the temporary name is gone and the folder flushed, when asked
};
using WriteStepHook = void (*)(WriteStep step, const std::string& path);

namespace detail {
inline std::atomic<WriteStepHook> writeStepHook{nullptr};

inline void reachWriteStep(WriteStep step, const std::string& path) {
    if (const WriteStepHook hook = writeStepHook.load()) {
        hook(step, path);
    }
}
} // namespace detail

// For tests only: called at every write step from then on (null: none).
inline void setWriteStepHook(WriteStepHook hook) {
    detail::writeStepHook.store(hook);
}

} // namespace vantrel::platform
