// SPDX-License-Identifier: MIT
// The status-bar hints: each mouse-move handler's text, and when the panel is written.

#include "scripted_view.h"

#include "window/options_window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::test {
namespace {

using Handler = void (TFrmVantrel::*)();

// The edit beside the compression slider and its three scale labels all produce this one string.
// SameHintAcrossTheScaleIsWrittenOnce relies on that equality to expect a single panel write for
// all four.
const std::string kCompression = "Compression of jpg image, 0% best quality, 100% worst quality";

// One row per mouse-move handler: the member pointer is called on a fresh form, and afterwards the
// panel must hold text.
struct HintCase {
    const char* name;
    Handler handler;
    std::string text; // empty: the handler clears the panel
};

// Makes gtest print a failing row by its name instead of dumping the struct's bytes, which include
// a member pointer and a string.
void PrintTo(const HintCase& c, std::ostream* out) {
    *out << c.name;
}

class OwnHint : public testing::TestWithParam<HintCase> {};

TEST_P(OwnHint, ReplacesAnotherText) {
    const HintCase& c = GetParam();
    ScriptedView view;
    TFrmVantrel form(view);
    // The panel starts with text that no handler produces, so every row, including the clearing
    // ones, has to change the panel.
    view.panel = "another hint";

    (form.*c.handler)();

    EXPECT_EQ(view.panel, c.text);
    // Exactly one write, so the handler wrote its text once rather than leaving the seeded text or
    // writing it repeatedly.
    EXPECT_EQ(view.panelWrites, 1);
}

// The last lambda names each row after HintCase::name, so names must be unique and valid gtest
// identifiers. The last four rows expect an empty panel, which covers the form and group-box
// backgrounds.
INSTANTIATE_TEST_SUITE_P(
    Handlers, OwnHint,
    testing::Values(
        HintCase{"EditUtFolder", &TFrmVantrel::EditUtFolderMouseMove,
                 "Unreal Tournament 2004 Folder"},
        HintCase{"ButBrowseUtFolder", &TFrmVantrel::ButBrowseUtFolderMouseMove,
                 "Select the Unreal Tournament 2004 Folder"},
        HintCase{"SpinEditTimerInterVal", &TFrmVantrel::SpinEditTimerInterValMouseMove,
                 "Specifies the interval to check if UT 2004 is running"},
        HintCase{"EditCopyScreenshotsFolder", &TFrmVantrel::EditCopyScreenshotsFolderMouseMove,
                 "Copy Screenshots to Folder"},
        HintCase{"ButBrowseScreenshotsFolderLocation",
                 &TFrmVantrel::ButBrowseScreenshotsFolderLocationMouseMove,
                 "Select the Copy Screenshots to Folder"},
        HintCase{"editJpgCompression", &TFrmVantrel::editJpgCompressionMouseMove, kCompression},
        HintCase{"lbl0percetn", &TFrmVantrel::lbl0percetnMouseMove, kCompression},
        HintCase{"lbl50percent", &TFrmVantrel::lbl50percentMouseMove, kCompression},
        HintCase{"lbl100percent", &TFrmVantrel::lbl100percentMouseMove, kCompression},
        HintCase{"ChkBoxStartupMinimized", &TFrmVantrel::ChkBoxStartupMinimizedMouseMove,
                 "Make the program start up minimized to the system tray"},
        HintCase{"RadButConvertSreenshots", &TFrmVantrel::RadButConvertSreenshotsMouseMove,
                 "Convert bmp screenshots to jpg"},
        HintCase{"RadButCopyConvertSreenshots", &TFrmVantrel::RadButCopyConvertSreenshotsMouseMove,
                 "Convert bmp screenshots to jpg and move to the screenshots folder"},
        HintCase{"RadButCopySreenshots", &TFrmVantrel::RadButCopySreenshotsMouseMove,
                 "Move bmp screenshots to the screenshots folder"},
        HintCase{"RadButDisabled", &TFrmVantrel::RadButDisabledMouseMove,
                 "Don't convert or move screenshots"},
        HintCase{"WEBLabel1", &TFrmVantrel::WEBLabel1MouseMove, "Mail your comments or questions!"},
        HintCase{"WEBLabel2", &TFrmVantrel::WEBLabel2MouseMove, "Visit the Orlisk Website!"},
        HintCase{"FormClears", &TFrmVantrel::FormMouseMove, ""},
        HintCase{"GroupBox1Clears", &TFrmVantrel::GroupBox1MouseMove, ""},
        HintCase{"GroupBox2Clears", &TFrmVantrel::GroupBox2MouseMove, ""},
        HintCase{"GroupBox3Clears", &TFrmVantrel::GroupBox3MouseMove, ""}),
    [](const testing::TestParamInfo<HintCase>& row) { return std::string(row.param.name); });

// Drives ComponentMouseMove with each component listed below, none of which may touch the panel.
class NoHint : public testing::TestWithParam<Component> {};

TEST_P(NoHint, LeavesTheHintAsItWas) {
    ScriptedView view;
    TFrmVantrel form(view);
    view.panel = "the hint before";

    form.ComponentMouseMove(GetParam());

    EXPECT_EQ(view.panel, "the hint before");
    // This checks zero writes, not only unchanged text, because rewriting the same string would
    // still show up in the count.
    EXPECT_EQ(view.panelWrites, 0);
}

// The components without a mouse-move handler of their own: the headings, the information
// labels, the hidden images, the slider and the status bar.
INSTANTIATE_TEST_SUITE_P(Components, NoHint,
                         testing::Values(Component::lblUtFolderLocation,
                                         Component::lblTimerInterval,
                                         Component::lblScreenshotsfolder,
                                         Component::lblJpgCompression, Component::Label2,
                                         Component::lblInfo1, Component::Label1,
                                         Component::imgIconEnabled, Component::ImgIconConverting,
                                         Component::ImgIconDisabled,
                                         Component::TrackBarJpgCompression, Component::StatusBar),
                         [](const testing::TestParamInfo<Component>& row) {
                             // Test names come from each component's placement record, so every
                             // listed component needs a distinct placement name.
                             return std::string(placementOf(row.param).name);
                         });

// A sequence of handler calls that starts from a chosen panel text, together with the final text
// and the total writes over the whole sequence.
struct PathCase {
    const char* name;
    std::string before;
    std::vector<Handler> moves;
    std::string text;
    // This equals the number of moves whose hint differs from the text already in the panel when
    // they run.
    int writes;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class HintPath : public testing::TestWithParam<PathCase> {};

TEST_P(HintPath, WritesThePanelOnlyWhenItsTextChanges) {
    const PathCase& c = GetParam();
    ScriptedView view;
    TFrmVantrel form(view);
    view.panel = c.before;

    // All moves run in order on one form, so each handler sees the panel the previous one left.
    for (Handler move : c.moves) {
        (form.*move)();
    }

    EXPECT_EQ(view.panel, c.text);
    EXPECT_EQ(view.panelWrites, c.writes);
}

// Worked case for ClearedGroupThenTheGapWritesOnce: the radio button writes its text (1),
// GroupBox1 clears the panel (2), and the form finds it already empty and writes nothing, for a
// total of 2. ComparedWithCase shows the comparison is case-sensitive, because a lower-case copy
// of the hint is still replaced.
INSTANTIATE_TEST_SUITE_P(
    Moves, HintPath,
    testing::Values(
        PathCase{"NextControlReplacesTheHint",
                 "",
                 {&TFrmVantrel::EditUtFolderMouseMove, &TFrmVantrel::ButBrowseUtFolderMouseMove},
                 "Select the Unreal Tournament 2004 Folder",
                 2},
        PathCase{"MovesWithinOneControlWriteOnce",
                 "",
                 {&TFrmVantrel::EditUtFolderMouseMove, &TFrmVantrel::EditUtFolderMouseMove,
                  &TFrmVantrel::EditUtFolderMouseMove},
                 "Unreal Tournament 2004 Folder",
                 1},
        PathCase{"SameHintAcrossTheScaleIsWrittenOnce",
                 "",
                 {&TFrmVantrel::editJpgCompressionMouseMove, &TFrmVantrel::lbl0percetnMouseMove,
                  &TFrmVantrel::lbl50percentMouseMove, &TFrmVantrel::lbl100percentMouseMove},
                 kCompression,
                 1},
        PathCase{"ClearedGroupThenTheGapWritesOnce",
                 "",
                 {&TFrmVantrel::RadButConvertSreenshotsMouseMove, &TFrmVantrel::GroupBox1MouseMove,
                  &TFrmVantrel::FormMouseMove},
                 "",
                 2},
        PathCase{"EmptyPanelIsNotClearedAgain",
                 "",
                 {&TFrmVantrel::FormMouseMove, &TFrmVantrel::GroupBox2MouseMove,
                  &TFrmVantrel::GroupBox3MouseMove},
                 "",
                 0},
        PathCase{"TextCarriedOverIsNotWrittenAgain",
                 "Visit the Orlisk Website!",
                 {&TFrmVantrel::WEBLabel2MouseMove},
                 "Visit the Orlisk Website!",
                 0},
        PathCase{"ComparedWithCase",
                 "unreal tournament 2004 folder",
                 {&TFrmVantrel::EditUtFolderMouseMove},
                 "Unreal Tournament 2004 Folder",
                 1}),
    [](const testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace vantrel::window::test
