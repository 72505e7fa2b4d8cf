// A run that decodes and encodes on many threads leaves exactly what a run
// with one encoder leaves: the same bytes under the same names, numbered names
// decided in list order, and at a failing file the same stop, with nothing
// made of the later files written.

#include "fixtures.h"

#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"
#include "platform/file_system.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::watch::test {
namespace {

using settings::ProcessingAction;
using vantrel::test::folderContents;
using vantrel::test::modifiedTime;
using vantrel::test::setModifiedTime;
using Contents = std::map<std::string, std::string>;

constexpr std::int64_t kSecond = 1'000'000'000;

struct Source {
    std::string name;
    Bytes file;
};

// A folder a player keeps: BMP and PNG screenshots of several sizes, one name
// taken in both formats, an empty file, and a file that is no picture.
std::vector<Source> sources() {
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
std::string failingName(const std::vector<std::string>& order) {
    return order[order.size() / 2];
}

struct EncodersCase {
    const char* name;
    RunOptions options;
    bool withFailure;
};

void PrintTo(const EncodersCase& c, std::ostream* out) {
    *out << c.name;
}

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
        if (encoders().withFailure) {
            writeBytes(folder.shots / failingName(order), {'n', 'o', 't', ' ', 'a', ' ', 'b'});
            setModifiedTime(folder.shots / failingName(order), kCaptureTime);
        }
        return order;
    }

    Outcome run(const GameFolder& folder, const RunOptions& options) const {
        ScriptedHost host;
        host.ut = folder.game.string();
        host.copy = folder.copyTo.string();
        Outcome outcome;
        outcome.completed = ProcessScreenshots(action(), host, options);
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

TEST_P(Encoders, LeaveWhatOneEncoderLeaves) {
    const GameFolder alone;
    const GameFolder together;
    const std::vector<std::string> order = layOut(alone);
    // Names are decided in list order, so both folders must list alike.
    ASSERT_EQ(layOut(together), order);

    RunOptions one;
    one.encoders = 1;
    const Outcome expected = run(alone, one);
    const Outcome outcome = run(together, encoders().options);

    EXPECT_EQ(outcome.completed, expected.completed);
    EXPECT_EQ(outcome.calls, expected.calls);
    EXPECT_EQ(outcome.compressionReads, expected.compressionReads);
    EXPECT_FALSE(outcome.calledFromOtherThread);
    EXPECT_FALSE(expected.calledFromOtherThread);
    EXPECT_EQ(outcome.shots, expected.shots);
    EXPECT_EQ(outcome.copyTo, expected.copyTo);
    EXPECT_EQ(outcome.times, expected.times);

    // And what both left is what a run must leave.
    EXPECT_EQ(expected.completed, !encoders().withFailure);
    EXPECT_EQ(expected.compressionReads, 1);
    const Contents& written =
        action() == ProcessingAction::Convert ? expected.shots : expected.copyTo;
    const std::size_t failing = encoders().withFailure ? order.size() / 2 : order.size();
    std::set<std::string> targets;
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(expected.shots.contains(order[i]), i >= failing);
        if (i >= failing) {
            continue;
        }
        std::string target = jpegName(order[i]);
        if (targets.contains(target) || target == "Shot00007.jpg") {
            target = target.substr(0, target.size() - 4) + " (2).jpg";
        }
        EXPECT_TRUE(written.contains(target)) << target;
        targets.insert(target);
    }
    targets.insert({"Shot00007.jpg", "Shot00008.jpg"});
    std::size_t jpegs = 0;
    for (const auto& [name, content] : written) {
        if (name.ends_with(".jpg")) {
            ++jpegs;
        }
    }
    EXPECT_EQ(jpegs, targets.size()) << "a file after the failing one was written";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Encoders,
    testing::Combine(
        testing::Values(ProcessingAction::Convert, ProcessingAction::ConvertMove),
        testing::Values(
            // More threads than the machines that run the tests have cores, so
            // that files overlap whatever the machine.
            EncodersCase{"FourEncodersFailureMidway", {4, kDefaultMemoryBudget}, true},
            EncodersCase{"FourEncodersWholeFolder", {4, kDefaultMemoryBudget}, false},
            EncodersCase{"OnePerCoreFailureMidway", {0, kDefaultMemoryBudget}, true},
            // Each picture alone outgrows the memory encoders may hold, so
            // every file waits until the writer needs it, and none forever.
            EncodersCase{"BudgetBelowOnePictureFailureMidway", {4, 1}, true},
            EncodersCase{"BudgetForAboutOneEncoder", {4, 200'000}, false},
            // The writing thread writes each file itself.
            EncodersCase{"NoFlushingThreadsFailureMidway", {4, kDefaultMemoryBudget, false}, true},
            EncodersCase{"OneEncoderNoFlushingThreads", {1, kDefaultMemoryBudget, false}, false})),
    [](const auto& row) {
        return actionName(std::get<0>(row.param)) + std::get<1>(row.param).name;
    });

} // namespace
} // namespace vantrel::watch::test
