// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using platform::FileStamp;
using platform::ReadableFile;
using vantrel::test::TempDir;
using vantrel::test::writeText;

// Turns the bytes read back into characters to compare with the written text.
std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ReadableFile, ReadsPiecesAnywhereAndNothingPastTheEnd) {
    TempDir dir;
    writeText(dir.path() / "shot.bmp", "0123456789");
    ReadableFile file;
    FileStamp opened;
    ASSERT_TRUE(file.open(dir / "shot.bmp", opened));
    FileStamp now;
    ASSERT_TRUE(platform::fileStamp(dir / "shot.bmp", now));
    // The stamp taken at open matches one taken afterwards from the path, as the file has not
    // changed in between.
    EXPECT_TRUE(opened.sameVersion(now));
    EXPECT_EQ(opened.size, 10u);

    std::vector<std::uint8_t> piece(4);
    ASSERT_TRUE(file.readAt(6, piece));
    EXPECT_EQ(text(piece), "6789");
    ASSERT_TRUE(file.readAt(0, piece));
    EXPECT_EQ(text(piece), "0123");
    // A read must fill the whole span: from offset 7 only three of the four bytes exist, so it
    // fails instead of giving a short piece.
    EXPECT_FALSE(file.readAt(7, piece));
    EXPECT_FALSE(file.readAt(100, piece));
    // An empty span at offset 10 of a 10-byte file asks for nothing past the end, so it succeeds.
    EXPECT_TRUE(file.readAt(10, std::span(piece).first(0)));
}

TEST(ReadableFile, OpensRegularFilesOnly) {
    TempDir dir;
    writeText(dir.path() / "afile", "x");
    FileStamp stamp;
    std::vector<std::uint8_t> piece(1);
    // A missing file, a path through a regular file and an empty name each fail to open, and the
    // unopened object refuses reads.
    for (const char* name : {"missing.bmp", "afile/below.bmp", ""}) {
        ReadableFile file;
        EXPECT_FALSE(file.open(dir / name, stamp)) << name;
        EXPECT_FALSE(file.readAt(0, piece)) << name;
    }
    ReadableFile folder;
    // The test folder exists but is not a regular file, so open is expected to fail.
    EXPECT_FALSE(folder.open(vantrel::test::utf8(dir.path()), stamp));
}

} // namespace
} // namespace vantrel
