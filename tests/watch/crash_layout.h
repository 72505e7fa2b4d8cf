#pragma once

#include "fixtures.h"

#include "platform/file_system.h"
#include "watch/processing.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// The screenshots of the crash tests, and what a folder holds after a run.
namespace vantrel::watch::test {

using Contents = std::map<std::string, std::string>;

inline constexpr std::int64_t kSecond = 1'000'000'000;
// Steps of one written target: temporary created, written, published, done.
inline constexpr long kStepsPerTarget = 4;

struct Shot {
    const char* name;
    int width; // 0: an empty file
    int height;
};

inline constexpr Shot kShots[] = {{"Shot00001.bmp", 64, 48},
                                  {"Shot00002.bmp", 33, 17},
                                  {"empty.bmp", 0, 0},
                                  {"Shot00003.bmp", 120, 90},
                                  {"shot00004.BMP", 16, 16}};

inline Bytes shotContent(std::size_t index) {
    const Shot& shot = kShots[index];
    return shot.width == 0
               ? Bytes{}
               : bmpFile(makePicture(shot.width, shot.height, static_cast<unsigned>(index)));
}

inline std::string targetName(settings::ProcessingAction action, const std::string& entry) {
    return action == settings::ProcessingAction::Move ? entry : jpegName(entry);
}

// A game folder holding the screenshots, each with its own capture time.
struct Layout {
    Layout() {
        for (std::size_t i = 0; i < std::size(kShots); ++i) {
            writeBytes(folder.shots / kShots[i].name, shotContent(i));
            vantrel::test::setModifiedTime(folder.shots / kShots[i].name, timeOf(i));
        }
    }
    static std::int64_t timeOf(std::size_t index) {
        // Each screenshot a second younger than the one before.
        return kCaptureTime + static_cast<std::int64_t>(index) * kSecond;
    }
    fs::path targetFolder(settings::ProcessingAction action) const {
        return action == settings::ProcessingAction::Convert ? folder.shots : folder.copyTo;
    }
    std::pair<Contents, Contents> snapshot() const {
        return {vantrel::test::folderContents(folder.shots),
                vantrel::test::folderContents(folder.copyTo)};
    }

    GameFolder folder;
};

inline int temporariesIn(const Contents& contents) {
    int count = 0;
    for (const auto& [name, content] : contents) {
        count += platform::isTemporaryName(name) ? 1 : 0;
    }
    return count;
}

} // namespace vantrel::watch::test
