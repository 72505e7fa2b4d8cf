#pragma once

#include <cstdint>
#include <initializer_list>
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

// The whole content of a regular file. False for a directory or on any error.
bool readFile(const std::string& path, std::vector<std::uint8_t>& content);

enum class WriteResult { Written, Exists, Failed };

// Creates `path` with `content`, durably: written under a temporary name in the
// same folder, flushed to disk, published without replacing anything, and the
// folder flushed. Exists when a file of that name is already there (it is left
// untouched). On failure no file remains under any name.
WriteResult writeNewFile(const std::string& path, std::span<const std::uint8_t> content);

// Replaces `path` with `content` atomically and durably (temporary file, flush,
// rename over the old one, flush the folder). On failure the old file, if any,
// is untouched and no temporary file remains; only when the final flush of the
// folder fails is the new content already in place, and false still returned.
bool replaceFile(const std::string& path, std::span<const std::uint8_t> content);

// True when both paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

// Deletes a file. A file its owner may not write is read-only and is not
// deleted, as the platform's delete refuses it. False when nothing was deleted.
bool deleteFile(const std::string& path);

} // namespace vantrel::platform
