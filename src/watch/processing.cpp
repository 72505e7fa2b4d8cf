#include "watch/processing.h"

#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "image/picture.h"
#include "image/screenshot_reader.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "watch/folder_rules.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::watch {

using settings::ProcessingAction;

namespace {

// The game saves BMP files; its current patch saves PNG files instead.
constexpr char kBmpSuffix[] = ".bmp";
constexpr char kPngSuffix[] = ".png";
// Far more than any folder holds; only stops a file system that claims every
// name exists from keeping the run going forever.
constexpr int kLastNameNumber = 9999;

// "<stem> (n)<ext>" for the file name at the end of `path`.
std::string numberedName(const std::string& path, int number) {
    const std::size_t nameStart = path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        dot = path.size();
    }
    return path.substr(0, dot) + " (" + std::to_string(number) + ")" + path.substr(dot);
}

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

std::atomic<RunStepHook> runStepHook{nullptr};

void reachRunStep(RunStep step, const std::string& source) {
    if (const RunStepHook hook = runStepHook.load()) {
        hook(step, source);
    }
}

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
    SourceRemover() : thread_([this] { work(); }) {}

    // Handles what is still queued.
    ~SourceRemover() { finish(); }

    SourceRemover(const SourceRemover&) = delete;
    SourceRemover& operator=(const SourceRemover&) = delete;

    void remove(Removal removal) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(removal));
        }
        changed_.notify_one();
    }

    // Returns once every source handed over is handled, with what was not
    // done. Once a folder of targets could not be flushed, the sources
    // waiting then and later are all kept.
    RemovalOutcome finish() {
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

private:
    void work() {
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

    void flushFolders(const std::vector<Removal>& batch) {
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

    void removeOne(const Removal& removal) {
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

    void keep(const Removal& removal, KeptBecause because) {
        KeptSource kept{removal.source, because, 0, {}, std::nullopt};
        platform::FileStamp now;
        if (platform::fileStamp(removal.source, now)) {
            kept.stamp = now;
        }
        outcome_.kept.push_back(std::move(kept));
        notHandled(removal);
    }

    void notHandled(const Removal& removal) {
        ++outcome_.notHandled;
        outcome_.sourceBytes += removal.read.size;
        outcome_.targetBytes += removal.targetBytes;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Removal> queue_;
    bool closing_ = false;
    // Only the remover's thread uses it until finish() has joined it.
    RemovalOutcome outcome_;
    // Last, so that it starts once everything it uses exists.
    std::thread thread_;
};

// What became of one source at the writer.
enum class Placed { Handed, SourceGone, SourceChanged, Failed };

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

Placed publish(const Job& job, std::vector<std::uint8_t>& existing, SourceRemover& remover,
               RunFailure& failure) {
    const std::optional<Placement> placement = placeTarget(job, existing, failure);
    if (!placement) {
        return Placed::Failed;
    }
    reachRunStep(RunStep::TargetPlaced, job.source);
    return handOver(job, *placement, remover);
}

// One file's way from an encoder through a flusher to the writer.
struct Slot {
    // Skipped: the source could not be read or decoded, and the run goes on
    // without it. Failed: the run stops there.
    enum class State { Free, Working, Made, Flushing, Ready, Skipped, Failed };
    State state = State::Free;
    std::size_t index = 0;
    // Why it was skipped or failed, and for a failure the file concerned.
    int systemError = 0;
    std::string detail;
    std::string failedPath;
    // The source as it was read.
    platform::FileStamp read;
    // The target's content. The buffer stays with the slot, for the files
    // that take the slot later.
    std::vector<std::uint8_t> content;
    // The content on disk, once a flusher has written it.
    platform::PreparedFile prepared;
};

// Files being flushed to disk at once. Flushing is mostly waiting for the
// disk, so these threads barely take from the encoders' cores, and the
// writer, which only names the files, waits for the disk far less.
constexpr unsigned kFlushers = 2;

// The first bytes of a file, enough for the header of any BMP file the game
// saves.
constexpr std::size_t kHeadBytes = 4096;

// The rows of a BMP file the game saved, read from the open file a band at a
// time into `buffer`, whose capacity takes a whole band.
class FileRowBands : public image::RowBands {
public:
    FileRowBands(platform::ReadableFile& file, const image::BmpRowPlace& place,
                 std::vector<std::uint8_t>& buffer)
        : file_(file), place_(place), buffer_(buffer) {}

    // Why the last band could not be had; 0 when all could.
    int readError() const { return readError_; }

    bool band(int first, int count, const std::uint8_t** rows) override {
        // Rows stored from the bottom up hold a band's rows last one first.
        const auto stored =
            static_cast<std::uint64_t>(place_.topDown ? first : place_.height - first - count);
        const auto last = static_cast<std::uint64_t>(count - 1);
        // The file's last row may lack the padding of the others.
        const std::uint64_t bytes =
            last * place_.stride + std::uint64_t{3} * static_cast<unsigned>(place_.width);
        buffer_.resize(static_cast<std::size_t>(bytes));
        if (!file_.readAt(place_.offset + stored * place_.stride, buffer_)) {
            readError_ = platform::lastFileError();
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const auto row = static_cast<std::uint64_t>(place_.topDown ? i : count - 1 - i);
            rows[i] = buffer_.data() + row * place_.stride;
        }
        return true;
    }

private:
    platform::ReadableFile& file_;
    const image::BmpRowPlace& place_;
    std::vector<std::uint8_t>& buffer_;
    int readError_ = 0;
};

// An encoder's own buffers, kept from file to file.
struct Workspace {
    std::array<std::uint8_t, kHeadBytes> head{};
    std::vector<std::uint8_t> source;
    image::Picture picture;
    // What they count for in the run's memory budget.
    std::size_t held = 0;

    std::size_t capacity() const { return source.capacity() + picture.rgb.capacity(); }
};

// A screenshot of the run: its name in one of the game's screenshots folders.
struct Source {
    std::string folder;
    std::string name;
};

// One run's state. Encoder threads take the files in list order, read and
// decode them and encode the pictures; flusher threads write each target's
// content to disk under a temporary name; the calling thread names the targets
// strictly in list order, so every name is decided as by a run that handles
// one file after the other, and each source is deleted only once its own
// target is there. A file that cannot be read or decoded is passed over. A
// target that cannot be written stops the run there: what was made of later
// files is dropped, never published. The quality is taken once, on the
// calling thread, when the first picture has been decoded.
class Run {
public:
    Run(ProcessingAction action, WatchHost& host, std::vector<Source> sources,
        const RunOptions& options)
        : action_(action), host_(host), sources_(std::move(sources)),
          copyFolder_(action == ProcessingAction::Convert ? std::string()
                                                          : host.copyScreenshotsFolder()),
          budget_(options.memoryBudget), flushingThreads_(options.flushingThreads) {
        const auto encoders = static_cast<unsigned>(
            std::min<std::size_t>(encoderCount(action, options), sources_.size()));
        // Room for each encoder's file and as many again ahead, so that a file
        // that takes long does not hold the others up, and for the files
        // being flushed.
        slots_.resize(2 * std::size_t{encoders} + 1 + (options.flushingThreads ? kFlushers : 0));
        threads_.reserve(encoders + kFlushers);
        startThreads(encoders, [this] { encode(); });
        if (options.flushingThreads) {
            startThreads(kFlushers, [this] { flush(); });
        }
    }

    // Stops the encoders, which drop what they were making.
    ~Run() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        encoderWake_.notify_all();
        flusherWake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Writes the targets in list order, passing over the sources that could
    // not be read or decoded. Stops at the first target that could not be
    // written; the files before it are done.
    RunReport write() {
        RunReport report;
        for (std::size_t index = 0; index < sources_.size() && !report.failure; ++index) {
            Slot& slot = awaitFile(index);
            if (slot.state == Slot::State::Made && !prepare(slot)) {
                slot.state = Slot::State::Failed;
            }
            Placed placed = Placed::Failed;
            RunFailure failure;
            if (slot.state == Slot::State::Skipped) {
                report.kept.push_back(kept(index, KeptBecause::Unreadable, slot));
            } else if (slot.state == Slot::State::Failed) {
                report.failure = RunFailure{slot.failedPath, slot.systemError, slot.detail};
            } else {
                placed = publish({sourcePath(index), slot.read, targetPath(index), &slot.content,
                                  &slot.prepared},
                                 existing_, remover_, failure);
            }
            if (placed == Placed::Handed || placed == Placed::SourceGone) {
                ++report.handled;
                report.sourceBytes += slot.read.size;
                report.targetBytes += slot.content.size();
            } else if (placed == Placed::SourceChanged) {
                report.kept.push_back(kept(index, KeptBecause::Changed, slot));
            } else if (slot.state != Slot::State::Skipped && !report.failure) {
                report.failure = std::move(failure);
            }
            // What was not published goes.
            slot.prepared = {};
            {
                std::lock_guard lock(mutex_);
                slot.state = Slot::State::Free;
                ++written_;
                if (report.failure) {
                    stopping_ = true;
                }
            }
            encoderWake_.notify_all();
        }
        RemovalOutcome removal = remover_.finish();
        report.handled -= removal.notHandled;
        report.sourceBytes -= removal.sourceBytes;
        report.targetBytes -= removal.targetBytes;
        report.kept.insert(report.kept.end(), std::make_move_iterator(removal.kept.begin()),
                           std::make_move_iterator(removal.kept.end()));
        if (!report.failure) {
            report.failure = std::move(removal.failure);
        }
        return report;
    }

private:
    // Starts up to `count` threads running `body`; at least one.
    template <typename Body> void startThreads(unsigned count, Body body) {
        const std::size_t before = threads_.size();
        for (unsigned i = 0; i < count; ++i) {
            try {
                threads_.emplace_back(body);
            } catch (const std::system_error&) {
                // Fewer threads are only slower.
                if (threads_.size() == before) {
                    throw;
                }
                break;
            }
        }
    }

    static unsigned encoderCount(ProcessingAction action, const RunOptions& options) {
        if (action == ProcessingAction::Move) {
            return 1;
        }
        if (options.encoders > 0) {
            return options.encoders;
        }
        return std::max(1u, std::thread::hardware_concurrency());
    }

    std::string sourcePath(std::size_t index) const {
        return sources_[index].folder + "/" + sources_[index].name;
    }

    std::string targetPath(std::size_t index) const {
        const Source& source = sources_[index];
        return (action_ == ProcessingAction::Convert ? source.folder : copyFolder_) + "/" +
               (action_ == ProcessingAction::Move ? source.name : jpegName(source.name));
    }

    // A source left where it is, as it is now.
    KeptSource kept(std::size_t index, KeptBecause because, const Slot& slot) const {
        KeptSource source{sourcePath(index), because, slot.systemError, slot.detail, std::nullopt};
        if (because == KeptBecause::Changed) {
            source.systemError = 0;
            source.detail.clear();
        }
        platform::FileStamp now;
        if (platform::fileStamp(source.path, now)) {
            source.stamp = now;
        }
        return source;
    }

    // The file `index` once an encoder has finished with it: made (and with
    // flushing threads, written to disk), skipped or failed. Meanwhile reads
    // the quality when the first picture asks for it.
    Slot& awaitFile(std::size_t index) {
        Slot& slot = slots_[index % slots_.size()];
        std::unique_lock lock(mutex_);
        for (;;) {
            if (slot.index == index &&
                (slot.state == Slot::State::Ready || slot.state == Slot::State::Skipped ||
                 slot.state == Slot::State::Failed ||
                 (slot.state == Slot::State::Made && !flushingThreads_))) {
                return slot;
            }
            if (firstPicture_ && !quality_) {
                lock.unlock();
                const int quality = std::clamp(100 - host_.jpgCompression(), 0, 100);
                lock.lock();
                quality_ = quality;
                encoderWake_.notify_all();
                continue;
            }
            writerWake_.wait(lock);
        }
    }

    // The body of each encoder thread.
    void encode() {
        Workspace own;
        for (;;) {
            Slot* slot = nullptr;
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                // A slot is free again once the file that had it is written.
                encoderWake_.wait(
                    lock, [&] { return finished(next_) || next_ < written_ + slots_.size(); });
                if (finished(next_)) {
                    break;
                }
                index = next_++;
                slot = &slots_[index % slots_.size()];
                slot->index = index;
                slot->state = Slot::State::Working;
            }
            Slot::State state = Slot::State::Failed;
            try {
                state = make(index, *slot, own) ? Slot::State::Made : Slot::State::Skipped;
            } catch (...) {
                // Memory exhausted, or any other fault: the run stops there,
                // as the next files would meet it too.
                slot->systemError = 0;
                slot->detail = "not enough memory";
                slot->failedPath = sourcePath(index);
            }
            settleFile(*slot, state);
        }
        const std::size_t held = own.held;
        own = {};
        {
            std::lock_guard lock(mutex_);
            used_ -= held;
        }
        encoderWake_.notify_all();
    }

    // The body of each flusher thread: takes the first file made and writes
    // its target's content to disk.
    void flush() {
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                flusherWake_.wait(lock,
                                  [&] { return stopping_ || (slot = firstMade()) != nullptr; });
                if (stopping_) {
                    return;
                }
                slot->state = Slot::State::Flushing;
            }
            settleFile(*slot, prepare(*slot) ? Slot::State::Ready : Slot::State::Failed);
        }
    }

    // Writes the slot's content to disk under a temporary name beside its
    // target. False, with the reason in the slot, when that fails.
    bool prepare(Slot& slot) {
        // A target keeps the time its screenshot was taken; a copy also keeps
        // the read-only state, as the platform's copy does.
        const platform::CopiedAttributes copied{
            slot.read.modified, action_ == ProcessingAction::Move && slot.read.readOnly};
        slot.failedPath = targetPath(slot.index);
        slot.detail.clear();
        try {
            if (slot.prepared.prepare(slot.failedPath, slot.content, copied)) {
                return true;
            }
            slot.systemError = platform::lastFileError();
        } catch (...) {
            slot.systemError = 0;
            slot.detail = "not enough memory";
        }
        return false;
    }

    // The made file of the lowest index that the run still needs.
    Slot* firstMade() {
        Slot* first = nullptr;
        for (Slot& slot : slots_) {
            if (slot.state == Slot::State::Made && !finished(slot.index) &&
                (first == nullptr || slot.index < first->index)) {
                first = &slot;
            }
        }
        return first;
    }

    // Passes the file on to its next stage, and wakes only the threads that
    // take it from there; a failed file ends the run there.
    void settleFile(Slot& slot, Slot::State state) {
        {
            std::lock_guard lock(mutex_);
            slot.state = state;
            if (state == Slot::State::Failed) {
                failedAt_ = std::min(failedAt_, slot.index);
            }
        }
        if (state == Slot::State::Made && flushingThreads_) {
            flusherWake_.notify_one();
            return;
        }
        writerWake_.notify_one();
        if (state == Slot::State::Failed) {
            encoderWake_.notify_all();
        }
    }

    // True when the run no longer needs the file `index` made: it has ended,
    // the list is done, or an earlier file failed.
    bool finished(std::size_t index) const {
        return stopping_ || index >= sources_.size() || index > failedAt_;
    }

    // The source could not be read: the system says why.
    static bool unreadable(Slot& slot) {
        slot.systemError = platform::lastFileError();
        return false;
    }

    // Reads the file `index` and, unless the run moves files, decodes and
    // encodes it: the target's content goes into the slot. False, with the
    // reason in the slot, when the source cannot be read or decoded (or the
    // run no longer needs it).
    bool make(std::size_t index, Slot& slot, Workspace& own) {
        slot.systemError = 0;
        slot.detail.clear();
        const std::string source = sourcePath(index);
        if (action_ == ProcessingAction::Move) {
            return platform::readFile(source, slot.content, slot.read) || unreadable(slot);
        }
        // The game's own BMP files are read a band of rows at a time, just
        // before the encoder takes them: their pixels pass through the cache
        // once, and no buffer the size of the file is needed.
        platform::ReadableFile file;
        if (!file.open(source, slot.read)) {
            return unreadable(slot);
        }
        const auto head = std::span(own.head).first(
            static_cast<std::size_t>(std::min<std::uint64_t>(slot.read.size, own.head.size())));
        image::BmpRowPlace place;
        if (file.readAt(0, head) && image::bmpRowPlace(head, slot.read.size, place)) {
            return encodeBands(index, file, place, slot, own);
        }
        // Room for the file as it is now, before it is read.
        if (!makeRoom(own.source, slot.read.size + 1, index, own)) {
            return false;
        }
        if (!platform::readFile(source, own.source, slot.read)) {
            return unreadable(slot);
        }
        settle(own);
        // A BMP file of the game's kind whose header runs past the first
        // bytes read above is encoded straight from the file's content.
        image::PixelRows rows;
        if (image::screenshotRows(own.source, rows)) {
            const std::optional<int> quality = awaitQuality(index);
            return quality && image::encodeJpeg(rows, *quality, slot.content, &slot.detail);
        }
        if (!makeRoom(own.picture.rgb, image::decodedSize(own.source), index, own) ||
            !image::readScreenshot(own.source, own.picture, &slot.detail)) {
            return false;
        }
        settle(own);
        const std::optional<int> quality = awaitQuality(index);
        return quality && image::encodeJpeg(own.picture, *quality, slot.content, &slot.detail);
    }

    // Encodes the rows `place` gives of the open file, read a band at a time
    // into the encoder's source buffer.
    bool encodeBands(std::size_t index, platform::ReadableFile& file,
                     const image::BmpRowPlace& place, Slot& slot, Workspace& own) {
        const std::uint64_t rowBytes = std::uint64_t{3} * static_cast<unsigned>(place.width);
        if (!makeRoom(own.source, (image::kRowsPerBand - 1) * place.stride + rowBytes, index,
                      own)) {
            return false;
        }
        const std::optional<int> quality = awaitQuality(index);
        if (!quality) {
            return false;
        }
        FileRowBands bands(file, place, own.source);
        if (image::encodeJpeg(place.width, place.height, true, bands, *quality, slot.content,
                              &slot.detail)) {
            return true;
        }
        if (bands.readError() != 0) {
            slot.systemError = bands.readError();
            slot.detail.clear();
        }
        return false;
    }

    // Lets `buffer`, one of the encoder's own, take `bytes` without growing.
    // A buffer too small is given back first, and the room taken from the
    // budget; while other encoders hold it, this one waits, unless its file
    // is the one the writer waits for. False when the run no longer needs the
    // file.
    bool makeRoom(std::vector<std::uint8_t>& buffer, std::uint64_t bytes, std::size_t index,
                  Workspace& own) {
        if (buffer.capacity() >= bytes) {
            return true;
        }
        std::vector<std::uint8_t>().swap(buffer);
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes, std::numeric_limits<std::size_t>::max()));
        {
            std::unique_lock lock(mutex_);
            used_ = used_ - own.held + own.capacity();
            own.held = own.capacity();
            encoderWake_.notify_all();
            encoderWake_.wait(lock, [&] {
                return finished(index) || index == written_ || used_ + room <= budget_;
            });
            if (finished(index)) {
                return false;
            }
            used_ += room;
            own.held += room;
        }
        buffer.reserve(room);
        platform::preferLargePages(buffer.data(), room);
        return true;
    }

    // Counts the encoder's buffers in the budget as they are now.
    void settle(Workspace& own) {
        std::lock_guard lock(mutex_);
        used_ = used_ - own.held + own.capacity();
        own.held = own.capacity();
    }

    // The run's quality, which the calling thread reads once the first
    // picture is decoded (the first file's, unless that one could not be
    // read); none when the run no longer needs the file.
    std::optional<int> awaitQuality(std::size_t index) {
        std::unique_lock lock(mutex_);
        if (!firstPicture_) {
            firstPicture_ = true;
            writerWake_.notify_one();
        }
        encoderWake_.wait(lock, [&] { return quality_.has_value() || finished(index); });
        return finished(index) ? std::nullopt : quality_;
    }

    const ProcessingAction action_;
    WatchHost& host_;
    const std::vector<Source> sources_;
    // Where ConvertMove and Move write; Convert writes beside each source.
    const std::string copyFolder_;
    const std::size_t budget_;
    const bool flushingThreads_;
    std::vector<Slot> slots_;
    // The writer's buffer for an existing file it compares.
    std::vector<std::uint8_t> existing_;
    SourceRemover remover_;

    std::mutex mutex_;
    // Each kind of thread waits on its own, so that a file passing from one
    // stage to the next wakes only the threads that may take it.
    std::condition_variable writerWake_;
    std::condition_variable encoderWake_;
    std::condition_variable flusherWake_;
    // The next file an encoder takes.
    std::size_t next_ = 0;
    // Files written; the writer waits for the file of that index.
    std::size_t written_ = 0;
    // The first file known to have failed.
    std::size_t failedAt_ = std::numeric_limits<std::size_t>::max();
    bool stopping_ = false;
    bool firstPicture_ = false;
    std::optional<int> quality_;
    // Bytes of the budget the encoders hold.
    std::size_t used_ = 0;
    // Last, so that the threads start once everything they use exists.
    std::vector<std::thread> threads_;
};

// Removes what an interrupted earlier run left in the folders a run of
// `action` writes to: the one that receives its targets, and the screenshots
// folders, where it deletes the sources.
void removeLeftovers(ProcessingAction action, const WatchHost& host,
                     const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        platform::removeStaleTemporaries(folder);
    }
    if (action != ProcessingAction::Convert) {
        platform::removeStaleTemporaries(host.copyScreenshotsFolder());
    }
}

} // namespace

void setRunStepHook(RunStepHook hook) {
    runStepHook.store(hook);
}

const char* runFailureText(ProcessingAction action) {
    return action == ProcessingAction::Move ? kMoveFailureText : kConvertFailureText;
}

std::string jpegName(std::string_view entryName) {
    return std::string(entryName.substr(0, entryName.rfind('.'))) + ".jpg";
}

RunReport ProcessScreenshots(ProcessingAction action, WatchHost& host, const RunOptions& options) {
    RunReport report;
    if (action == ProcessingAction::Disabled) {
        return report;
    }
    // The whole list is taken first, so the files a run writes into the
    // folder it searches are never handled again.
    std::vector<Source> sources;
    try {
        const std::vector<std::string> folders = screenshotFolders(host.utFolder());
        removeLeftovers(action, host, folders);
        std::vector<std::string> names;
        for (const std::string& folder : folders) {
            if (platform::listMatching(folder, {kBmpSuffix, kPngSuffix}, names)) {
                for (std::string& name : names) {
                    sources.push_back({folder, std::move(name)});
                }
            }
        }
    } catch (const std::exception&) {
        // Memory exhausted before anything was touched: the tray is still idle.
        report.failure = RunFailure{host.utFolder(), 0, "not enough memory"};
        return report;
    }
    if (sources.empty()) {
        return report;
    }
    report.targetFolder =
        action == ProcessingAction::Convert ? sources.front().folder : host.copyScreenshotsFolder();

    host.trayModify(TrayIcon::Converting,
                    action == ProcessingAction::Move ? kMovingTip : kConvertingTip);
    try {
        std::string folder = report.targetFolder;
        Run run(action, host, std::move(sources), options);
        report = run.write();
        report.targetFolder = std::move(folder);
    } catch (const std::exception&) {
        // Memory exhausted, or any other fault below: the run stops as for a
        // target that cannot be written.
        report.failure = RunFailure{report.targetFolder, 0, "not enough memory"};
    }
    host.trayModify(TrayIcon::Enabled, kIdleTip);
    return report;
}

} // namespace vantrel::watch
