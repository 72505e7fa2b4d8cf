// SPDX-License-Identifier: MIT
#pragma once

#include "fixtures.h"

#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The fixtures of the processing tests, shared by the tests that hold on every
// platform and those of one platform.
namespace vantrel::watch::test {

using settings::ProcessingAction;

inline std::string nameOfAction(const testing::TestParamInfo<ProcessingAction>& info) {
    return actionName(info.param);
}

class Processing : public testing::Test {
protected:
    void SetUp() override {
        host.ut = folder.game.string();
        host.copy = folder.copyTo.string();
    }

    fs::path targetFolder(ProcessingAction action) const {
        return action == ProcessingAction::Convert ? folder.shots : fs::path(host.copy);
    }

    static std::string targetName(ProcessingAction action, const std::string& entry) {
        return action == ProcessingAction::Move ? entry : jpegName(entry);
    }

    // What the run must write for a source: the file itself for Move, else its
    // picture encoded at `quality`.
    static Bytes expectedTarget(ProcessingAction action, const Bytes& source, int quality = 75) {
        if (action == ProcessingAction::Move) {
            return source;
        }
        image::Picture picture;
        Bytes jpeg;
        EXPECT_TRUE(image::readScreenshot(source, picture));
        EXPECT_TRUE(image::encodeJpeg(picture, quality, jpeg));
        return jpeg;
    }

    Bytes addScreenshot(const std::string& name, int width, int height, unsigned seed) {
        Bytes bmp = bmpFile(makePicture(width, height, seed));
        writeBytes(folder.shots / name, bmp);
        return bmp;
    }

    Bytes addPngScreenshot(const std::string& name, int width, int height, unsigned seed) {
        Bytes png = pngFile(makePicture(width, height, seed));
        writeBytes(folder.shots / name, png);
        return png;
    }

    GameFolder folder;
    ScriptedHost host;
};

class EachAction : public Processing, public testing::WithParamInterface<ProcessingAction> {};

// What is wrong with one of five screenshots. The source's faults leave it
// where it is and the run goes on; a fault of its target stops the run there.
enum class Fault {
    NotABitmap,
    TruncatedPng,
    CorruptedPng,
    NotAPng,
    Directory,
    // Made while the run goes on, by the case's `during`:
    InUse,
    Fifo,
    TooLargeToWrite,
};

// Larger than a file that the limit of a write fault lets through.
inline constexpr std::uintmax_t kTooLargeToWrite = 64 * 1024;

struct FaultCase {
    const char* name;
    ProcessingAction action;
    Fault fault;
    // Which of the five, in the order the folder lists them.
    std::size_t position = 2;
    // What holds while the run goes on, given the faulty file, such as a
    // lowered file size limit.
    std::function<std::shared_ptr<void>(const fs::path& faulty)> during = {};
};

inline void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultInOneOfFive : public Processing, public testing::WithParamInterface<FaultCase> {};

struct SelfCase {
    const char* name;
    // The copy-to text, given the screenshots folder and the temp folder.
    std::string (*copyTo)(const fs::path& shots, const fs::path& temp);
};

inline void PrintTo(const SelfCase& c, std::ostream* out) {
    *out << c.name;
}

class MoveOntoItself : public Processing, public testing::WithParamInterface<SelfCase> {};

} // namespace vantrel::watch::test
