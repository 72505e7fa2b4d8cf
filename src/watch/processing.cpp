#include "watch/processing.h"

#include "image/jpeg_writer.h"
#include "image/picture.h"
#include "image/screenshot_reader.h"
#include "platform/file_system.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::watch {

using settings::ProcessingAction;

namespace {

constexpr char kScreenshotsBelow[] = "/screenshots";
// The game saves BMP files; its current patch saves PNG files instead.
constexpr char kBmpSuffix[] = ".bmp";
constexpr char kPngSuffix[] = ".png";
// Far more than any folder holds; only stops a file system that claims every
// name exists from keeping the run going forever.
constexpr int kLastNameNumber = 9999;

std::string screenshotsFolder(const WatchHost& host) {
    return platform::resolveBelow(host.utFolder(), kScreenshotsBelow);
}

// "<stem> (n)<ext>" for the file name at the end of `path`.
std::string numberedName(const std::string& path, int number) {
    const std::size_t nameStart = path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        dot = path.size();
    }
    return path.substr(0, dot) + " (" + std::to_string(number) + ")" + path.substr(dot);
}

// Writes `content` under `target`, or under the first free numbered name when
// a different file already has that name, and only then deletes the source. A
// file that already holds exactly `content` counts as written.
bool publish(const std::string& source, const std::string& target,
             const std::vector<std::uint8_t>& content, std::vector<std::uint8_t>& existing) {
    for (int number = 1; number <= kLastNameNumber; ++number) {
        const std::string path = number == 1 ? target : numberedName(target, number);
        const platform::WriteResult result = platform::writeNewFile(path, content);
        if (result == platform::WriteResult::Failed) {
            return false;
        }
        if (result == platform::WriteResult::Exists) {
            // Deleting the source would then delete the only copy.
            if (platform::sameFile(source, path)) {
                return false;
            }
            if (!platform::readFile(path, existing) || existing != content) {
                continue;
            }
        }
        platform::deleteFile(source);
        return true;
    }
    return false;
}

// Writes a run's targets in order on a thread of its own, so that the wait for
// the disk overlaps the encoding of the next files. A target that fails stops
// it: the targets queued after it are dropped and their sources stay.
class TargetWriter {
public:
    struct Job {
        std::string source;
        std::string target;
        const std::vector<std::uint8_t>* content;
    };

    TargetWriter() : thread_([this] { work(); }) {}

    // Writes what is still queued, unless a target has failed.
    ~TargetWriter() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    TargetWriter(const TargetWriter&) = delete;
    TargetWriter& operator=(const TargetWriter&) = delete;

    // Waits until at most `pending` targets are still to be written. False
    // once a target has failed; rethrows what writing it threw.
    bool waitUntilPending(std::size_t pending) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || queue_.size() + (busy_ ? 1 : 0) <= pending; });
        if (error_) {
            std::rethrow_exception(std::exchange(error_, nullptr));
        }
        return !failed_;
    }

    void submit(Job job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        changed_.notify_all();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            const Job job = std::move(queue_.front());
            queue_.pop_front();
            if (failed_) {
                continue;
            }
            busy_ = true;
            lock.unlock();
            bool written = false;
            std::exception_ptr error;
            try {
                written = publish(job.source, job.target, *job.content, existing_);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            busy_ = false;
            if (!written) {
                failed_ = true;
                error_ = error;
                queue_.clear();
            }
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool failed_ = false;
    bool closing_ = false;
    std::exception_ptr error_;
    std::vector<std::uint8_t> existing_;
    // Last, so that it starts once everything it uses exists.
    std::thread thread_;
};

// One run's state. The files are read and encoded here while the writer puts
// the targets of the files before them on disk; each source is still deleted
// only once its own target is there. The quality is taken once, at the first
// picture.
class Run {
public:
    Run(ProcessingAction action, WatchHost& host) : action_(action), host_(host) {}

    // False when this entry, or a target before it, failed.
    bool handle(const std::string& name) {
        // The content buffer of the target queued kSlots files ago is reused.
        if (!writer_.waitUntilPending(kSlots - 1)) {
            return false;
        }
        std::vector<std::uint8_t>& content = contents_[next_];
        const std::string source = screenshotsFolder(host_) + "/" + name;
        std::string target;
        if (action_ == ProcessingAction::Move) {
            if (!platform::readFile(source, content)) {
                return false;
            }
            target = host_.copyScreenshotsFolder() + "/" + name;
        } else {
            if (!platform::readFile(source, sourceBytes_) ||
                !image::readScreenshot(sourceBytes_, picture_)) {
                return false;
            }
            if (!quality_) {
                quality_ = std::clamp(100 - host_.jpgCompression(), 0, 100);
            }
            if (!image::encodeJpeg(picture_, *quality_, content)) {
                return false;
            }
            const std::string folder = action_ == ProcessingAction::Convert
                                           ? screenshotsFolder(host_)
                                           : host_.copyScreenshotsFolder();
            target = folder + "/" + jpegName(name);
        }
        writer_.submit({source, target, &content});
        next_ = (next_ + 1) % kSlots;
        return true;
    }

    // Waits for the targets still queued; false when one of them failed.
    bool finish() { return writer_.waitUntilPending(0); }

private:
    // How many files the reading and encoding may run ahead of the disk, plus one.
    static constexpr std::size_t kSlots = 4;

    ProcessingAction action_;
    WatchHost& host_;
    std::optional<int> quality_;
    std::vector<std::uint8_t> sourceBytes_;
    image::Picture picture_;
    std::array<std::vector<std::uint8_t>, kSlots> contents_;
    std::size_t next_ = 0;
    // Last, so that it is destroyed first: the queued targets are written
    // before the buffers they refer to go away.
    TargetWriter writer_;
};

} // namespace

const char* runFailureText(ProcessingAction action) {
    return action == ProcessingAction::Move ? kMoveFailureText : kConvertFailureText;
}

std::string jpegName(std::string_view entryName) {
    return std::string(entryName.substr(0, entryName.rfind('.'))) + ".jpg";
}

bool ProcessScreenshots(ProcessingAction action, WatchHost& host) {
    if (action == ProcessingAction::Disabled) {
        return true;
    }
    // The whole list is taken first, so the files a run writes into the
    // folder it searches are never handled again.
    std::vector<std::string> names;
    try {
        if (!platform::listMatching(screenshotsFolder(host), {kBmpSuffix, kPngSuffix}, names) ||
            names.empty()) {
            return true;
        }
    } catch (const std::exception&) {
        // Memory exhausted before anything was touched: the tray is still idle.
        return false;
    }

    host.trayModify(TrayIcon::Converting,
                    action == ProcessingAction::Move ? kMovingTip : kConvertingTip);
    bool completed = true;
    try {
        Run run(action, host);
        for (const std::string& name : names) {
            if (!run.handle(name)) {
                completed = false;
                break;
            }
        }
        // The targets queued before the end, or before a failing entry, are
        // written before the tray goes back to idle.
        completed = run.finish() && completed;
    } catch (const std::exception&) {
        // Memory exhausted, or any other fault below: the run stops as for a
        // failing file.
        completed = false;
    }
    host.trayModify(TrayIcon::Enabled, kIdleTip);
    return completed;
}

} // namespace vantrel::watch
