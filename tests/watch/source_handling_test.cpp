// SPDX-License-Identifier: MIT
// What a run does with its sources and targets beyond their content: a source
// that changes while it is handled, the capture time and read-only state its
// target keeps, and the leftovers of interrupted runs.

#include "source_handling_fixture.h"

#include "platform/file_system.h"
#include "support/write_step_hook.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vantrel::watch::test {
namespace {

using platform::WriteStep;
using settings::ProcessingAction;
using vantrel::test::folderContents;
using vantrel::test::modifiedTime;
using vantrel::test::ScopedWriteStepHook;
using vantrel::test::setModifiedTime;

// ------------------------------------------------ a source changed meanwhile

enum class Change {
    Appended,                  // the size grows
    RestWrittenAfterRead,      // a file still being written, copied half-way
    RewrittenInPlace,          // same size: only the last-write time moves
    ReplacedBySameSizeAndTime, // only the file's identity differs
};

enum class Before {
    Nothing,
    IdenticalTarget,     // an earlier copy the run finds and does not write
    OtherFileUnderName,  // the run writes "shot (2)" instead
    ReadOnlySourceAlone, // Move then writes a read-only copy
};

struct ChangeCase {
    std::string name;
    ProcessingAction action;
    Change change;
    Before before;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<ChangeCase> changeCases() {
    std::vector<ChangeCase> cases;
    for (const ProcessingAction action : kAllActions) {
        const std::string a = actionName(action);
        cases.push_back({a + "AppendedAfterRead", action, Change::Appended, Before::Nothing});
        cases.push_back(
            {a + "RewrittenInPlace", action, Change::RewrittenInPlace, Before::Nothing});
        cases.push_back({a + "ReplacedBySameSizeAndTime", action, Change::ReplacedBySameSizeAndTime,
                         Before::Nothing});
        cases.push_back({a + "AppendedWhereIdenticalTargetWasKept", action, Change::Appended,
                         Before::IdenticalTarget});
        cases.push_back({a + "AppendedWhereNumberedTargetWasWritten", action, Change::Appended,
                         Before::OtherFileUnderName});
        cases.push_back(
            {a + "ReadOnlySourceAppended", action, Change::Appended, Before::ReadOnlySourceAlone});
    }
    // Half a BMP does not convert, so only a copy gets that far.
    cases.push_back({"MoveRestWrittenAfterRead", ProcessingAction::Move,
                     Change::RestWrittenAfterRead, Before::Nothing});
    return cases;
}

class SourceChangedWhileHandled : public SourceHandling,
                                  public testing::WithParamInterface<ChangeCase> {
protected:
    // The source as the case has it, and what was there before the run.
    void layOut(const ChangeCase& c) {
        full = bmpFile(makePicture(48, 32, 1));
        initial =
            c.change == Change::RestWrittenAfterRead
                ? Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2))
                : full;
        source = folder.shots / "shot.bmp";
        target = targetOf(c.action, "shot.bmp");
        // Where the run puts what it made of the source.
        placed = c.before == Before::OtherFileUnderName
                     ? target.parent_path() / ("shot (2)" + target.extension().string())
                     : target;
        writeBytes(source, initial);
        // A time long past, so a rewrite however soon after the read moves it.
        setModifiedTime(source, kCaptureTime);
        if (c.before == Before::IdenticalTarget) {
            writeBytes(target, targetContent(c.action, full));
            setModifiedTime(target, kEarlierRunTime);
        } else if (c.before == Before::OtherFileUnderName) {
            writeBytes(target, {'u', 's', 'e', 'r'});
        } else if (c.before == Before::ReadOnlySourceAlone) {
            fs::permissions(source, fs::perms::owner_read | fs::perms::group_read);
        }
    }

    // The change, once, wherever the test makes it.
    void changeOnce(const ChangeCase& c) {
        if (!changed) {
            changed = true;
            after = change(c);
        }
    }

    Bytes full;
    Bytes initial;
    fs::path source;
    fs::path target;
    fs::path placed;
    bool changed = false;
    Bytes after;

    // Makes the change as another program would, and returns the source's new
    // content.
    Bytes change(const ChangeCase& c) {
        Bytes content = initial;
        // A read-only file is made writable for the change and read-only
        // again, as its owner would have to.
        const fs::perms mode = fs::status(source).permissions();
        fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);
        switch (c.change) {
        case Change::Appended: {
            const Bytes tail{'m', 'o', 'r', 'e'};
            std::ofstream(source, std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(tail.data()), 4);
            content.insert(content.end(), tail.begin(), tail.end());
            break;
        }
        case Change::RestWrittenAfterRead:
            std::ofstream(source, std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(full.data() + initial.size()),
                       static_cast<std::streamsize>(full.size() - initial.size()));
            content = full;
            break;
        case Change::RewrittenInPlace: {
            std::fstream file(source, std::ios::binary | std::ios::in | std::ios::out);
            content[100] = static_cast<std::uint8_t>(~content[100]);
            file.seekp(100);
            file.put(static_cast<char>(content[100]));
            break;
        }
        case Change::ReplacedBySameSizeAndTime:
            content = bmpFile(makePicture(48, 32, 2));
            writeBytes(folder.shots / "incoming", content);
            setModifiedTime(folder.shots / "incoming", kCaptureTime);
            fs::rename(folder.shots / "incoming", source);
            break;
        }
        fs::permissions(source, mode);
        return content;
    }
};

TEST_P(SourceChangedWhileHandled, SourceStaysTargetIsTakenBackAndRunGoesOn) {
    const ChangeCase& c = GetParam();
    layOut(c);
    std::map<std::string, std::string> before = folderContents(target.parent_path());
    before.erase("shot.bmp");
    const vantrel::test::FileId targetId = vantrel::test::fileId(target);

    // Once the run has read the source and written what it read to disk,
    // before that is published under its name or a numbered one; where the run
    // finds its target already there and publishes nothing, once it has found
    // it, if not before.
    RunReport report;
    {
        ScopedWriteStepHook hook([&](WriteStep step, const std::string& path) {
            if (step == WriteStep::TemporaryWritten &&
                fs::path(path).filename() == target.filename()) {
                changeOnce(c);
            }
        });
        ScopedRunStepHook runStep([&](RunStep step, const std::string&) {
            if (step == RunStep::TargetPlaced && c.before == Before::IdenticalTarget) {
                changeOnce(c);
            }
        });
        report = ProcessScreenshots(c.action, host);
    }

    ASSERT_TRUE(changed);
    EXPECT_TRUE(report.completed());
    EXPECT_EQ(report.handled, 0u);
    ASSERT_EQ(report.kept.size(), 1u);
    EXPECT_EQ(report.kept[0].because, KeptBecause::Changed);
    EXPECT_TRUE(names(report.kept[0].path, source)) << report.kept[0].path;
    EXPECT_EQ(host.calls, busyThenIdle(c.action));
    EXPECT_EQ(readBytes(source), after);
    std::map<std::string, std::string> now = folderContents(target.parent_path());
    now.erase("shot.bmp");
    EXPECT_EQ(now, before);
    if (c.before == Before::IdenticalTarget) {
        EXPECT_EQ(vantrel::test::fileId(target), targetId);
        EXPECT_EQ(modifiedTime(target), kEarlierRunTime);
    }
}

// Sources are deleted on a thread of their own, a little after the run has
// found them unchanged. One that changes in between is looked at once more
// and stays, beside the target made of what was read.
TEST_P(SourceChangedWhileHandled, ChangedJustBeforeDeletionStaysBesideItsTarget) {
    const ChangeCase& c = GetParam();
    layOut(c);

    RunReport report;
    {
        ScopedRunStepHook runStep([&](RunStep step, const std::string&) {
            if (step == RunStep::SourceRemoving) {
                changeOnce(c);
            }
        });
        report = ProcessScreenshots(c.action, host);
    }

    ASSERT_TRUE(changed);
    EXPECT_TRUE(report.completed());
    EXPECT_EQ(report.handled, 0u);
    ASSERT_EQ(report.kept.size(), 1u);
    EXPECT_EQ(report.kept[0].because, KeptBecause::Changed);
    EXPECT_EQ(host.calls, busyThenIdle(c.action));
    EXPECT_EQ(readBytes(source), after);
    EXPECT_EQ(readBytes(placed), targetContent(c.action, initial));
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceChangedWhileHandled, testing::ValuesIn(changeCases()),
                         [](const auto& row) { return row.param.name; });

class SourceRemovedWhileHandled : public SourceHandling,
                                  public testing::WithParamInterface<ProcessingAction> {};

TEST_P(SourceRemovedWhileHandled, TargetStaysAsTheOnlyCopy) {
    const ProcessingAction action = GetParam();
    const Bytes bmp = bmpFile(makePicture(48, 32, 1));
    const fs::path source = folder.shots / "shot.bmp";
    const fs::path target = targetOf(action, "shot.bmp");
    writeBytes(source, bmp);
    bool removed = false;
    bool completed = false;
    {
        ScopedWriteStepHook hook([&](WriteStep step, const std::string& path) {
            if (step == WriteStep::TemporaryWritten &&
                fs::path(path).filename() == target.filename()) {
                removed = fs::remove(source);
            }
        });
        completed = ProcessScreenshots(action, host).completed();
    }

    ASSERT_TRUE(removed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(host.calls, busyThenIdle(action));
    EXPECT_EQ(readBytes(target), targetContent(action, bmp));
}

INSTANTIATE_TEST_SUITE_P(Actions, SourceRemovedWhileHandled, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

// A target deleted or replaced by hand while the run goes on, before its
// source is deleted: the source stays, or no copy would be left at all.
enum class TargetFate { Deleted, Replaced };

struct TargetCase {
    std::string name;
    ProcessingAction action;
    TargetFate fate;
    // The target was there before the run, holding what the run would write.
    bool foundThere;
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

class TargetGoneWhileHandled : public SourceHandling,
                               public testing::WithParamInterface<TargetCase> {};

TEST_P(TargetGoneWhileHandled, SourceStaysAndTheRunSaysSo) {
    const TargetCase& c = GetParam();
    const Bytes bmp = bmpFile(makePicture(48, 32, 1));
    const Bytes other = bmpFile(makePicture(48, 32, 2));
    const fs::path source = folder.shots / "shot.bmp";
    const fs::path target = targetOf(c.action, "shot.bmp");
    writeBytes(source, bmp);
    writeBytes(folder.shots / "later.bmp", other);
    if (c.foundThere) {
        writeBytes(target, targetContent(c.action, bmp));
    }
    RunReport report;
    {
        ScopedRunStepHook runStep([&](RunStep step, const std::string& path) {
            if (step != RunStep::SourceRemoving || !names(path, source)) {
                return;
            }
            fs::remove(target);
            if (c.fate == TargetFate::Replaced) {
                writeBytes(target, targetContent(c.action, bmp));
            }
        });
        report = ProcessScreenshots(c.action, host);
    }

    EXPECT_TRUE(report.completed());
    EXPECT_EQ(readBytes(source), bmp);
    ASSERT_EQ(report.kept.size(), 1u);
    EXPECT_TRUE(names(report.kept[0].path, source)) << report.kept[0].path;
    EXPECT_EQ(report.kept[0].because, KeptBecause::TargetGone);
    // The other screenshot is handled as usual.
    EXPECT_EQ(report.handled, 1u);
    EXPECT_FALSE(fs::exists(folder.shots / "later.bmp"));
    EXPECT_EQ(readBytes(targetOf(c.action, "later.bmp")), targetContent(c.action, other));
}

std::vector<TargetCase> targetCases() {
    std::vector<TargetCase> cases;
    for (const ProcessingAction action : kAllActions) {
        const std::string a = actionName(action);
        cases.push_back({a + "Deleted", action, TargetFate::Deleted, false});
        cases.push_back({a + "ReplacedByACopy", action, TargetFate::Replaced, false});
        cases.push_back({a + "FoundThereThenDeleted", action, TargetFate::Deleted, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetGoneWhileHandled, testing::ValuesIn(targetCases()),
                         [](const auto& row) { return row.param.name; });

// ------------------------------------------------------------ capture time

class CaptureTime : public SourceHandling, public testing::WithParamInterface<ProcessingAction> {};

TEST_P(CaptureTime, EveryTargetKeepsItsSourcesTime) {
    const ProcessingAction action = GetParam();
    const std::int64_t times[] = {kCaptureTime, kCaptureTime + 86'400'500'000'000};
    const char* names[] = {"a.bmp", "b.bmp"};
    for (int i = 0; i < 2; ++i) {
        writeBytes(folder.shots / names[i], bmpFile(makePicture(24, 16, static_cast<unsigned>(i))));
        setModifiedTime(folder.shots / names[i], times[i]);
    }

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(fs::exists(folder.shots / names[i]));
        EXPECT_EQ(modifiedTime(targetOf(action, names[i])), times[i]);
    }
}

TEST_P(CaptureTime, IdenticalTargetKeepsItsOwnTime) {
    const ProcessingAction action = GetParam();
    const Bytes bmp = bmpFile(makePicture(24, 16, 1));
    const fs::path target = targetOf(action, "shot.bmp");
    writeBytes(target, targetContent(action, bmp));
    setModifiedTime(target, kEarlierRunTime);
    writeBytes(folder.shots / "shot.bmp", bmp);
    setModifiedTime(folder.shots / "shot.bmp", kCaptureTime);

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    EXPECT_FALSE(fs::exists(folder.shots / "shot.bmp"));
    EXPECT_EQ(readBytes(target), targetContent(action, bmp));
    EXPECT_EQ(modifiedTime(target), kEarlierRunTime);
}

INSTANTIATE_TEST_SUITE_P(Actions, CaptureTime, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

// ------------------------------------------------- leftovers of earlier runs

class Leftovers : public SourceHandling, public testing::WithParamInterface<ProcessingAction> {};

TEST_P(Leftovers, RunRemovesStaleTemporariesWhereItWritesAndNothingElse) {
    const ProcessingAction action = GetParam();
    const std::map<std::string, std::string> kept{{".Shot.jpg.f1R7Kj", "another program's"},
                                                  {"Shot.jpg", "the user's"}};
    for (const fs::path& where : {folder.shots, folder.copyTo}) {
        for (const auto& [name, content] : kept) {
            vantrel::test::writeText(where / name, content);
        }
        vantrel::test::writeText(where / ".Shot00036.jpg.vantrel-tmp-f1R7Kj", "half a picture");
    }

    // Nothing to handle: the run completes without touching the tray.
    EXPECT_TRUE(ProcessScreenshots(action, host).completed());

    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(folderContents(folder.shots), kept);
    // Convert writes nothing into the copy-to folder, so it leaves it alone.
    std::map<std::string, std::string> copyTo = kept;
    if (action == ProcessingAction::Convert) {
        copyTo[".Shot00036.jpg.vantrel-tmp-f1R7Kj"] = "half a picture";
    }
    EXPECT_EQ(folderContents(folder.copyTo), copyTo);
}

INSTANTIATE_TEST_SUITE_P(Actions, Leftovers, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

} // namespace
} // namespace vantrel::watch::test
