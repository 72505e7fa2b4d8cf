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

// What a run hands to the disk for one source.
struct Job {
    std::string source;
    // The source as it was read.
    platform::FileStamp read;
    std::string target;
    const std::vector<std::uint8_t>* content;
    platform::CopiedAttributes copied;
};

// Where a target ended up: written by this run, or found already on disk.
struct Placement {
    std::string path;
    bool written = false;
};

// Writes the job's content under its target, or under the first free numbered
// name when a different file already has that name. A file that already holds
// exactly that content counts as placed, and is not written again.
std::optional<Placement> placeTarget(const Job& job, std::vector<std::uint8_t>& existing) {
    for (int number = 1; number <= kLastNameNumber; ++number) {
        std::string path = number == 1 ? job.target : numberedName(job.target, number);
        const platform::WriteResult result = platform::writeNewFile(path, *job.content, job.copied);
        if (result == platform::WriteResult::Failed) {
            return std::nullopt;
        }
        if (result == platform::WriteResult::Written) {
            return Placement{std::move(path), true};
        }
        // Deleting the source would then delete the only copy.
        if (platform::sameFile(job.source, path)) {
            return std::nullopt;
        }
        if (platform::readFile(path, existing) && existing == *job.content) {
            return Placement{std::move(path), false};
        }
    }
    return std::nullopt;
}

// Deletes the source once its target is in place, but only while it is still
// the file that was read: another program may be writing it yet, and what it
// wrote since would be lost. Then the target this run wrote from it is taken
// back (never a file that was there before), the source stays, and the entry
// fails. A source that is gone already leaves its target as the only copy.
bool deleteSourceIfUnchanged(const Job& job, const Placement& placement) {
    platform::FileStamp now;
    if (!platform::fileStamp(job.source, now)) {
        if (!platform::fileExists(job.source)) {
            return true;
        }
    } else if (now.sameVersion(job.read)) {
        platform::deleteFile(job.source);
        return true;
    }
    if (placement.written) {
        platform::discardFile(placement.path);
    }
    return false;
}

bool publish(const Job& job, std::vector<std::uint8_t>& existing) {
    const std::optional<Placement> placement = placeTarget(job, existing);
    return placement && deleteSourceIfUnchanged(job, *placement);
}

// Writes a run's targets in order on a thread of its own, so that the wait for
// the disk overlaps the encoding of the next files. A target that fails stops
// it: the targets queued after it are dropped and their sources stay.
class TargetWriter {
public:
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
                written = publish(job, existing_);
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
        platform::FileStamp read;
        std::string target;
        if (action_ == ProcessingAction::Move) {
            if (!platform::readFile(source, content, read)) {
                return false;
            }
            target = host_.copyScreenshotsFolder() + "/" + name;
        } else {
            if (!platform::readFile(source, sourceBytes_, read) ||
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
        // A target keeps the time its screenshot was taken; a copy also keeps
        // the read-only state, as the platform's copy does.
        const platform::CopiedAttributes copied{read.modified,
                                                action_ == ProcessingAction::Move && read.readOnly};
        writer_.submit({source, read, target, &content, copied});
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

// Removes what an interrupted earlier run left in the folders a run of
// `action` writes to: the one that receives its targets, and the screenshots
// folder, where it deletes the sources.
void removeLeftovers(ProcessingAction action, const WatchHost& host) {
    platform::removeStaleTemporaries(screenshotsFolder(host));
    if (action != ProcessingAction::Convert) {
        platform::removeStaleTemporaries(host.copyScreenshotsFolder());
    }
}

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
        removeLeftovers(action, host);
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
