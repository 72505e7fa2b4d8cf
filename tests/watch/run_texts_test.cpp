// SPDX-License-Identifier: MIT
// What the player reads about a run: the note after it, the warning and the
// log's lines, and the cycle that hands them on once a game has closed.

#include "fixtures.h"

#include "platform/file_system.h"
#include "watch/run_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::watch::test {
namespace {

using settings::ProcessingAction;

// One byte count and the exact text sizeText must give for it.
struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

class SizeText : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeText, ReadsAsPeopleSayIt) {
    EXPECT_EQ(sizeText(GetParam().bytes), GetParam().text);
}

// The rows fix decimal units of 1000 and singular "byte" for 1. 1000 reads as 1.0 KB while 230'400
// reads as 230 KB with no decimal. 999'950 reads as 1.0 MB, so rounding carries into the next
// unit.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeText,
                         testing::Values(SizeCase{0, "0 bytes"}, SizeCase{1, "1 byte"},
                                         SizeCase{999, "999 bytes"}, SizeCase{1000, "1.0 KB"},
                                         SizeCase{230'400, "230 KB"}, SizeCase{999'950, "1.0 MB"},
                                         SizeCase{6'200'000, "6.2 MB"},
                                         SizeCase{71'400'000, "71.4 MB"},
                                         SizeCase{1'200'000'000, "1.2 GB"}));

// Error 0 and an empty detail are the defaults, and the last field is always left empty.
KeptSource kept(const std::string& path, KeptBecause because, int error = 0,
                std::string detail = {}) {
    return {path, because, error, std::move(detail), std::nullopt};
}

struct NoteCase {
    const char* name;
    ProcessingAction action;
    std::size_t handled;
    std::vector<KeptSource> kept;
    std::string note;
};

// gtest prints a failing row by its name instead of dumping its bytes.
void PrintTo(const NoteCase& c, std::ostream* out) {
    *out << c.name;
}

class RunNote : public testing::TestWithParam<NoteCase> {};

TEST_P(RunNote, SaysWhatWasDoneWhereAndWhatWasKept) {
    const NoteCase& c = GetParam();
    RunReport report;
    report.handled = c.handled;
    // The sizes are fixed so every note that shows sizes carries the same two figures, 71.4 MB and
    // 6.2 MB.
    report.sourceBytes = 71'400'000;
    report.targetBytes = 6'200'000;
    report.kept = c.kept;
    report.targetFolder = "/home/me/Shots";
    EXPECT_EQ(runNoteText(c.action, report), c.note);
}

// The rows show that only ConvertMove and Move name the target folder. Kept files follow on lines
// joined by "\r\n", counted by reason, with TargetGone counted under "changed while handled"
// alongside Changed.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RunNote,
    testing::Values(
        NoteCase{"Convert",
                 ProcessingAction::Convert,
                 12,
                 {},
                 "12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB"},
        NoteCase{"ConvertOne",
                 ProcessingAction::Convert,
                 1,
                 {},
                 "1 screenshot converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB"},
        NoteCase{"ConvertMove",
                 ProcessingAction::ConvertMove,
                 12,
                 {},
                 "12 screenshots converted to JPEG in /home/me/Shots: 71.4 MB \xe2\x86\x92 6.2 MB"},
        NoteCase{"Move", ProcessingAction::Move, 12, {}, "12 screenshots moved to /home/me/Shots"},
        NoteCase{"MoveWithTwoUnreadable",
                 ProcessingAction::Move,
                 3,
                 {kept("/s/a.bmp", KeptBecause::Unreadable, platform::kNotARegularFile),
                  kept("/s/b.bmp", KeptBecause::Unreadable, 0, "file is truncated")},
                 "3 screenshots moved to /home/me/Shots\r\n2 kept: could not be read"},
        NoteCase{
            "ConvertWithEveryKindKept",
            ProcessingAction::Convert,
            2,
            {kept("/s/a.bmp", KeptBecause::Unreadable, 0, "not a BMP file"),
             kept("/s/b.bmp", KeptBecause::Changed), kept("/s/c.bmp", KeptBecause::TargetGone)},
            "2 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB\r\n1 kept: could not "
            "be read\r\n2 kept: changed while handled"}),
    [](const auto& row) { return std::string(row.param.name); });

// Each log line names the action and the full path. An Unreadable file with kFileEndedEarly gets
// that error's text, and a failure adds a final "stopped at" line. Here 2'000'000 and 300'000
// bytes read as 2.0 MB and 300 KB.
TEST(RunLog, OneLineForTheRunEachKeptFileAndTheStop) {
    RunReport report;
    report.handled = 2;
    report.sourceBytes = 2'000'000;
    report.targetBytes = 300'000;
    report.targetFolder = "/c";
    report.kept = {kept("/s/a.bmp", KeptBecause::Unreadable, platform::kFileEndedEarly),
                   kept("/s/b.bmp", KeptBecause::TargetGone)};
    report.failure = RunFailure{"/c/d.jpg", 0, "not enough memory"};

    EXPECT_EQ(runLogLines(ProcessingAction::ConvertMove, report),
              (std::vector<std::string>{
                  "ConvertMove: 2 screenshots converted to JPEG in /c: 2.0 MB \xe2\x86\x92 300 KB",
                  "kept /s/a.bmp: could not be read: the file ends early",
                  "kept /s/b.bmp: its new file was removed before the screenshot could go",
                  "stopped at /c/d.jpg: not enough memory"}));
}

// With seven kept files, the warning lists them by file name alone, separated by '\r'. It stops
// after the fifth and counts the other two as "and 2 more".
TEST(RunWarning, NamesAFewKeptFilesThenCountsTheRest) {
    std::vector<KeptSource> many;
    for (int i = 1; i <= 7; ++i) {
        many.push_back(kept("/s/Shot0000" + std::to_string(i) + ".bmp", KeptBecause::Unreadable, 0,
                            "file is truncated"));
    }
    const std::string text = runWarningText(ProcessingAction::Convert, nullptr, many);
    EXPECT_EQ(text.substr(0, std::string(kConvertFailureText).size()), kConvertFailureText);
    EXPECT_NE(text.find("\rShot00005.bmp: could not be read: file is truncated\rand 2 more"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Shot00006"), std::string::npos);
}

// The cycle hands the run's note and log lines on: a note only after a run that
// did something, clicked to open where the results went.
TEST(RunNote, FollowsARunThatDidSomethingOnly) {
    GameFolder folder;
    ScriptedHost host;
    WatchCycle cycle{host};
    host.action = ProcessingAction::ConvertMove;
    host.ut = folder.game.string();
    host.copy = folder.copyTo.string();
    // The host's window states are scripted tick by tick, and the test takes each following pair
    // of ticks as one run.
    host.windows = {true, false, true, false};

    cycle.TimerTimer();
    cycle.TimerTimer();
    // A run that finds nothing still writes a log line but gives no note.
    EXPECT_TRUE(host.notes.empty()) << "a run that found nothing said something";
    EXPECT_EQ(host.logLines, std::vector<std::string>{"ConvertMove: no screenshots"});

    writeBytes(folder.shots / "shot.bmp", bmpFile(makePicture(16, 16, 1)));
    cycle.TimerTimer();
    cycle.TimerTimer();
    ASSERT_EQ(host.notes.size(), 1u);
    // rfind from position 0 equal to 0 is a prefix check, since the rest of the note holds the
    // temporary folder's path.
    EXPECT_EQ(host.notes[0].first.rfind("1 screenshot converted to JPEG in ", 0), 0u);
    // The note's second part is what a click opens: the copy-to folder, where ConvertMove puts its
    // results.
    EXPECT_EQ(host.notes[0].second, folder.copyTo.string());
    EXPECT_EQ(host.logLines.back().rfind("ConvertMove: 1 screenshot converted", 0), 0u);
}

} // namespace
} // namespace vantrel::watch::test
