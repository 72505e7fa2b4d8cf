// SPDX-License-Identifier: MIT
#include "watch/target_files.h"

#include "platform/paths.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace vantrel::watch {

namespace {

// Far more than any folder holds; only stops a file system that claims every
// name exists from keeping the run going forever.
constexpr int kLastNameNumber = 9999;

std::atomic<RunStepHook> runStepHook{nullptr};

// "<stem> (n)<ext>" for the file name at the end of `path`.
std::string numberedName(const std::string& path, int number) {
    const std::size_t nameStart = platform::folderPrefixOf(path).size();
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        dot = path.size();
    }
    return path.substr(0, dot) + " (" + std::to_string(number) + ")" + path.substr(dot);
}

// Where a target ended up: written by this run, or found already on disk.
struct Placement {
    std::string path;
    bool written = false;
    // The file there then, so that its source goes only while that file is
    // still there.
    platform::FileStamp stamp;
};

RunFailure failureAt(std::string path, int systemError = platform::lastFileError()) {
    return {std::move(path), systemError, {}};
}

// True when the file `taken`, a name already in use, holds exactly `content`.
// Only a file of the same size is read.
bool holdsContent(const std::string& taken, const platform::FileStamp& stamp,
                  const std::vector<std::uint8_t>& content, std::vector<std::uint8_t>& existing) {
    return stamp.size == content.size() && platform::readFile(taken, existing) &&
           existing == content;
}

// Publishes the job's content under its target, or under the first free
// numbered name when a different file already has that name. A file that
// already holds exactly that content counts as placed, and the content is not
// published again. A name in use costs a look at the file's size, so a long
// row of numbered names from earlier runs is passed quickly. The folder is
// flushed later, before any source goes. Nothing, with the reason in
// `failure`, when the target cannot be placed.
std::optional<Placement> placeTarget(const Job& job, std::vector<std::uint8_t>& existing,
                                     RunFailure& failure) {
    for (int number = 1; number <= kLastNameNumber; ++number) {
        std::string path = number == 1 ? job.target : numberedName(job.target, number);
        platform::FileStamp taken;
        if (!platform::fileStamp(path, taken)) {
            const platform::WriteResult result = job.prepared->publish(path, false);
            if (result == platform::WriteResult::Failed) {
                failure = failureAt(path);
                return std::nullopt;
            }
            if (result == platform::WriteResult::Written) {
                platform::FileStamp written;
                if (!platform::fileStamp(path, written)) {
                    failure = failureAt(path, 0);
                    failure.detail = "the file just written cannot be found";
                    return std::nullopt;
                }
                return Placement{std::move(path), true, written};
            }
            // The name was taken meanwhile, or is a link to nothing.
            if (!platform::fileStamp(path, taken)) {
                continue;
            }
        }
        // Deleting the source would then delete the only copy.
        if (platform::sameFile(job.source, path)) {
            failure = failureAt(path, 0);
            failure.detail = "it is the screenshot itself";
            return std::nullopt;
        }
        if (holdsContent(path, taken, *job.content, existing)) {
            return Placement{std::move(path), false, taken};
        }
    }
    failure = failureAt(job.target, 0);
    failure.detail = "every numbered name is taken";
    return std::nullopt;
}

// Hands the source over for deletion once its target is in place, but only
// while it is still the file that was read: another program may be writing it
// yet, and what it wrote since would be lost. Then the target this run wrote
// from it is taken back (never a file that was there before) and the source
// stays. A source that is gone already leaves its target as the only copy.
Placed handOver(const Job& job, const Placement& placement, SourceRemover& remover) {
    platform::FileStamp now;
    if (!platform::fileStamp(job.source, now)) {
        if (!platform::fileExists(job.source)) {
            return Placed::SourceGone;
        }
    } else if (now.sameVersion(job.read)) {
        remover.remove(
            {job.source, job.read, placement.path, placement.stamp, job.content->size()});
        return Placed::Handed;
    }
    if (placement.written) {
        platform::discardFile(placement.path);
    }
    return Placed::SourceChanged;
}

} // namespace

void setRunStepHook(RunStepHook hook) {
    runStepHook.store(hook);
}

void reachRunStep(RunStep step, const std::string& source) {
    if (const RunStepHook hook = runStepHook.load()) {
        hook(step, source);
    }
}

SourceRemover::SourceRemover() : thread_([this] { work(); }) {}

SourceRemover::~SourceRemover() {
    finish();
}

void SourceRemover::remove(Removal removal) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(removal));
    }
    changed_.notify_one();
}

RemovalOutcome SourceRemover::finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    return std::move(outcome_);
}

void SourceRemover::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        std::vector<Removal> batch;
        batch.swap(queue_);
        lock.unlock();
        flushFolders(batch);
        for (const Removal& removal : batch) {
            if (outcome_.failure) {
                notHandled(removal);
            } else {
                removeOne(removal);
            }
        }
        lock.lock();
    }
}

void SourceRemover::flushFolders(const std::vector<Removal>& batch) {
    std::vector<std::string> folders;
    for (const Removal& removal : batch) {
        std::string folder = platform::folderOf(removal.target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    for (const std::string& folder : folders) {
        if (!outcome_.failure && !platform::flushFolder(folder)) {
            outcome_.failure = failureAt(folder);
        }
    }
}

void SourceRemover::removeOne(const Removal& removal) {
    reachRunStep(RunStep::SourceRemoving, removal.source);
    platform::FileStamp target;
    if (!platform::fileStamp(removal.target, target) || !target.sameVersion(removal.placed)) {
        keep(removal, KeptBecause::TargetGone);
        return;
    }
    platform::FileStamp now;
    if (platform::fileStamp(removal.source, now) && !now.sameVersion(removal.read)) {
        keep(removal, KeptBecause::Changed);
        return;
    }
    platform::deleteFile(removal.source);
}

void SourceRemover::keep(const Removal& removal, KeptBecause because) {
    KeptSource kept{removal.source, because, 0, {}, std::nullopt};
    platform::FileStamp now;
    if (platform::fileStamp(removal.source, now)) {
        kept.stamp = now;
    }
    outcome_.kept.push_back(std::move(kept));
    notHandled(removal);
}

void SourceRemover::notHandled(const Removal& removal) {
    ++outcome_.notHandled;
    outcome_.sourceBytes += removal.read.size;
    outcome_.targetBytes += removal.targetBytes;
}

Placed publish(const Job& job, std::vector<std::uint8_t>& existing, SourceRemover& remover,
               RunFailure& failure) {
    const std::optional<Placement> placement = placeTarget(job, existing, failure);
    if (!placement) {
        return Placed::Failed;
    }
    reachRunStep(RunStep::TargetPlaced, job.source);
    return handOver(job, *placement, remover);
}

} // namespace vantrel::watch
