// SPDX-License-Identifier: MIT
#pragma once

#include "image/picture.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "watch/processing.h"
#include "watch/watch_cycle.h"
#include "watch/watch_host.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::watch::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using vantrel::test::readBytes;
using vantrel::test::writeBytes;

inline constexpr settings::ProcessingAction kAllActions[] = {
    settings::ProcessingAction::Convert, settings::ProcessingAction::ConvertMove,
    settings::ProcessingAction::Move};

// 2004-03-16 20:15:42.1234567 UTC, in nanoseconds since 1970: a screenshot's
// capture time, in the 100 ns steps every platform keeps.
inline constexpr std::int64_t kCaptureTime = 1079468142'123456700;

// A game installation as the game leaves it, with the letter case of a real
// one: "System/UT2004.exe" and "ScreenShots/", and a copy-to folder beside it.
struct GameFolder {
    GameFolder();
    vantrel::test::TempDir temp;
    fs::path game;
    fs::path shots;
    fs::path copyTo;
};

// A deterministic picture with gradients and hard-edged blocks, so a swapped
// channel, a flipped row order or a shifted row shows in the decoded result.
image::Picture makePicture(int width, int height, unsigned seed);
// The picture as a bottom-up 24-bit BMP file with padded rows.
Bytes bmpFile(const image::Picture& picture);
// The picture as an 8-bit RGB PNG file, as the game's current patch saves it.
Bytes pngFile(const image::Picture& picture);
// The picture a JPEG stream decodes to; empty when it is not a JPEG stream.
image::Picture decodeJpeg(const Bytes& jpeg);
// The mean absolute difference of two pictures of one size, per channel value.
double meanDifference(const image::Picture& a, const image::Picture& b);

// Whether a path the run gave names the file `expected`: the run spells paths
// its own way (on Windows with "/" and as the user typed the folder).
inline bool names(const std::string& given, const fs::path& expected) {
    return platform::sameFile(given, expected.string());
}

// The names in a folder, sorted; empty when the folder does not exist.
std::vector<std::string> namesIn(const fs::path& folder);

std::string actionName(settings::ProcessingAction action);

// The options window as the tests script it: values set by the test, every
// action recorded in order as text in `calls`.
class ScriptedHost : public WatchHost {
public:
    std::optional<settings::ProcessingAction> action;
    std::string ut;
    std::string copy;
    // The value of each successive read of the compression; the last one repeats.
    std::vector<int> compressions{25};
    // The game window's presence at each successive tick.
    std::deque<bool> windows;
    // The game process's presence at each successive look, after a tick found
    // no window; none when the script has no more.
    std::deque<bool> processes;
    // When set, each warning records the flag as the box comes up.
    const WatchCycle* cycle = nullptr;

    mutable std::vector<std::string> calls;
    // The notes after runs, each as its text and folder, and the log's lines.
    std::vector<std::pair<std::string, std::string>> notes;
    mutable std::vector<std::string> logLines;
    mutable int compressionReads = 0;
    // Set when any call came from another thread than the one that made the
    // host: the options window may only be used from its own.
    mutable std::atomic<bool> calledFromOtherThread{false};

    bool actionChecked(settings::ProcessingAction tested) const override;
    std::string utFolder() const override;
    std::string copyScreenshotsFolder() const override;
    int jpgCompression() const override;
    bool gameWindowExists() override;
    bool gameProcessRuns() override;
    void stopTimer() override;
    void trayModify(TrayIcon icon, const std::string& tip) override;
    void trayDelete() override;
    void showWindow() override;
    void showWarning(const std::string& text) override;
    void showRunNote(const std::string& text, const std::string& folder) override;
    void logEvent(const std::string& event) const override;

private:
    void noteThread() const;

    const std::thread::id owner_ = std::this_thread::get_id();
};

// Runs `action` at every step of a run while it lives, on the thread that
// reaches the step. One at a time.
class ScopedRunStepHook {
public:
    using Action = std::function<void(RunStep step, const std::string& source)>;

    explicit ScopedRunStepHook(Action action) {
        current() = std::move(action);
        setRunStepHook(&call);
    }
    ~ScopedRunStepHook() {
        setRunStepHook(nullptr);
        current() = nullptr;
    }
    ScopedRunStepHook(const ScopedRunStepHook&) = delete;
    ScopedRunStepHook& operator=(const ScopedRunStepHook&) = delete;

private:
    static Action& current() {
        static Action action;
        return action;
    }
    static void call(RunStep step, const std::string& source) { current()(step, source); }
};

// The two tray calls of a run that handled at least one entry.
std::vector<std::string> busyThenIdle(settings::ProcessingAction action);

} // namespace vantrel::watch::test

namespace vantrel::settings {
// Test names and failure messages then show the action, not its bytes.
inline void PrintTo(ProcessingAction action, std::ostream* out) {
    *out << watch::test::actionName(action);
}
} // namespace vantrel::settings
