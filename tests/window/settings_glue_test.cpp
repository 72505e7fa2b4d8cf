// SPDX-License-Identifier: MIT
// LoadSettings and SaveSettings: the settings file beside the executable and the
// controls, on a scripted view and real files.

#include "scripted_view.h"

#include "settings/settings.h"
#include "window/options_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::test {
namespace {

using settings::ProcessingAction;

// gtest uses the returned name as the case's suffix, so the names must be unique and contain only
// letters, digits and underscores.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The file to write, or none, followed by what every control and FirstRun should hold after
// LoadSettings.
struct LoadCase {
    const char* name;
    std::optional<std::string> file; // none: no file at all
    std::string utFolder;
    std::string copyFolder;
    int interval;
    int position;
    bool minimized;
    std::optional<ProcessingAction> action;
    bool firstRun;
};

// Makes gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class Load : public testing::TestWithParam<LoadCase> {};

TEST_P(Load, FillsEveryControlAndTheFirstRunFlag) {
    const LoadCase& c = GetParam();
    Desk desk;
    if (c.file) {
        vantrel::test::writeText(desk.settingsFile, *c.file);
    }
    ScriptedView view;
    view.executable = desk.executable;
    // Values other than the window's own, so that a control left untouched shows.
    view.edits[Edit::EditUtFolder] = "stale";
    view.edits[Edit::EditCopyScreenshotsFolder] = "stale";
    view.spinValue = 4321;
    view.position = 77;
    view.checks[Check::ChkBoxStartupMinimized] = !c.minimized;
    TFrmVantrel form(view);
    // FirstRun is preset to the opposite of the expected value, so the check fails if LoadSettings
    // leaves it untouched.
    form.FirstRun = !c.firstRun;

    form.LoadSettings();

    EXPECT_EQ(view.edits[Edit::EditUtFolder], c.utFolder);
    EXPECT_EQ(view.edits[Edit::EditCopyScreenshotsFolder], c.copyFolder);
    EXPECT_EQ(view.spinValue, c.interval);
    EXPECT_EQ(view.position, c.position);
    EXPECT_EQ(view.checks[Check::ChkBoxStartupMinimized], c.minimized);
    EXPECT_EQ(form.selectedAction(), c.action);
    // Counts the checked action buttons: exactly one with an action, none for nullopt. This
    // catches a load that leaves two buttons on.
    int checkedButtons = 0;
    for (Check button : {Check::RadButConvertSreenshots, Check::RadButCopyConvertSreenshots,
                         Check::RadButCopySreenshots, Check::RadButDisabled}) {
        checkedButtons += view.checks[button] ? 1 : 0;
    }
    EXPECT_EQ(checkedButtons, c.action ? 1 : 0);
    if (c.action) {
        EXPECT_TRUE(view.checks[buttonOf(*c.action)]);
    }
    EXPECT_EQ(form.FirstRun, c.firstRun);
    // Loading never makes the file.
    EXPECT_EQ(std::filesystem::exists(desk.settingsFile), c.file.has_value());
}

// A constexpr optional that can fill the action field of the cases below directly.
constexpr auto kDisabled = std::optional(ProcessingAction::Disabled);

// Out-of-range Timer and Compression values come back at the ends of the view's clamps. Among the
// action keys, the last one set wins: Convert=1 and move=1 give Move. A Convert key with no
// disable key still loads as Disabled.
INSTANTIATE_TEST_SUITE_P(
    Files, Load,
    testing::Values(
        LoadCase{"NoFileGivesTheDefaults", std::nullopt, "", "", 250, 25, false, kDisabled, true},
        LoadCase{"EveryValueFromTheFile",
                 "[Settings]\nUT 2004 Folder=/games/UT2004\nScreenshot Folder=/home/me/shots\n"
                 "Timer=1000\nCompression=40\nMinimized=1\nConvert=0\nConvertmove=1\nmove=0\n"
                 "disable=0\nfirstrun=0\n",
                 "/games/UT2004", "/home/me/shots", 1000, 40, true, ProcessingAction::ConvertMove,
                 false},
        LoadCase{"IntervalBelowTheRange", "[Settings]\nTimer=0\n", "", "", 1, 25, false, kDisabled,
                 true},
        LoadCase{"IntervalAboveTheRange", "[Settings]\nTimer=12000\n", "", "", 9999, 25, false,
                 kDisabled, true},
        LoadCase{"CompressionBelowTheRange", "[Settings]\nCompression=-3\n", "", "", 250, 0, false,
                 kDisabled, true},
        LoadCase{"CompressionAboveTheRange", "[Settings]\nCompression=250\n", "", "", 250, 100,
                 false, kDisabled, true},
        LoadCase{"AllFourActionKeysFalseLeaveNoneChecked",
                 "[Settings]\nConvert=0\nConvertmove=0\nmove=0\ndisable=0\n", "", "", 250, 25,
                 false, std::nullopt, true},
        LoadCase{"LastTrueActionKeyWins", "[Settings]\nConvert=1\nmove=1\ndisable=0\n", "", "", 250,
                 25, false, ProcessingAction::Move, true},
        LoadCase{"ConvertKeptWhenDisableIsFalse", "[Settings]\nConvert=1\ndisable=0\n", "", "", 250,
                 25, false, ProcessingAction::Convert, true},
        LoadCase{"ConvertWithoutADisableKeyGivesDisabled", "[Settings]\nConvert=1\n", "", "", 250,
                 25, false, kDisabled, true}),
    caseName<LoadCase>);

// The expected values of the four action keys run together, so Move gives "0010".
struct SaveCase {
    const char* name;
    int spinValue; // what the field reads: its text as typed, or 1 for no number
    std::optional<ProcessingAction> action;
    std::string timerKey;
    std::string actionKeys; // Convert, Convertmove, move, disable
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class Save : public testing::TestWithParam<SaveCase> {};

TEST_P(Save, WritesTheControlsAsTheyStand) {
    const SaveCase& c = GetParam();
    Desk desk;
    ScriptedView view;
    view.executable = desk.executable;
    view.select(c.action);
    view.edits[Edit::EditUtFolder] = "/games/Unreal Tournament 2004 \xc3\xa9";
    view.edits[Edit::EditCopyScreenshotsFolder] = "";
    // Assigned directly, bypassing the view's 1..9999 clamp. This lets 0 and -5 reach SaveSettings
    // and be checked as stored unclamped.
    view.spinValue = c.spinValue;
    view.position = 40;
    view.checks[Check::ChkBoxStartupMinimized] = true;
    TFrmVantrel form(view);
    // Preset to false, so the firstrun key is expected as "0".
    form.FirstRun = false;

    form.SaveSettings();

    EXPECT_EQ(desk.savedValue("UT 2004 Folder"), "/games/Unreal Tournament 2004 \xc3\xa9");
    EXPECT_EQ(desk.savedValue("Screenshot Folder"), "");
    EXPECT_EQ(desk.savedValue("Timer"), c.timerKey);
    EXPECT_EQ(desk.savedValue("Compression"), "40");
    EXPECT_EQ(desk.savedValue("Minimized"), "1");
    // The four keys are compared as one string, so a single mismatch shows the whole set.
    EXPECT_EQ(desk.savedValue("Convert") + desk.savedValue("Convertmove") +
                  desk.savedValue("move") + desk.savedValue("disable"),
              c.actionKeys);
    EXPECT_EQ(desk.savedValue("firstrun"), "0");
    // Saving leaves the controls as they were.
    EXPECT_EQ(view.spinValue, c.spinValue);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Save,
    testing::Values(
        SaveCase{"IntervalAsTypedWithMove", 500, ProcessingAction::Move, "500", "0010"},
        SaveCase{"ZeroTypedIsNotClamped", 0, ProcessingAction::Convert, "0", "1000"},
        SaveCase{"NegativeTypedIsNotClamped", -5, ProcessingAction::ConvertMove, "-5", "0100"},
        SaveCase{"FieldWithoutANumberSavedAsOne", 1, ProcessingAction::Disabled, "1", "0001"},
        SaveCase{"NoActionChecked", 250, std::nullopt, "250", "0000"}),
    caseName<SaveCase>);

// Each action's radio button is the one that its key stores and loads.
class ActionButton : public testing::TestWithParam<ProcessingAction> {};

// Saves with one form and view, then loads with fresh ones. Both views share the executable path,
// so both reach the same settings file.
TEST_P(ActionButton, SurvivesASaveAndALoad) {
    const ProcessingAction action = GetParam();
    Desk desk;
    ScriptedView saving;
    saving.executable = desk.executable;
    saving.select(action);
    // The saving form is a temporary, destroyed before the loading form is built.
    TFrmVantrel(saving).SaveSettings();

    ScriptedView loading;
    loading.executable = desk.executable;
    TFrmVantrel form(loading);
    form.LoadSettings();

    EXPECT_EQ(form.selectedAction(), action);
    EXPECT_TRUE(loading.checks[buttonOf(action)]);
    // The window's own mapping must agree with this file's buttonOf.
    EXPECT_EQ(actionButton(action), buttonOf(action));
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionButton,
                         testing::Values(ProcessingAction::Convert, ProcessingAction::ConvertMove,
                                         ProcessingAction::Move, ProcessingAction::Disabled));

// Every check box that shows a setting, as the layout binds them.
std::vector<Component> settingCheckBoxes() {
    std::vector<Component> boxes;
    for (const Placement& row : kLayout) {
        // Only rows with a settings member pointer count as setting check boxes.
        if (row.setting != nullptr) {
            boxes.push_back(row.component);
        }
    }
    return boxes;
}

class SettingCheckBox : public testing::TestWithParam<Component> {};

TEST_P(SettingCheckBox, HoldsItsSettingThroughASaveAndALoad) {
    const Placement& box = placementOf(GetParam());
    // A fresh Desk for each state, so the false pass cannot read the file written by the true
    // pass.
    for (const bool state : {true, false}) {
        Desk desk;
        ScriptedView saving;
        saving.executable = desk.executable;
        saving.checks[box.component] = state;
        TFrmVantrel(saving).SaveSettings();
        // Applies the row's member pointer to the settings read back from the file, checking the
        // stored value apart from the window.
        EXPECT_EQ(settings::loadSettings(desk.settingsFile.string()).*box.setting, state)
            << box.name << " saved as " << state;

        ScriptedView loading;
        loading.executable = desk.executable;
        // Preset to the opposite state, so a control that loading skips fails the check.
        loading.checks[box.component] = !state;
        TFrmVantrel(loading).LoadSettings();
        EXPECT_EQ(loading.checks[box.component], state) << box.name << " loaded as " << state;
    }
}

// Each case is named after its layout row.
INSTANTIATE_TEST_SUITE_P(Layout, SettingCheckBox, testing::ValuesIn(settingCheckBoxes()),
                         [](const testing::TestParamInfo<Component>& row) {
                             return std::string(placementOf(row.param).name);
                         });

struct NotifyCase {
    const char* name;
    std::string lines; // of the settings file's [Settings] section
    bool loaded;
    std::string saved;
};

void PrintTo(const NotifyCase& c, std::ostream* out) {
    *out << c.name;
}

class NotifySetting : public testing::TestWithParam<NotifyCase> {};

// No control shows it: the value read at the start is the one written at the end.
TEST_P(NotifySetting, IsKeptFromTheStartToTheEnd) {
    const NotifyCase& c = GetParam();
    Desk desk;
    desk.writeSettings(c.lines + "firstrun=0\r\n");
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    // Preset to the opposite, so the check below proves FormCreate read the key.
    form.Notify = !c.loaded;
    form.FormCreate();
    EXPECT_EQ(form.Notify, c.loaded);

    // FormDestroy writes the file. With no Notify key the value loads as on and is written as "1".
    form.FormDestroy();
    EXPECT_EQ(desk.savedValue("Notify"), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Files, NotifySetting,
                         testing::Values(NotifyCase{"SilencedStaysSilenced", "Notify=0\r\n", false,
                                                    "0"},
                                         NotifyCase{"OnStaysOn", "Notify=1\r\n", true, "1"},
                                         NotifyCase{"MissingKeyIsWrittenAsOn", "", true, "1"}),
                         caseName<NotifyCase>);

// Timer=300 is inside the spin range, so it comes back unchanged. The unknown key extra and the
// [Other] section must survive the rewrite.
TEST(SaveFile, KeepsOtherSectionsAndKeys) {
    Desk desk;
    vantrel::test::writeText(desk.settingsFile,
                             "[Other]\nkept=yes\n[Settings]\nTimer=300\nextra=1\n");
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    form.LoadSettings();
    form.SaveSettings();

    const std::string saved = vantrel::test::readText(desk.settingsFile);
    EXPECT_NE(saved.find("[Other]"), std::string::npos);
    EXPECT_EQ(desk.savedValue("kept"), "yes");
    EXPECT_EQ(desk.savedValue("extra"), "1");
    EXPECT_EQ(desk.savedValue("Timer"), "300");
}

// LoadSettings on the missing file must not throw. Only the save has to report the refused write
// as SettingsWriteError.
TEST(SaveFile, RefusedWriteReachesTheCallerAndLeavesNoFile) {
    Desk desk;
    // A folder below a regular file cannot be made, whoever runs the test.
    vantrel::test::writeText(desk.temp.path() / "afile", "x");
    ScriptedView view;
    view.executable = (desk.temp.path() / "afile" / "sub" / "vantrel").string();
    TFrmVantrel form(view);
    form.LoadSettings();
    EXPECT_THROW(form.SaveSettings(), settings::SettingsWriteError);
    EXPECT_FALSE(std::filesystem::exists(desk.temp.path() / "afile" / "sub" / "vantrel.ini"));
}

} // namespace
} // namespace vantrel::window::test
