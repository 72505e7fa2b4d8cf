#include "watch/processing.h"

#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "image/picture.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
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

// One run's state: the buffers are reused for every file, and the quality is
// taken once, at the first picture.
class Run {
public:
    Run(ProcessingAction action, WatchHost& host) : action_(action), host_(host) {}

    bool handle(const std::string& name) {
        const std::string source = screenshotsFolder(host_) + "/" + name;
        if (!platform::readFile(source, sourceBytes_)) {
            return false;
        }
        if (action_ == ProcessingAction::Move) {
            return publish(source, host_.copyScreenshotsFolder() + "/" + name, sourceBytes_);
        }
        if (!image::readBmp(sourceBytes_, picture_)) {
            return false;
        }
        if (!quality_) {
            quality_ = std::clamp(100 - host_.jpgCompression(), 0, 100);
        }
        if (!image::encodeJpeg(picture_, *quality_, jpeg_)) {
            return false;
        }
        const std::string folder = action_ == ProcessingAction::Convert
                                       ? screenshotsFolder(host_)
                                       : host_.copyScreenshotsFolder();
        return publish(source, folder + "/" + jpegName(name), jpeg_);
    }

private:
    // Writes `content` under `target`, or under the first free numbered name
    // when a different file already has that name, and only then deletes the
    // source. A file that already holds exactly `content` counts as written.
    bool publish(const std::string& source, const std::string& target,
                 const std::vector<std::uint8_t>& content) {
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
                if (!platform::readFile(path, existing_) || existing_ != content) {
                    continue;
                }
            }
            platform::deleteFile(source);
            return true;
        }
        return false;
    }

    ProcessingAction action_;
    WatchHost& host_;
    std::optional<int> quality_;
    std::vector<std::uint8_t> sourceBytes_;
    std::vector<std::uint8_t> existing_;
    std::vector<std::uint8_t> jpeg_;
    image::Picture picture_;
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
    } catch (const std::exception&) {
        // Memory exhausted, or any other fault below: the run stops as for a
        // failing file.
        completed = false;
    }
    host.trayModify(TrayIcon::Enabled, kIdleTip);
    return completed;
}

} // namespace vantrel::watch
