// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings.h"
#include "watch/processing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the user is told about a run, in plain words.
namespace vantrel::watch {

// Kept sources named in a warning before the rest are counted.
inline constexpr std::size_t kKeptNamesShown = 5;

// Why something failed: the reader's words, or the system's for its code.
std::string reasonText(int systemError, const std::string& detail);

// Why a source was left where it is.
std::string keptReason(const KeptSource& kept);

// A size for people: "812 bytes", "230 KB", "71.4 MB", "1.2 GB" (1 KB = 1000 bytes).
std::string sizeText(std::uint64_t bytes);

// The note after a run that did something: how many screenshots were
// converted or moved, where to, and the space saved; below it how many were
// left where they are and why. Lines end in "\r\n".
std::string runNoteText(settings::ProcessingAction action, const RunReport& report);

// The log's lines about a run: one for the run, one for each source it left
// where it is, and one for where it stopped.
std::vector<std::string> runLogLines(settings::ProcessingAction action, const RunReport& report);

// The warning after a run: the action's own text first, then the file or
// folder at which the run stopped and why, then the sources it left where
// they are, each by name and why (the first few, then how many more).
std::string runWarningText(settings::ProcessingAction action, const RunFailure* failure,
                           const std::vector<KeptSource>& kept);

} // namespace vantrel::watch
