// SPDX-License-Identifier: MIT
#pragma once

#include "fixtures.h"

#include "platform/file_system.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// Two runs into one copy-to folder, as two users' instances, or two machines
// sharing the folder, may make: each game folder holds two screenshots, and
// the copy-to folder a temporary file that a killed run left there.
struct TwoRunsIntoOneFolder {
    TwoRunsIntoOneFolder() {
        for (const char* name : {"a1.bmp", "a2.bmp"}) {
            writeBytes(first.shots / name, bmpFile(makePicture(32, 24, 1)));
        }
        for (const char* name : {"b1.bmp", "b2.bmp"}) {
            writeBytes(second.shots / name, bmpFile(makePicture(32, 24, 2)));
        }
        writeBytes(first.copyTo / stale, {'o', 'l', 'd'});
    }

    // The temporary files in the copy-to folder other than the stale one.
    std::vector<std::string> liveTemporaries() const {
        std::vector<std::string> live;
        for (const std::string& name : namesIn(first.copyTo)) {
            if (name != stale && platform::isTemporaryName(name)) {
                live.push_back(name);
            }
        }
        return live;
    }

    // Once the other run is done while the first is held: the held run's
    // temporary files `live` are all left alone, the stale one is gone, and
    // the other run's targets are in place beside what the held run may
    // have published before it was held.
    void expectLiveKept(const std::vector<std::string>& live) const {
        const std::vector<std::string> now = namesIn(first.copyTo);
        const auto has = [&](const std::string& name) {
            return std::find(now.begin(), now.end(), name) != now.end();
        };
        for (const std::string& name : now) {
            EXPECT_NE(name, stale);
            EXPECT_TRUE(platform::isTemporaryName(name) || name == "a1.jpg" || name == "a2.jpg" ||
                        name == "b1.jpg" || name == "b2.jpg")
                << name;
        }
        // A live temporary file is still there, or the held run itself has
        // published it meanwhile: its other threads may go on.
        for (const std::string& name : live) {
            const std::string target = name.substr(1, name.rfind(platform::kTemporaryMarker) - 1);
            EXPECT_TRUE(has(name) || has(target)) << name;
        }
        EXPECT_TRUE(has("b1.jpg") && has("b2.jpg"));
    }

    // Once both runs are done: every screenshot converted and moved, and no
    // temporary file left, the stale one included.
    void expectBothDone() const {
        EXPECT_EQ(namesIn(first.copyTo),
                  (std::vector<std::string>{"a1.jpg", "a2.jpg", "b1.jpg", "b2.jpg"}));
        EXPECT_TRUE(namesIn(first.shots).empty());
        EXPECT_TRUE(namesIn(second.shots).empty());
        EXPECT_EQ(decodeJpeg(readBytes(first.copyTo / "a1.jpg")).width, 32);
    }

    GameFolder first;
    GameFolder second;
    const std::string stale = ".Old.jpg.vantrel-tmp-St4le0";
};

} // namespace vantrel::watch::test
