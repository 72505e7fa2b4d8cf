// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using platform::PreparedFile;
using platform::WriteResult;
using vantrel::test::folderContents;
using vantrel::test::TempDir;
using vantrel::test::utf8;
using vantrel::test::writeText;

// Copies the characters as bytes so file content can be given as text: "new" becomes three bytes.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The names in the folder, temporary files counted apart.
std::pair<std::vector<std::string>, int> namesAndTemporaries(const TempDir& dir) {
    std::vector<std::string> names;
    int temporaries = 0;
    // folderContents looks one level deep, so the temporary file must sit in the target folder
    // itself; isTemporaryName decides which entries are counted apart.
    for (const auto& [name, content] : folderContents(dir.path())) {
        if (platform::isTemporaryName(name)) {
            ++temporaries;
        } else {
            names.push_back(name);
        }
    }
    return {names, temporaries};
}

TEST(PreparedFile, WaitsUnderATemporaryNameAndTakesTheFirstFreeName) {
    TempDir dir;
    writeText(dir / "shot.jpg", "old");
    PreparedFile file;
    ASSERT_TRUE(file.prepare(dir / "shot.jpg", bytes("new")));
    // After prepare the target name still holds only the old file, and exactly one temporary holds
    // the new bytes: nothing is published yet.
    EXPECT_EQ(namesAndTemporaries(dir), std::make_pair(std::vector<std::string>{"shot.jpg"}, 1));

    // Publishing onto a taken name is refused with Exists and the old content stays, as the map
    // below shows; the caller then tries the next name, here "shot (2).jpg".
    EXPECT_EQ(file.publish(dir / "shot.jpg"), WriteResult::Exists);
    EXPECT_EQ(file.publish(dir / "shot (2).jpg", false), WriteResult::Written);
    // The folder is flushed before its contents are compared, and the flush itself must succeed.
    ASSERT_TRUE(platform::flushFolder(utf8(dir.path())));
    EXPECT_EQ(folderContents(dir.path()),
              (std::map<std::string, std::string>{{"shot (2).jpg", "new"}, {"shot.jpg", "old"}}));
    // Published once only.
    EXPECT_EQ(file.publish(dir / "shot (3).jpg"), WriteResult::Failed);
}

TEST(PreparedFile, WhatIsNotPublishedGoes) {
    TempDir dir;
    {
        PreparedFile file;
        ASSERT_TRUE(file.prepare(dir / "a.jpg", bytes("first")));
        // Preparing again gives up the first temporary file.
        ASSERT_TRUE(file.prepare(dir / "a.jpg", bytes("second")));
        EXPECT_EQ(namesAndTemporaries(dir).second, 1);
        // Moving takes the temporary file along: the moved-from object can no longer publish, and
        // the count stays one while moved lives.
        PreparedFile moved = std::move(file);
        EXPECT_EQ(file.publish(dir / "a.jpg"), WriteResult::Failed);
        EXPECT_EQ(namesAndTemporaries(dir).second, 1);
    }
    // Leaving the scope destroys both objects; an empty folder shows the unpublished temporary
    // file was removed.
    EXPECT_TRUE(folderContents(dir.path()).empty());

    PreparedFile nowhere;
    // A missing parent folder makes prepare fail, and after that failure there is nothing to
    // publish and no file left behind.
    EXPECT_FALSE(nowhere.prepare(dir / "missing/a.jpg", bytes("x")));
    EXPECT_EQ(nowhere.publish(dir / "a.jpg"), WriteResult::Failed);
    EXPECT_TRUE(folderContents(dir.path()).empty());
}

} // namespace
} // namespace vantrel
