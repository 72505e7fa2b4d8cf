// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where this user keeps program settings, and whether a file can be written in
// a given place, as raw facts: which file the program uses is decided by the
// caller.
namespace vantrel::platform {

// This user's home folder, without a separator at its end: on Linux $HOME
// when it is an absolute path, else what the password database says; on
// Windows the profile folder. Empty when the system names none.
std::string userHomeFolder();

// This user's folder for program settings, without a separator at its end: on
// Linux $XDG_CONFIG_HOME when it is an absolute path (unset, empty or relative
// it is ignored), else the home folder's ".config"; on Windows the roaming
// application-data folder. Empty when the system names none.
std::string userConfigFolder();

// What a write of the file `path` would meet.
struct WritePlace {
    // The file a write lands on: `path` with its symbolic links followed, also
    // a last one that points at nothing yet. Empty when the links go round in
    // a loop or nest too deep.
    std::string target;
    // Something is at `target`.
    bool exists = false;
    // It is a regular file.
    bool regularFile = false;
    // It is a file this user may not write, or whose owner may not write it
    // (the read-only state, which holds for every user, the administrator
    // included).
    bool readOnly = false;
    // This user may create and rename files in the folder that holds `target`.
    bool folderWritable = false;
};
WritePlace inspectWritePlace(const std::string& path);

// Creates `folder` and its missing parents; those made here are private to
// this user. True when `folder` is a folder afterwards.
bool createFolders(const std::string& folder);

} // namespace vantrel::platform
