// SPDX-License-Identifier: MIT
#pragma once

#include "platform/file_system.h"
#include "watch/processing.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The last steps of a run for each source: its target given a name in its
// folder, and the source deleted once that name is on disk.
namespace vantrel::watch {

// What a run hands to the disk for one source: its target, already on disk
// under a temporary name, to be given its own.
struct Job {
    std::string source;
    // The source as it was read.
    platform::FileStamp read;
    std::string target;
    const std::vector<std::uint8_t>* content;
    platform::PreparedFile* prepared;
};

// A source handed over for deletion, with the target it was made into.
struct Removal {
    std::string source;
    // The source as it was read.
    platform::FileStamp read;
    std::string target;
    // The target's file as it was placed.
    platform::FileStamp placed;
    std::uint64_t targetBytes = 0;
};

// What the deleting thread did not do.
struct RemovalOutcome {
    // The sources it kept, and so did not handle, with what their targets took.
    std::vector<KeptSource> kept;
    std::size_t notHandled = 0;
    std::uint64_t sourceBytes = 0;
    std::uint64_t targetBytes = 0;
    // A folder of targets it could not flush: the run failed there.
    std::optional<RunFailure> failure;
};

// Deletes sources on a thread of its own: freeing a file's blocks can keep
// the disk busier than writing a JPEG file, and the run goes on meanwhile.
// Before it deletes any, it flushes the folders that hold their targets, once
// for all the sources waiting then, so that every target's name is on disk
// first. Each source goes only while its target is still the file the run
// placed (a target deleted by hand meanwhile would otherwise leave no copy at
// all), and only while the source is still the file that was read: one that
// changed since the writer looked stays where it is, beside the complete
// target made of what was read, and the next run handles it again.
class SourceRemover {
public:
    SourceRemover();
    // Handles what is still queued.
    ~SourceRemover();
    SourceRemover(const SourceRemover&) = delete;
    SourceRemover& operator=(const SourceRemover&) = delete;

    void remove(Removal removal);

    // Returns once every source handed over is handled, with what was not
    // done. Once a folder of targets could not be flushed, the sources
    // waiting then and later are all kept.
    RemovalOutcome finish();

private:
    void work();
    void flushFolders(const std::vector<Removal>& batch);
    void removeOne(const Removal& removal);
    void keep(const Removal& removal, KeptBecause because);
    void notHandled(const Removal& removal);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Removal> queue_;
    bool closing_ = false;
    // Only the remover's thread uses it until finish() has joined it.
    RemovalOutcome outcome_;
    // Last, so that it starts once everything it uses exists.
    std::thread thread_;
};

// What became of one source once its target was placed.
enum class Placed {
    // Handed over for deletion.
    Handed,
    // Gone already: its target is the only copy.
    SourceGone,
    // Changed since it was read: it stays, and the target written from it is
    // taken back.
    SourceChanged,
    // Its target could not be placed: the run stops.
    Failed,
};

// Publishes the job's content under its target, or under the first free
// numbered name when a different file already has that name; a file that
// already holds exactly that content counts as placed. Then hands the source
// over for deletion, while it is still the file that was read. `existing` is
// the caller's buffer for a file it compares; `failure` says why when the
// target cannot be placed.
Placed publish(const Job& job, std::vector<std::uint8_t>& existing, SourceRemover& remover,
               RunFailure& failure);

// Calls the hook of setRunStepHook, if any.
void reachRunStep(RunStep step, const std::string& source);

} // namespace vantrel::watch
