// SPDX-License-Identifier: MIT
#pragma once

// A run that decodes and encodes on many threads leaves exactly what a run
// with one encoder leaves: the same bytes under the same names, numbered names
// decided in list order, an unreadable file passed over alike, and at a target
// that cannot be written the same stop, with nothing made of the later files
// written.

#include "fixtures.h"

#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"
#include "platform/file_system.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::watch::test {

using settings::ProcessingAction;
using vantrel::test::folderContents;
using vantrel::test::modifiedTime;
using vantrel::test::setModifiedTime;
using Contents = std::map<std::string, std::string>;

inline constexpr std::int64_t kSecond = 1'000'000'000;

struct Source {
    std::string name;
    Bytes file;
};

// A folder a player keeps: BMP and PNG screenshots of several sizes, one name
// taken in both formats, an empty file, and a file that is no picture.
inline std::vector<Source> sources() {
    std::vector<Source> list;
    for (int i = 0; i < 14; ++i) {
        const image::Picture picture =
            makePicture(96 + 40 * (i % 5), 64 + 24 * (i % 3), static_cast<unsigned>(i));
        char name[32];
        std::snprintf(name, sizeof name, "Shot%05d.%s", i, i % 3 == 0 ? "png" : "bmp");
        list.push_back({name, i % 3 == 0 ? pngFile(picture) : bmpFile(picture)});
    }
    list.push_back({"Shot00004.png", pngFile(makePicture(120, 80, 40))});
    list.push_back({"Shot00010.png", pngFile(makePicture(64, 48, 41))});
    list.push_back({"blank.bmp", {}});
    return list;
}

// The one file of the list that fails, as the folder lists it: one in the
// middle, so that encoders have made later files by the time it is reached.
inline std::size_t failingIndex(const std::vector<std::string>& order) {
    return order.size() / 2;
}

// What fails there.
enum class Failing {
    Nothing,
    // The source is no picture: it is passed over.
    Source,
    // Its target is larger than the disk takes (the case's `during` lowers
    // the limit): the run stops there.
    Target,
};

struct EncodersCase {
    const char* name;
    RunOptions options;
    Failing failing = Failing::Nothing;
    std::function<std::shared_ptr<void>()> during = {};
};

inline void PrintTo(const EncodersCase& c, std::ostream* out) {
    *out << c.name;
}

// A picture whose JPEG file is far larger than any other of the folder's.
Bytes largeScreenshot();
// Larger than the folder's other JPEG files, smaller than largeScreenshot's.
inline constexpr std::uintmax_t kLargerThanOthers = 64 * 1024;

// What a run left, and what it said.
struct Outcome {
    bool completed = false;
    std::vector<std::string> calls;
    int compressionReads = 0;
    bool calledFromOtherThread = false;
    Contents shots;
    Contents copyTo;
    std::map<std::string, std::int64_t> times;
};

class Encoders : public testing::TestWithParam<std::tuple<ProcessingAction, EncodersCase>> {
protected:
    ProcessingAction action() const { return std::get<0>(GetParam()); }
    const EncodersCase& encoders() const { return std::get<1>(GetParam()); }

    // Lays the folder out in `folder`, with the same capture times and the
    // same files in the target folder before the run; returns the order in
    // which the folder lists the sources.
    std::vector<std::string> layOut(const GameFolder& folder) const {
        const fs::path targets =
            action() == ProcessingAction::Convert ? folder.shots : folder.copyTo;
        std::int64_t time = kCaptureTime;
        for (const Source& source : sources()) {
            writeBytes(folder.shots / source.name, source.file);
            setModifiedTime(folder.shots / source.name, time += kSecond);
        }
        // Another picture under a target's name: that file is written as
        // "(2)". An identical earlier target: kept, and not written again.
        writeBytes(targets / "Shot00007.jpg", {'u', 's', 'e', 'r'});
        setModifiedTime(targets / "Shot00007.jpg", kCaptureTime);
        const Bytes identical = sources()[8].file;
        image::Picture picture;
        Bytes jpeg;
        EXPECT_TRUE(image::readScreenshot(identical, picture));
        EXPECT_TRUE(image::encodeJpeg(picture, 75, jpeg));
        writeBytes(targets / "Shot00008.jpg", jpeg);
        setModifiedTime(targets / "Shot00008.jpg", kCaptureTime);

        std::vector<std::string> order;
        EXPECT_TRUE(platform::listMatching(folder.shots.string(), {".bmp", ".png"}, order));
        const fs::path failing = folder.shots / order[failingIndex(order)];
        if (encoders().failing == Failing::Source) {
            writeBytes(failing, {'n', 'o', 't', ' ', 'a', ' ', 'b'});
        } else if (encoders().failing == Failing::Target) {
            writeBytes(failing, largeScreenshot());
        }
        if (encoders().failing != Failing::Nothing) {
            setModifiedTime(failing, kCaptureTime);
        }
        return order;
    }

    Outcome run(const GameFolder& folder, const RunOptions& options) const {
        ScriptedHost host;
        host.ut = folder.game.string();
        host.copy = folder.copyTo.string();
        Outcome outcome;
        const std::shared_ptr<void> fault = encoders().during ? encoders().during() : nullptr;
        outcome.completed = ProcessScreenshots(action(), host, options).completed();
        outcome.calls = host.calls;
        outcome.compressionReads = host.compressionReads;
        outcome.calledFromOtherThread = host.calledFromOtherThread;
        outcome.shots = folderContents(folder.shots);
        outcome.copyTo = folderContents(folder.copyTo);
        for (const fs::path& where : {folder.shots, folder.copyTo}) {
            for (const auto& entry : fs::directory_iterator(where)) {
                outcome.times[entry.path().string().substr(folder.temp.path().string().size())] =
                    modifiedTime(entry.path());
            }
        }
        return outcome;
    }
};

} // namespace vantrel::watch::test
