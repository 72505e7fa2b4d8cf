// SPDX-License-Identifier: MIT
#include "watch/processing.h"

#include "image/jpeg_writer.h"
#include "image/picture_source.h"
#include "platform/file_system.h"
#include "watch/folder_rules.h"
#include "watch/ordered_pipeline.h"
#include "watch/screenshot_picture.h"
#include "watch/target_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::watch {

using settings::ProcessingAction;

namespace {

// The game saves BMP files; its current patch saves PNG files instead.
constexpr char kBmpSuffix[] = ".bmp";
constexpr char kPngSuffix[] = ".png";

// Files being flushed to disk at once. Flushing is mostly waiting for the
// disk, so these threads barely take from the encoders' cores, and the
// writer, which only names the files, waits for the disk far less.
constexpr unsigned kFlushers = 2;

// A screenshot of the run: its name in one of the game's screenshots folders.
struct Source {
    std::string folder;
    std::string name;
};

// One file's way from an encoder through a flusher to the writer, in one of
// the pipeline's slots.
struct Slot {
    // The source as it was read.
    platform::FileStamp read;
    // The target's content. The buffer stays with the slot, for the files
    // that take the slot later.
    std::vector<std::uint8_t> content;
    // The content on disk, once a flusher has written it.
    platform::PreparedFile prepared;
    // Why the file was skipped or failed, and for a failure the file concerned.
    Problem problem;
    std::string failedPath;
};

// One run of an action over its sources, in the steps of an ordered
// pipeline. Encoder threads read each source and, unless the run moves files,
// decode and encode its picture; flusher threads write each target's content
// to disk under a temporary name; the calling thread names the targets
// strictly in list order, so that every name is decided as by a run that
// handles one file after the other, and hands each source over for deletion
// once its own target is there. A source that cannot be read or decoded is
// passed over. A target that cannot be written stops the run there: what was
// made of later files is dropped, never published. The quality is taken once,
// on the calling thread, when the first picture has been decoded.
class Run final : private OrderedPipeline::Steps {
public:
    Run(ProcessingAction action, WatchHost& host, std::vector<Source> sources,
        const RunOptions& options)
        : action_(action), host_(host), sources_(std::move(sources)),
          copyFolder_(action == ProcessingAction::Convert ? std::string()
                                                          : host.copyScreenshotsFolder()),
          pipelineOptions_(pipelineOptions(action, options, sources_.size())),
          slots_(OrderedPipeline::slotCount(pipelineOptions_)) {}

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    RunReport write() {
        {
            OrderedPipeline pipeline(sources_.size(), pipelineOptions_, *this);
            pipeline.run();
        }
        RemovalOutcome removal = remover_.finish();
        report_.handled -= removal.notHandled;
        report_.sourceBytes -= removal.sourceBytes;
        report_.targetBytes -= removal.targetBytes;
        report_.kept.insert(report_.kept.end(), std::make_move_iterator(removal.kept.begin()),
                            std::make_move_iterator(removal.kept.end()));
        if (!report_.failure) {
            report_.failure = std::move(removal.failure);
        }
        return std::move(report_);
    }

private:
    static OrderedPipeline::Options pipelineOptions(ProcessingAction action,
                                                    const RunOptions& options, std::size_t files) {
        unsigned encoders = options.encoders > 0
                                ? options.encoders
                                : std::max(1u, std::thread::hardware_concurrency());
        // Move reads with one: it never decodes.
        if (action == ProcessingAction::Move) {
            encoders = 1;
        }
        encoders = static_cast<unsigned>(std::min<std::size_t>(encoders, files));
        return {encoders, options.flushingThreads ? kFlushers : 0, options.memoryBudget,
                ScreenshotPicture::kBuffers};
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
    KeptSource kept(std::size_t index, KeptBecause because, const Problem& problem) const {
        KeptSource source{sourcePath(index), because, problem.systemError, problem.detail,
                          std::nullopt};
        platform::FileStamp now;
        if (platform::fileStamp(source.path, now)) {
            source.stamp = now;
        }
        return source;
    }

    // Reads the file `index` and, unless the run moves files, decodes and
    // encodes it: the target's content goes into the slot. Skipped, with the
    // reason in the slot, when the source cannot be read or decoded.
    OrderedPipeline::Outcome make(std::size_t index, std::size_t slotIndex,
                                  OrderedPipeline::Worker& worker) override {
        Slot& slot = slots_[slotIndex];
        slot.problem = {};
        const std::string source = sourcePath(index);
        try {
            if (action_ == ProcessingAction::Move) {
                if (platform::readFile(source, slot.content, slot.read)) {
                    return OrderedPipeline::Outcome::Made;
                }
                slot.problem.systemError = platform::lastFileError();
                return OrderedPipeline::Outcome::Skipped;
            }
            ScreenshotPicture picture;
            if (!picture.open(source, slot.read, worker, slot.problem) ||
                !worker.awaitCallersTask()) {
                return OrderedPipeline::Outcome::Skipped;
            }
            if (image::encodeJpeg(picture.source(), *quality_, slot.content,
                                  &slot.problem.detail)) {
                return OrderedPipeline::Outcome::Made;
            }
            const Problem band = picture.bandProblem();
            if (band.systemError != 0 || !band.detail.empty()) {
                slot.problem = band;
            }
            return OrderedPipeline::Outcome::Skipped;
        } catch (const std::exception&) {
            // Memory exhausted: the run stops here, as the next files would
            // meet it too.
            slot.problem = {0, "not enough memory"};
            slot.failedPath = source;
            return OrderedPipeline::Outcome::Failed;
        }
    }

    // Writes the slot's content to disk under a temporary name beside its
    // target. False, with the reason in the slot, when that fails.
    bool flush(std::size_t index, std::size_t slotIndex) override {
        Slot& slot = slots_[slotIndex];
        // A target keeps the time its screenshot was taken; a copy also keeps
        // the read-only state, as the platform's copy does.
        const platform::CopiedAttributes copied{
            slot.read.modified, action_ == ProcessingAction::Move && slot.read.readOnly};
        slot.failedPath = targetPath(index);
        try {
            if (slot.prepared.prepare(slot.failedPath, slot.content, copied)) {
                return true;
            }
            slot.problem = {platform::lastFileError(), {}};
        } catch (const std::exception&) {
            slot.problem = {0, "not enough memory"};
        }
        return false;
    }

    // Names the target in list order and hands its source over for
    // deletion; passes over a source that was skipped, and stops at a
    // failure.
    bool take(std::size_t index, std::size_t slotIndex, OrderedPipeline::Outcome outcome) override {
        Slot& slot = slots_[slotIndex];
        switch (outcome) {
        case OrderedPipeline::Outcome::Skipped:
            report_.kept.push_back(kept(index, KeptBecause::Unreadable, slot.problem));
            return true;
        case OrderedPipeline::Outcome::Failed:
            report_.failure =
                RunFailure{slot.failedPath, slot.problem.systemError, slot.problem.detail};
            return false;
        case OrderedPipeline::Outcome::Made:
            break;
        }
        RunFailure failure;
        const Placed placed = publish(
            {sourcePath(index), slot.read, targetPath(index), &slot.content, &slot.prepared},
            existing_, remover_, failure);
        // What was not published goes.
        slot.prepared = {};
        switch (placed) {
        case Placed::Handed:
        case Placed::SourceGone:
            ++report_.handled;
            report_.sourceBytes += slot.read.size;
            report_.targetBytes += slot.content.size();
            return true;
        case Placed::SourceChanged:
            report_.kept.push_back(kept(index, KeptBecause::Changed, {}));
            return true;
        case Placed::Failed:
            break;
        }
        report_.failure = std::move(failure);
        return false;
    }

    void callersTask() override { quality_ = std::clamp(100 - host_.jpgCompression(), 0, 100); }

    const ProcessingAction action_;
    WatchHost& host_;
    const std::vector<Source> sources_;
    // Where ConvertMove and Move write; Convert writes beside each source.
    const std::string copyFolder_;
    const OrderedPipeline::Options pipelineOptions_;
    std::vector<Slot> slots_;
    // The run's quality, set once by the calling thread before any encoder
    // reads it.
    std::optional<int> quality_;
    // The writer's buffer for an existing file it compares.
    std::vector<std::uint8_t> existing_;
    SourceRemover remover_;
    RunReport report_;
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
    const std::string targetFolder =
        action == ProcessingAction::Convert ? sources.front().folder : host.copyScreenshotsFolder();

    host.trayModify(TrayIcon::Converting,
                    action == ProcessingAction::Move ? kMovingTip : kConvertingTip);
    try {
        Run run(action, host, std::move(sources), options);
        report = run.write();
    } catch (const std::exception&) {
        // Memory exhausted, or any other fault below: the run stops as for a
        // target that cannot be written.
        report.failure = RunFailure{targetFolder, 0, "not enough memory"};
    }
    report.targetFolder = targetFolder;
    host.trayModify(TrayIcon::Enabled, kIdleTip);
    return report;
}

} // namespace vantrel::watch
