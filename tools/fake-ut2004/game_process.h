// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// How the stand-in goes on as the game's own process once it has laid out the
// folder: the process that players' tools see.

// Whether the native Linux game can be played here.
bool nativeGameRunsHere();

// The player's home folder, where the native game keeps its files.
std::filesystem::path homeFolder();

// Puts a copy of this program where the native game's executable lies.
bool layOutNativeExecutable(const std::filesystem::path& executable);

// Replaces this process, keeping its id, by `program` run with `argv0` as the
// first part of its command line and `args` after it. Returns only when that
// cannot be done (then this process plays on as it is); where processes are
// not told apart this way (Windows, where the game is this very program), it
// returns at once.
void continueAs(const std::filesystem::path& program, const std::string& argv0,
                const std::vector<std::string>& args);

// This program's own executable.
std::filesystem::path ownExecutable();

// Blocks until `seconds` have passed (0: until the process is interrupted).
void waitWithoutWindow(int seconds);
