#pragma once

#include "settings/settings.h"
#include "watch/processing.h"

#include <cstddef>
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

// The warning after a run: the action's own text first, then the file or
// folder at which the run stopped and why, then the sources it left where
// they are, each by name and why (the first few, then how many more).
std::string runWarningText(settings::ProcessingAction action, const RunFailure* failure,
                           const std::vector<KeptSource>& kept);

} // namespace vantrel::watch
