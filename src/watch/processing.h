// SPDX-License-Identifier: MIT
#pragma once

#include "platform/file_system.h"
#include "settings/settings.h"
#include "watch/watch_host.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::watch {

inline constexpr char kConvertingTip[] = "Converting Screenshots";
inline constexpr char kMovingTip[] = "Moving Screenshots";
inline constexpr char kIdleTip[] = "Vantrel";

inline constexpr char kConvertFailureText[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough "
    "Disk Space or that file isn't in use!";
inline constexpr char kMoveFailureText[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for "
    "diskspace and see if file isn't in use!";

// The text shown when a run of `action` fails.
const char* runFailureText(settings::ProcessingAction action);

// The entry name cut before its last "." with ".jpg" appended; a name without
// "." gets ".jpg" appended whole.
std::string jpegName(std::string_view entryName);

// What the encoders of a run may hold at once in screenshot files and decoded
// pictures: five 7680 x 4320 screenshots, or about eighty full-HD ones.
inline constexpr std::size_t kDefaultMemoryBudget = std::size_t{1} << 30;

// How a run spreads its work. The program runs with the defaults; benchmarks
// and tests choose.
struct RunOptions {
    // Threads that read, decode and encode the screenshots while the calling
    // thread writes the targets in order; 0 gives one per processor core.
    // Move reads with one: it never decodes.
    unsigned encoders = 0;
    // What those threads may hold together in bytes, as above. The file the
    // run writes next is never held back by it, so a picture larger than the
    // whole budget is still handled, alone.
    std::size_t memoryBudget = kDefaultMemoryBudget;
    // Threads that write each target's content to disk ahead of the calling
    // thread, which only names the files then. Without them (for comparison
    // in the benchmark) the calling thread writes each file itself and waits
    // for the disk.
    bool flushingThreads = true;
};

// Why a run left a source where it is, going on with the next one.
enum class KeptBecause {
    // It could not be read or decoded: damaged, cut short, not a picture,
    // beyond the size limits, not a regular file, or refused by the system.
    Unreadable,
    // Another program changed it while the run handled it.
    Changed,
    // Its target was removed or replaced before the source could go.
    TargetGone,
};

// A source the run left where it is.
struct KeptSource {
    std::string path;
    KeptBecause because = KeptBecause::Unreadable;
    // Why, in the system's words (platform::lastFileError()), or 0 ...
    int systemError = 0;
    // ... or in the reader's.
    std::string detail;
    // The file as it was then; nothing when it could not be looked at.
    std::optional<platform::FileStamp> stamp;
};

// Where a run stopped: a failure on the target's side, which the files after
// it would meet too (the folder gone or unwritable, the disk full).
struct RunFailure {
    // The file or folder concerned.
    std::string path;
    int systemError = 0;
    std::string detail;
};

// What a run did.
struct RunReport {
    // Sources whose targets are in place: each deleted, or left only where the
    // system refused to delete it (a read-only file).
    std::size_t handled = 0;
    // Their sizes, and those of their targets.
    std::uint64_t sourceBytes = 0;
    std::uint64_t targetBytes = 0;
    std::vector<KeptSource> kept;
    std::optional<RunFailure> failure;
    // Where the targets went: the copy-to folder, or for Convert the first
    // screenshots folder that had any.
    std::string targetFolder;

    bool completed() const { return !failure.has_value(); }
};

// One run of `action` over the game's screenshots folders, each file in the
// order the folder lists it. A source that cannot be read or decoded is kept
// as it is and the run goes on; a failure on the target's side stops it
// there, with the tray already back to idle. Every call on `host` is made on
// the calling thread.
RunReport ProcessScreenshots(settings::ProcessingAction action, WatchHost& host,
                             const RunOptions& options = {});

// Moments of a run at each source, given with the source's path.
enum class RunStep {
    // Its target is in place, written or found there already, on the writing
    // thread, just before the source is checked for deletion. A target found
    // there costs no write, so the platform's write steps do not mark this.
    TargetPlaced,
    // On the thread that deletes sources, just before it looks at the target
    // and the source once more and deletes the source.
    SourceRemoving,
};
using RunStepHook = void (*)(RunStep step, const std::string& source);

// For tests only: called at every run step from then on (null: none).
void setRunStepHook(RunStepHook hook);

} // namespace vantrel::watch
