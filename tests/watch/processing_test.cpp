// SPDX-License-Identifier: MIT
#include "processing_fixture.h"

#include "image/bmp_builder.h"
#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"
#include "platform/file_system.h"
#include "png-writer/png_writer.h"
#include "support/file_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::watch::test {
namespace {

using vantrel::test::fileId;

// One row of the jpegName table: `entry` is the screenshot's file name and `expected` is the name
// jpegName must return. `name` labels the case in test output through PrintTo and the name
// generator.
struct NameCase {
    const char* name;
    const char* entry;
    const char* expected;
};

// gtest finds this overload by argument-dependent lookup, so a failing case prints its name and
// not the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class JpegName : public testing::TestWithParam<NameCase> {};

// Each row traces one cut. "shot.2004.bmp" keeps "shot.2004" and gains ".jpg". "noext" has no dot,
// so all of it is kept. "a." loses only its empty extension and becomes "a.jpg".
TEST_P(JpegName, CutsBeforeLastDotAndAppendsLowerCaseJpg) {
    EXPECT_EQ(jpegName(GetParam().entry), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, JpegName,
    testing::Values(NameCase{"UpperCaseExtension", "Shot.BMP", "Shot.jpg"},
                    NameCase{"OnlyLastDotCut", "shot.2004.bmp", "shot.2004.jpg"},
                    NameCase{"NoDotAppendsToWholeName", "noext", "noext.jpg"},
                    NameCase{"DotFileKeepsLeadingDot", ".hidden.bmp", ".hidden.jpg"},
                    NameCase{"TrailingDot", "a.", "a.jpg"}),
    [](const auto& row) { return std::string(row.param.name); });

// `copyToIsScreenshotsFolder` points the copy-to folder at the screenshots folder itself.
// `gameFolderEndsInSlash` appends "/" to the game folder, so the screenshots path built from it
// holds a doubled separator.
struct RunCase {
    const char* name;
    ProcessingAction action;
    bool copyToIsScreenshotsFolder;
    bool gameFolderEndsInSlash;
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class ActionRun : public Processing, public testing::WithParamInterface<RunCase> {};

// Three real BMPs with awkward names, an empty .bmp and two other files go in. After one run,
// every BMP must be gone, with a byte-exact target, and the other files must stay.
TEST_P(ActionRun, HandlesEveryBmpAndDeletesItsSource) {
    const RunCase& c = GetParam();
    // targetFolder still returns host.copy for ConvertMove, which now equals folder.shots. The
    // checks at the end therefore treat the targets as lying beside the files left over.
    if (c.copyToIsScreenshotsFolder) {
        host.copy = folder.shots.string();
    }
    // The doubled separator must still lead to the screenshots.
    if (c.gameFolderEndsInSlash) {
        host.ut += "/";
    }
    struct Source {
        std::string name;
        Bytes bmp;
        image::Picture picture;
    };
    std::vector<Source> sources;
    // The names cover an upper-case extension, a dot file and two dots. Each source keeps its BMP
    // bytes and its picture for the checks after the run.
    for (auto [name, width, height, seed] :
         {std::tuple{"SHOT.BMP", 40, 30, 1u}, std::tuple{".hidden.bmp", 17, 9, 2u},
          std::tuple{"shot.2004.bmp", 64, 48, 3u}}) {
        const image::Picture picture = makePicture(width, height, seed);
        sources.push_back({name, bmpFile(picture), picture});
        writeBytes(folder.shots / name, sources.back().bmp);
    }
    // A zero-byte .bmp is expected to be handled like the rest: it leaves a zero-byte target and
    // no fault.
    writeBytes(folder.shots / "empty.bmp", {});
    // These two end in other extensions; "Shot.gif" differs from "SHOT.BMP" only there, and both
    // must stay untouched.
    writeBytes(folder.shots / "notes.txt", {'n'});
    writeBytes(folder.shots / "Shot.gif", {'g'});

    // ASSERT stops here on a failed run, before the checks read targets that would not exist.
    ASSERT_TRUE(ProcessScreenshots(c.action, host).completed());

    EXPECT_EQ(host.calls, busyThenIdle(c.action));
    // The quality is read from the host once per run, whatever the number of files, and only when
    // something is encoded, so Move never reads it.
    EXPECT_EQ(host.compressionReads, c.action == ProcessingAction::Move ? 0 : 1);
    const fs::path target = targetFolder(c.action);
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        EXPECT_FALSE(fs::exists(folder.shots / source.name));
        const Bytes written = readBytes(target / targetName(c.action, source.name));
        EXPECT_EQ(written, expectedTarget(c.action, source.bmp));
        if (c.action != ProcessingAction::Move) {
            // The decoded JPEG must also stay close to the source picture, with a mean difference
            // under 12. This catches a mistake that expectedTarget's own reading of the BMP would
            // repeat, such as flipped rows.
            EXPECT_LT(meanDifference(decodeJpeg(written), source.picture), 12.0);
        }
    }
    EXPECT_TRUE(fs::exists(target / targetName(c.action, "empty.bmp")));
    EXPECT_EQ(fs::file_size(target / targetName(c.action, "empty.bmp")), 0u);

    // With the targets in the screenshots folder (Convert, or ConvertMove into that folder), all
    // names are expected there together. Otherwise the target folder must hold exactly the four
    // targets, and the screenshots folder only the two other files.
    std::vector<std::string> expected{"notes.txt", "Shot.gif"};
    std::vector<std::string> targets{
        targetName(c.action, ".hidden.bmp"), targetName(c.action, "SHOT.BMP"),
        targetName(c.action, "empty.bmp"), targetName(c.action, "shot.2004.bmp")};
    if (target == folder.shots) {
        expected.insert(expected.end(), targets.begin(), targets.end());
    } else {
        // Sorted so the list is in the same order as the one namesIn is compared with.
        std::sort(targets.begin(), targets.end());
        EXPECT_EQ(namesIn(target), targets);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.shots), expected);
}

// The fourth case expects ConvertMove to give what Convert gives when both folders are the same.
// The fifth checks the doubled separator.
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionRun,
    testing::Values(RunCase{"Convert", ProcessingAction::Convert, false, false},
                    RunCase{"ConvertMove", ProcessingAction::ConvertMove, false, false},
                    RunCase{"Move", ProcessingAction::Move, false, false},
                    RunCase{"ConvertMoveIntoScreenshotsFolderActsAsConvert",
                            ProcessingAction::ConvertMove, true, false},
                    RunCase{"GameFolderEndingInSlashDoublesSeparator", ProcessingAction::Convert,
                            false, true}),
    [](const auto& row) { return std::string(row.param.name); });

// The three ways a run can find nothing to do.
enum class Contents { NoScreenshotsFolder, EmptyScreenshotsFolder, OnlyOtherFiles };

struct NothingCase {
    const char* name;
    ProcessingAction action;
    Contents contents;
};

void PrintTo(const NothingCase& c, std::ostream* out) {
    *out << c.name;
}

class NothingFound : public Processing, public testing::WithParamInterface<NothingCase> {};

// A run that finds nothing may not call the host at all, read the quality, or change or create any
// file.
TEST_P(NothingFound, CompletesWithoutTouchingTray) {
    const NothingCase& c = GetParam();
    std::vector<std::string> before;
    if (c.contents == Contents::NoScreenshotsFolder) {
        fs::remove(folder.shots);
    } else if (c.contents == Contents::OnlyOtherFiles) {
        // Each of these names contains "bmp" or "png" without ending in ".bmp" or ".png", or ends
        // in another image extension. A file is chosen only by a real ".bmp" or ".png" suffix.
        for (const char* name : {"shot.jpg", "shot.bmp.txt", "shotbmp", "bmp", "shot.png.txt",
                                 "shotpng", "shot.gif"}) {
            writeBytes(folder.shots / name, {'x'});
        }
        // The listing is kept so the run's result is compared exactly. In the other cases `before`
        // stays empty, and so must the folder.
        before = namesIn(folder.shots);
    }

    EXPECT_TRUE(ProcessScreenshots(c.action, host).completed());

    // Unlike a run with work to do, no busyThenIdle sequence is expected here.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.compressionReads, 0);
    EXPECT_EQ(namesIn(folder.shots), before);
    EXPECT_TRUE(namesIn(folder.copyTo).empty());
}

// Disabled is given files that look like screenshots nearby, and must still do nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, NothingFound,
    testing::Values(NothingCase{"NoScreenshotsFolder", ProcessingAction::Convert,
                                Contents::NoScreenshotsFolder},
                    NothingCase{"EmptyScreenshotsFolder", ProcessingAction::ConvertMove,
                                Contents::EmptyScreenshotsFolder},
                    NothingCase{"OnlyOtherFiles", ProcessingAction::Move, Contents::OnlyOtherFiles},
                    NothingCase{"DisabledDoesNothing", ProcessingAction::Disabled,
                                Contents::OnlyOtherFiles}),
    [](const auto& row) { return std::string(row.param.name); });

class QualityReadOnce : public Processing, public testing::WithParamInterface<ProcessingAction> {};

TEST_P(QualityReadOnce, LaterChangeOfCompressionDoesNotReachLaterFiles) {
    // The first read gives 0 (quality 100); any later read would give 100.
    host.compressions = {0, 100};
    // Both files are expected at quality 100, from the one read of 0. If b.bmp were encoded after
    // a second read, its bytes would differ from the expected ones.
    const Bytes first = addScreenshot("a.bmp", 48, 32, 1);
    const Bytes second = addScreenshot("b.bmp", 48, 32, 2);

    ASSERT_TRUE(ProcessScreenshots(GetParam(), host).completed());

    // One read for two files shows the quality is taken once, before the first encode.
    EXPECT_EQ(host.compressionReads, 1);
    const fs::path target = targetFolder(GetParam());
    EXPECT_EQ(readBytes(target / "a.jpg"), expectedTarget(GetParam(), first, 100));
    EXPECT_EQ(readBytes(target / "b.jpg"), expectedTarget(GetParam(), second, 100));
}

INSTANTIATE_TEST_SUITE_P(Actions, QualityReadOnce,
                         testing::Values(ProcessingAction::Convert, ProcessingAction::ConvertMove),
                         nameOfAction);

// The PNG faults need all five files written as PNG, so the faulty file sits among files of its
// own format.
bool pngFault(Fault fault) {
    return fault == Fault::TruncatedPng || fault == Fault::CorruptedPng || fault == Fault::NotAPng;
}

// The PNG file with one byte inside its first IDAT chunk's data flipped: the
// chunk's CRC no longer fits.
Bytes corrupted(Bytes png) {
    // Finds the first "IDAT" type bytes. The four bytes before them are the chunk's big-endian
    // length, and the chunk's data begins right after the type.
    static constexpr char kIdat[] = "IDAT";
    const auto type = std::search(png.begin(), png.end(), kIdat, kIdat + 4);
    const std::size_t data = static_cast<std::size_t>(type - png.begin()) + 4;
    // For example, bytes 00 00 01 2C give a length of 300, so the byte at data + 150 is flipped.
    // The chunk's framing stays intact and only its contents no longer match.
    const std::size_t length = std::size_t{type[-4]} << 24 | std::size_t{type[-3]} << 16 |
                               std::size_t{type[-2]} << 8 | std::size_t{type[-1]};
    png.at(data + length / 2) ^= 0x20;
    return png;
}

// Five 8×8 screenshots go in, one of them replaced by the case's fault. The run happens while the
// case's `during` holds. Every file is then checked by its place in the order the run met it.
TEST_P(FaultInOneOfFive, SourceFaultIsPassedOverTargetFaultStopsTheRun) {
    const FaultCase& c = GetParam();
    const bool png = pngFault(c.fault);
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "shot" + std::to_string(i) + (png ? ".png" : ".bmp");
        if (png) {
            addPngScreenshot(name, 8, 8, static_cast<unsigned>(i));
        } else {
            addScreenshot(name, 8, 8, static_cast<unsigned>(i));
        }
    }
    // The run takes the entries in directory order, which is not sorted; the
    // fault goes into whichever entry that order puts at the case's place.
    std::vector<std::string> order;
    // The listing uses the same extensions and the same folder order the run walks.
    ASSERT_TRUE(platform::listMatching(folder.shots.string(), {".bmp", ".png"}, order));
    ASSERT_EQ(order.size(), 5u);
    // `position` indexes this listing, so "First" and "Last" in the case names mean the first and
    // last file the run meets.
    const fs::path faulty = folder.shots / order[c.position];
    switch (c.fault) {
    case Fault::NotABitmap:
        // Nine text bytes under a .bmp name, which no image reader can accept.
        writeBytes(faulty, {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
        break;
    case Fault::TooLargeToWrite:
        // Overwrites the chosen entry with a 200×170 BMP of 600 × 170 = 102000 bytes of pixels,
        // beyond the 65536-byte limit. For Move the target is that file itself, so writing it must
        // fail.
        addScreenshot(order[c.position], 200, 170, 9);
        ASSERT_GT(fs::file_size(faulty), kTooLargeToWrite);
        break;
    case Fault::TruncatedPng: {
        // A valid 64×48 PNG cut to half its bytes, so decoding runs out of data part way.
        Bytes cut = pngFile(makePicture(64, 48, 9));
        cut.resize(cut.size() / 2);
        writeBytes(faulty, cut);
        break;
    }
    case Fault::CorruptedPng:
        writeBytes(faulty, corrupted(pngFile(makePicture(64, 48, 9))));
        break;
    case Fault::NotAPng:
        // GIF header bytes under a .png name, so the content does not match the PNG format.
        writeBytes(faulty, {'G', 'I', 'F', '8', '9', 'a', 8, 0, 8, 0, 0, 0, 0});
        break;
    case Fault::Directory:
        // A directory under the entry's name: it is listed like a screenshot but cannot be read as
        // a file.
        fs::remove(faulty);
        fs::create_directory(faulty);
        break;
    // These faults are made only by the case's `during`, after the snapshot below.
    case Fault::InUse:
    case Fault::Fifo:
        break;
    }
    // The byte snapshot skips the directory. In the FIFO case the entry is still a plain file
    // here, so its bytes are taken before `during` replaces it.
    std::map<std::string, Bytes> before;
    for (const std::string& name : order) {
        if (fs::is_regular_file(folder.shots / name)) {
            before[name] = readBytes(folder.shots / name);
        }
    }

    RunReport report;
    {
        // The holder lives only for the run. For example, a lowered file size limit is lifted when
        // the pointer drops at the brace, so the reads in the checks below are not limited.
        const std::shared_ptr<void> fault = c.during ? c.during(faulty) : nullptr;
        report = ProcessScreenshots(c.action, host);
    }

    // Only a target fault stops the run; every source fault is passed over.
    const bool stops = c.fault == Fault::TooLargeToWrite;
    EXPECT_EQ(report.completed(), !stops);
    EXPECT_EQ(host.calls, busyThenIdle(c.action));
    const fs::path target = targetFolder(c.action);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const fs::path targetFile = target / targetName(c.action, order[i]);
        // Entries before the fault are always handled, and entries after it only when the run went
        // on. With a write fault at 2, entries 0 and 1 are handled and 2 to 4 stay. With a bitmap
        // fault at 2, entries 0, 1, 3 and 4 are handled.
        const bool handled = i < c.position || (i > c.position && !stops);
        if (handled) {
            EXPECT_FALSE(fs::exists(folder.shots / order[i]));
            EXPECT_EQ(readBytes(targetFile), expectedTarget(c.action, before[order[i]]));
            expected.push_back(targetName(c.action, order[i]));
            continue;
        }
        // When the targets share the screenshots folder, an unhandled source is among the names
        // expected there. Otherwise it must have no target.
        if (target == folder.shots) {
            expected.push_back(order[i]);
        } else {
            EXPECT_FALSE(fs::exists(targetFile));
        }
        // With a directory fault, the only unhandled entry is the directory itself, because a
        // source fault never stops the run.
        if (c.fault == Fault::Directory) {
            EXPECT_TRUE(fs::is_directory(folder.shots / order[i]));
        } else if (c.fault == Fault::Fifo && i == c.position) {
            EXPECT_TRUE(fs::is_fifo(folder.shots / order[i]));
        } else {
            EXPECT_EQ(readBytes(folder.shots / order[i]), before[order[i]]);
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(target), expected);

    if (stops) {
        ASSERT_TRUE(report.failure.has_value());
        // The failure names the target of the stopped entry and carries a non-zero system error.
        // `handled` equals `position`, the count of entries before it.
        EXPECT_EQ(fs::path(report.failure->path).filename(),
                  fs::path(targetName(c.action, order[c.position])));
        EXPECT_NE(report.failure->systemError, 0);
        EXPECT_EQ(report.handled, c.position);
        EXPECT_TRUE(report.kept.empty());
    } else {
        // A source fault leaves exactly one kept entry, the faulty file, marked Unreadable with
        // either a system error or a text detail. The four other entries are handled.
        ASSERT_EQ(report.kept.size(), 1u);
        EXPECT_TRUE(names(report.kept[0].path, faulty)) << report.kept[0].path;
        EXPECT_EQ(report.kept[0].because, KeptBecause::Unreadable);
        EXPECT_TRUE(report.kept[0].systemError != 0 || !report.kept[0].detail.empty());
        EXPECT_EQ(report.handled, 4u);
    }
}

// Positions 0 and 4 put the fault at the run's edges; the other cases use the default, 2, in the
// middle.
INSTANTIATE_TEST_SUITE_P(
    SourceFaults, FaultInOneOfFive,
    testing::Values(
        FaultCase{"ConvertNotABitmapFirst", ProcessingAction::Convert, Fault::NotABitmap, 0},
        FaultCase{"ConvertMoveNotABitmap", ProcessingAction::ConvertMove, Fault::NotABitmap},
        FaultCase{"ConvertNotABitmapLast", ProcessingAction::Convert, Fault::NotABitmap, 4},
        FaultCase{"ConvertTruncatedPng", ProcessingAction::Convert, Fault::TruncatedPng},
        FaultCase{"ConvertMoveTruncatedPngLast", ProcessingAction::ConvertMove, Fault::TruncatedPng,
                  4},
        FaultCase{"ConvertCorruptedPng", ProcessingAction::Convert, Fault::CorruptedPng},
        FaultCase{"ConvertMoveCorruptedPngFirst", ProcessingAction::ConvertMove,
                  Fault::CorruptedPng, 0},
        FaultCase{"ConvertGifNamedPng", ProcessingAction::Convert, Fault::NotAPng},
        FaultCase{"ConvertDirectoryNamedBmp", ProcessingAction::Convert, Fault::Directory},
        FaultCase{"MoveDirectoryNamedBmpFirst", ProcessingAction::Move, Fault::Directory, 0},
        FaultCase{"MoveDirectoryNamedBmpLast", ProcessingAction::Move, Fault::Directory, 4}),
    [](const auto& row) { return std::string(row.param.name); });

// A folder as a player leaves it after updating the game mid-season: BMP and
// PNG screenshots side by side, one name taken in both formats, files whose
// names do not say what they hold, and an empty PNG.
class MixedFolder : public Processing, public testing::WithParamInterface<ProcessingAction> {};

// Every file must be decoded by its content, not its extension: "png-inside.bmp" holds PNG bytes
// and "bmp-inside.png" holds BMP bytes. "blank.png" has no bytes. The pair named Shot00001 must
// not overwrite each other.
TEST_P(MixedFolder, EachFileIsReadByItsContentAndNoneIsLost) {
    const ProcessingAction action = GetParam();
    struct Source {
        std::string name;
        Bytes file;
        image::Picture picture;
    };
    std::vector<Source> sources;
    const auto add = [&](const std::string& name, bool png, int width, int height, unsigned seed) {
        const image::Picture picture = makePicture(width, height, seed);
        sources.push_back({name, png ? pngFile(picture) : bmpFile(picture), picture});
    };
    add("Shot00001.bmp", false, 40, 30, 1);
    add("Shot00001.png", true, 40, 30, 2);
    add("Shot00002.png", true, 33, 21, 3);
    add("SHOT00003.PNG", true, 64, 48, 4);
    add("png-inside.bmp", true, 24, 16, 5);
    add("bmp-inside.png", false, 24, 16, 6);
    sources.push_back({"blank.png", {}, {}});
    for (const Source& source : sources) {
        writeBytes(folder.shots / source.name, source.file);
    }
    writeBytes(folder.shots / "notes.txt", {'n'});
    // Whichever of the two Shot00001 files the folder lists first keeps the plain name.
    std::vector<std::string> order;
    ASSERT_TRUE(platform::listMatching(folder.shots.string(), {".bmp", ".png"}, order));
    ASSERT_EQ(order.size(), sources.size());
    // True when the listing meets the .bmp of the Shot00001 pair before its .png.
    const bool bmpFirst = std::find(order.begin(), order.end(), "Shot00001.bmp") <
                          std::find(order.begin(), order.end(), "Shot00001.png");

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    EXPECT_EQ(host.calls, busyThenIdle(action));
    const fs::path target = targetFolder(action);
    std::vector<std::string> expectedNames;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        EXPECT_FALSE(fs::exists(folder.shots / source.name));
        std::string name = targetName(action, source.name);
        // Only converting maps both Shot00001 files to the same JPEG name; Move keeps their
        // distinct extensions. The one met second gets the " (2)" suffix.
        if (action != ProcessingAction::Move && name == "Shot00001.jpg" &&
            source.name.ends_with(bmpFirst ? ".png" : ".bmp")) {
            name = "Shot00001 (2).jpg";
        }
        expectedNames.push_back(name);
        // For Move the target is the file's own bytes. Otherwise it is the source picture encoded
        // at 75, the quality expectedTarget also assumes for this fixture's host.
        Bytes expected = source.file;
        if (action != ProcessingAction::Move) {
            expected.clear();
            ASSERT_TRUE(image::encodeJpeg(source.picture, 75, expected));
        }
        EXPECT_EQ(readBytes(target / name), expected) << name;
    }
    if (target == folder.shots) {
        expectedNames.push_back("notes.txt");
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(namesIn(target), expectedNames);
}

INSTANTIATE_TEST_SUITE_P(Actions, MixedFolder, testing::ValuesIn(kAllActions), nameOfAction);

// The target already holds exactly what the run would write. The same file identity afterwards
// shows it was neither replaced nor rewritten, and no " (2)" copy appears, yet the source is still
// deleted.
TEST_P(EachAction, IdenticalTargetIsKeptAndSourceDeleted) {
    const ProcessingAction action = GetParam();
    const Bytes bmp = addScreenshot("shot.bmp", 32, 24, 1);
    const fs::path existing = targetFolder(action) / targetName(action, "shot.bmp");
    const Bytes expected = expectedTarget(action, bmp);
    writeBytes(existing, expected);
    const vantrel::test::FileId before = fileId(existing);

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    EXPECT_FALSE(fs::exists(folder.shots / "shot.bmp"));
    EXPECT_EQ(fileId(existing), before);
    EXPECT_EQ(readBytes(existing), expected);
    EXPECT_EQ(namesIn(targetFolder(action)),
              std::vector<std::string>{existing.filename().string()});
}

// The user's own file sits at the plain name. The first picture becomes "shot (2)" and the second,
// different picture becomes "shot (3)".
TEST_P(EachAction, DifferentTargetIsNeverReplaced) {
    const ProcessingAction action = GetParam();
    const fs::path folderOut = targetFolder(action);
    const std::string ext = action == ProcessingAction::Move ? ".bmp" : ".jpg";
    const Bytes usersOwn{'u', 's', 'e', 'r'};
    writeBytes(folderOut / ("shot" + ext), usersOwn);

    const Bytes first = addScreenshot("shot.bmp", 32, 24, 1);
    ASSERT_TRUE(ProcessScreenshots(action, host).completed());
    const Bytes second = addScreenshot("shot.bmp", 32, 24, 2);
    ASSERT_TRUE(ProcessScreenshots(action, host).completed());
    // Handled again, the first picture finds its earlier copy and adds none.
    writeBytes(folder.shots / "shot.bmp", first);
    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    EXPECT_EQ(readBytes(folderOut / ("shot" + ext)), usersOwn);
    EXPECT_EQ(readBytes(folderOut / ("shot (2)" + ext)), expectedTarget(action, first));
    EXPECT_EQ(readBytes(folderOut / ("shot (3)" + ext)), expectedTarget(action, second));
    // In sorted order a space (32) comes before a dot (46), so both numbered names come before
    // "shot" + ext.
    EXPECT_EQ(namesIn(folderOut),
              (std::vector<std::string>{"shot (2)" + ext, "shot (3)" + ext, "shot" + ext}));
    EXPECT_FALSE(fs::exists(folder.shots / "shot.bmp"));
}

// A source without write permission still gets its target, but the test expects the source to be
// left in place.
TEST_P(EachAction, ReadOnlySourceIsHandledButStays) {
    const ProcessingAction action = GetParam();
    const Bytes bmp = addScreenshot("shot.bmp", 32, 24, 1);
    fs::permissions(folder.shots / "shot.bmp", fs::perms::owner_read | fs::perms::group_read);
    const fs::path target = targetFolder(action) / targetName(action, "shot.bmp");

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());
    EXPECT_EQ(readBytes(folder.shots / "shot.bmp"), bmp);
    EXPECT_EQ(readBytes(target), expectedTarget(action, bmp));
    const std::vector<std::string> afterFirst = namesIn(targetFolder(action));

    // The next run handles it again and finds its own earlier target.
    ASSERT_TRUE(ProcessScreenshots(action, host).completed());
    EXPECT_EQ(readBytes(folder.shots / "shot.bmp"), bmp);
    // No new numbered copy appears, because the second run finds an identical target.
    EXPECT_EQ(namesIn(targetFolder(action)), afterFirst);
}

INSTANTIATE_TEST_SUITE_P(Actions, EachAction, testing::ValuesIn(kAllActions), nameOfAction);

class WritingAction : public Processing, public testing::WithParamInterface<ProcessingAction> {};

// The copy-to path goes below a regular file, so its folder can never be made. The run fails, yet
// it has already made the busy and idle host calls, and the source keeps its bytes.
TEST_P(WritingAction, TargetFolderUnderRegularFileFailsRun) {
    const Bytes bmp = addScreenshot("shot.bmp", 16, 16, 1);
    writeBytes(folder.temp.path() / "afile", {'f'});
    host.copy = (folder.temp.path() / "afile" / "sub").string();

    EXPECT_FALSE(ProcessScreenshots(GetParam(), host).completed());

    EXPECT_EQ(host.calls, busyThenIdle(GetParam()));
    EXPECT_EQ(readBytes(folder.shots / "shot.bmp"), bmp);
}

INSTANTIATE_TEST_SUITE_P(Actions, WritingAction,
                         testing::Values(ProcessingAction::ConvertMove, ProcessingAction::Move),
                         nameOfAction);

// Move to a copy-to folder that is the screenshots folder under another spelling. The run must
// fail, and the unchanged file identity shows the source was never replaced by a copy of itself.
TEST_P(MoveOntoItself, FailsAndLeavesSourceUntouched) {
    const Bytes bmp = addScreenshot("shot.bmp", 16, 16, 1);
    const vantrel::test::FileId before = fileId(folder.shots / "shot.bmp");
    host.copy = GetParam().copyTo(folder.shots, folder.temp.path());

    EXPECT_FALSE(ProcessScreenshots(ProcessingAction::Move, host).completed());

    EXPECT_EQ(host.calls, busyThenIdle(ProcessingAction::Move));
    EXPECT_EQ(namesIn(folder.shots), std::vector<std::string>{"shot.bmp"});
    EXPECT_EQ(readBytes(folder.shots / "shot.bmp"), bmp);
    EXPECT_EQ(fileId(folder.shots / "shot.bmp"), before);
}

INSTANTIATE_TEST_SUITE_P(Spellings, MoveOntoItself,
                         testing::Values(SelfCase{"SameText",
                                                  [](const fs::path& shots, const fs::path&) {
                                                      return shots.string();
                                                  }},
                                         SelfCase{"TrailingSlash",
                                                  [](const fs::path& shots, const fs::path&) {
                                                      // With a trailing separator the text differs from
                                                      // the screenshots path while naming the same folder.
                                                      return shots.string() + "/";
                                                  }}),
                         [](const auto& row) { return std::string(row.param.name); });

// The game's BMP files are read from the file a band of rows at a time:
// pictures of several bands, stored in either row order, with padded rows and
// a last row stored without its padding, convert to what their decoded
// pictures give.
struct BandCase {
    const char* name;
    int width;
    int height; // negative for rows stored from the top down
    bool cutLastPadding;
};

class BandedBmp : public Processing, public testing::WithParamInterface<BandCase> {};

// The height's sign picks the stored row order, and storeRows lays out 24-bit rows to match. The
// expected JPEG comes from reading the same file whole, so any band or row mistake in the run
// shows as a mismatch.
TEST_P(BandedBmp, ConvertsAsItsDecodedPicture) {
    const BandCase& c = GetParam();
    image::test::BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    const int rows = c.height < 0 ? -c.height : c.height;
    // Mixes x and y and keeps the low 24 bits, so neighbouring pixels and rows differ, and a row
    // or band out of place changes the output.
    layout.pixels = image::test::storeRows(c.width, rows, 24, c.height < 0, [](int x, int y) {
        return (static_cast<std::uint32_t>(x) * 2654435761u ^
                static_cast<std::uint32_t>(y) * 40503u) &
               0xFFFFFFu;
    });
    // Drops the last row's padding: width 37 gives 111 bytes per row, 111 % 4 = 3, so (4 − 3) % 4
    // = 1 byte is cut. A row width that is a multiple of 4 would cut 0.
    if (c.cutLastPadding) {
        layout.pixels.resize(layout.pixels.size() -
                             static_cast<std::size_t>((4 - c.width * 3 % 4) % 4));
    }
    const Bytes bmp = image::test::buildBmp(layout);
    writeBytes(folder.shots / "Shot00001.bmp", bmp);

    // Convert writes the JPEG beside the source, in the screenshots folder.
    ASSERT_TRUE(ProcessScreenshots(ProcessingAction::Convert, host).completed());
    EXPECT_EQ(readBytes(folder.shots / "Shot00001.jpg"),
              expectedTarget(ProcessingAction::Convert, bmp));
    EXPECT_FALSE(fs::exists(folder.shots / "Shot00001.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BandedBmp,
                         testing::Values(BandCase{"BottomUp", 37, 200, false},
                                         BandCase{"TopDown", 37, -200, false},
                                         BandCase{"WholeBands", 16, 128, false},
                                         BandCase{"BottomUpLastRowUnpadded", 37, 130, true},
                                         BandCase{"TopDownLastRowUnpadded", 37, -130, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Every kind of screenshot reaches the encoder its own way: the game's BMP
// files in bands from the file (padded or not), PNG files in bands as they
// are decoded, and the rest decoded whole. Each converts to exactly what its
// decoded picture gives.
struct KindCase {
    const char* name;
    Bytes (*file)();
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

class PictureKind : public Processing, public testing::WithParamInterface<KindCase> {};

// Every kind is saved under a .bmp name, so only its content can decide how it is read. The report
// must count one handled file, the source's size and the JPEG's size.
TEST_P(PictureKind, ConvertsAsItsDecodedPicture) {
    const Bytes file = GetParam().file();
    writeBytes(folder.shots / "Shot00001.bmp", file);

    const RunReport report = ProcessScreenshots(ProcessingAction::Convert, host);

    ASSERT_TRUE(report.completed());
    EXPECT_TRUE(report.kept.empty());
    EXPECT_EQ(report.handled, 1u);
    EXPECT_EQ(report.sourceBytes, file.size());
    const Bytes jpeg = readBytes(folder.shots / "Shot00001.jpg");
    EXPECT_EQ(report.targetBytes, jpeg.size());
    EXPECT_EQ(jpeg, expectedTarget(ProcessingAction::Convert, file));
}

// Builds a 150×140 PNG of the given colour type, bit depth and interlacing from a test picture,
// row bytes filled pixel by pixel.
Bytes pngOf(tools::PngColour colour, int bitDepth, bool interlaced) {
    const image::Picture picture = makePicture(150, 140, 3);
    tools::PngImage png;
    png.width = picture.width;
    png.height = picture.height;
    png.colour = colour;
    png.bitDepth = bitDepth;
    png.interlaced = interlaced;
    // Rgba adds a fourth, fully opaque channel after the picture's three.
    const int channels = colour == tools::PngColour::Rgba ? 4 : 3;
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t value = c < 3 ? picture.rgb[i + static_cast<std::size_t>(c)] : 255;
            png.rows.push_back(value);
            // A 16-bit sample is the picture's byte followed by a low byte that varies by pixel.
            // The expected JPEG comes from reading this same file, so the run must match that
            // reading, whatever it does with the low byte.
            if (bitDepth == 16) {
                png.rows.push_back(static_cast<std::uint8_t>(i % 251));
            }
        }
    }
    return tools::encodePng(png);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureKind,
    testing::Values(
        KindCase{"EngineBmpUnpadded", [] { return image::test::noisyBmp(1366, 70, 1, false); }},
        KindCase{"TextbookBmpPadded", [] { return image::test::noisyBmp(1366, 70, 1, true); }},
        KindCase{"PaletteBmpDecodedWhole",
                 [] {
                     image::test::BmpLayout layout;
                     layout.width = 70;
                     layout.height = 90;
                     layout.bitCount = 8;
                     // Every palette entry is the same green except index 7, which is red. The
                     // pixels below use index 7 on diagonals every 8 steps and index 1 elsewhere,
                     // so a wrong palette lookup changes the picture.
                     layout.palette.assign(256, image::test::Rgb{10, 200, 30});
                     layout.palette[7] = {250, 0, 0};
                     layout.pixels = image::test::storeRows(
                         70, 90, 8, false, [](int x, int y) { return (x + y) % 8 == 0 ? 7u : 1u; });
                     return image::test::buildBmp(layout);
                 }},
        KindCase{"PngInBands", [] { return pngOf(tools::PngColour::Rgb, 8, false); }},
        KindCase{"PngSixteenBitAlphaInBands",
                 [] { return pngOf(tools::PngColour::Rgba, 16, false); }},
        KindCase{"InterlacedPngDecodedWhole",
                 [] { return pngOf(tools::PngColour::Rgb, 8, true); }}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace vantrel::watch::test
