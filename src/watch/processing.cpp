#include "watch/processing.h"

#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "image/picture.h"
#include "platform/file_system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel::watch {

using settings::ProcessingAction;

namespace {

constexpr char kScreenshotsBelow[] = "/screenshots";
constexpr char kBmpSuffix[] = ".bmp";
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

// One run's state. While one target is written and flushed to disk on a
// helper thread, the next file is read and encoded here, so the wait for the
// disk overlaps the encoding; each source is still deleted only once its own
// target is on disk, and a failing target stops the run before the next one
// is written. The quality is taken once, at the first picture.
class Run {
public:
    Run(ProcessingAction action, WatchHost& host) : action_(action), host_(host) {}

    // False when this entry or the target before it failed.
    bool handle(const std::string& name) {
        Buffers& buffers = buffers_[current_];
        const std::string source = screenshotsFolder(host_) + "/" + name;
        if (!platform::readFile(source, buffers.source)) {
            return false;
        }
        std::string target;
        if (action_ == ProcessingAction::Move) {
            target = host_.copyScreenshotsFolder() + "/" + name;
        } else {
            if (!image::readBmp(buffers.source, picture_)) {
                return false;
            }
            if (!quality_) {
                quality_ = std::clamp(100 - host_.jpgCompression(), 0, 100);
            }
            if (!image::encodeJpeg(picture_, *quality_, buffers.jpeg)) {
                return false;
            }
            const std::string folder = action_ == ProcessingAction::Convert
                                           ? screenshotsFolder(host_)
                                           : host_.copyScreenshotsFolder();
            target = folder + "/" + jpegName(name);
        }
        if (!settle()) {
            return false;
        }
        const std::vector<std::uint8_t>& content =
            action_ == ProcessingAction::Move ? buffers.source : buffers.jpeg;
        auto task = [source, target, &content, &buffers] {
            return publish(source, target, content, buffers.existing);
        };
        try {
            publishing_ = std::async(std::launch::async, task);
        } catch (const std::system_error&) {
            // No thread to be had: write it here and now.
            std::promise<bool> done;
            done.set_value(task());
            publishing_ = done.get_future();
        }
        current_ ^= 1;
        return true;
    }

    // Waits for the target under way, if any; false when it failed.
    bool settle() { return !publishing_.valid() || publishing_.get(); }

private:
    struct Buffers {
        std::vector<std::uint8_t> source;
        std::vector<std::uint8_t> jpeg;
        std::vector<std::uint8_t> existing;
    };

    ProcessingAction action_;
    WatchHost& host_;
    std::optional<int> quality_;
    image::Picture picture_;
    // One set for the file being prepared, one for the target being written.
    std::array<Buffers, 2> buffers_;
    int current_ = 0;
    // Last, so that it is destroyed first: a pending write finishes before
    // the buffers it reads go away.
    std::future<bool> publishing_;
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
        if (!platform::listMatching(screenshotsFolder(host), kBmpSuffix, names) || names.empty()) {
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
        // The last target, or the one before a failing entry, is finished
        // before the tray goes back to idle.
        completed = run.settle() && completed;
    } catch (const std::exception&) {
        // Memory exhausted, or any other fault below: the run stops as for a
        // failing file.
        completed = false;
    }
    host.trayModify(TrayIcon::Enabled, kIdleTip);
    return completed;
}

} // namespace vantrel::watch
