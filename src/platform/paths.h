// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// How a path splits into its folder and its name, by this platform's
// separators ("/"; on Windows "\" and "/", and for the prefix a drive's ":").
namespace vantrel::platform {

// The folder that holds `path`, in the form it is opened: "." for a bare name,
// a root with its separator ("/", "C:\", "\"), any other folder without one.
std::string folderOf(const std::string& path);

// `path` up to and including its last separator, the part a name is added to
// for a file beside it: empty for a bare name.
std::string folderPrefixOf(const std::string& path);

// The name at the end of `path`: what follows its folder prefix.
inline std::string nameOf(const std::string& path) {
    return path.substr(folderPrefixOf(path).size());
}

} // namespace vantrel::platform
