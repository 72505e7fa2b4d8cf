// SPDX-License-Identifier: MIT
#pragma once

#include "fixtures.h"

#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <string>

// The fixture of the tests of what a run does with its sources and targets
// beyond their content, shared by the tests that hold on every platform and
// those of one platform.
namespace vantrel::watch::test {

using settings::ProcessingAction;

// 2010-01-01 12:00 UTC: when an earlier run made a target.
inline constexpr std::int64_t kEarlierRunTime = 1262347200'000000000;

class SourceHandling : public testing::Test {
protected:
    void SetUp() override {
        host.ut = folder.game.string();
        host.copy = folder.copyTo.string();
    }

    fs::path targetOf(ProcessingAction action, const std::string& entry) const {
        if (action == ProcessingAction::Move) {
            return folder.copyTo / entry;
        }
        return (action == ProcessingAction::Convert ? folder.shots : folder.copyTo) /
               jpegName(entry);
    }

    // What a run writes for `bmp`: the file itself for Move, else its JPEG.
    static Bytes targetContent(ProcessingAction action, const Bytes& bmp) {
        if (action == ProcessingAction::Move) {
            return bmp;
        }
        image::Picture picture;
        Bytes jpeg;
        EXPECT_TRUE(image::readBmp(bmp, picture));
        EXPECT_TRUE(image::encodeJpeg(picture, 75, jpeg));
        return jpeg;
    }

    GameFolder folder;
    ScriptedHost host;
};

class CopiedState : public SourceHandling, public testing::WithParamInterface<ProcessingAction> {};

} // namespace vantrel::watch::test
