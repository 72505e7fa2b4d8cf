// LoadSettings and SaveSettings: the settings file beside the executable and the controls.

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "ui/radio_button.h"
#include "ui/spin_edit.h"
#include "ui/track_bar.h"
#include "ui/unit1.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using vantrel::settings::IniFile;
using vantrel::settings::ProcessingAction;
using vantrel::ui::TFrmVantrel;

// Registering the optional action type lets QTest tables use it as a column and QFETCH read it
// back, and lets QCOMPARE compare it.
Q_DECLARE_METATYPE(std::optional<ProcessingAction>)

namespace {

// Opening with WriteOnly replaces any earlier content, and the QFile closes when the function
// returns, so the text is on disk before the caller goes on.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class SettingsGlueTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function, so every test starts with a new empty folder
    // and a new window.
    void init();

    void loadFillsTheControls_data();
    void loadFillsTheControls();
    void saveReadsTheControls_data();
    void saveReadsTheControls();
    void saveKeepsOtherLinesOfTheFile();
    void refusedWriteReachesTheCaller();

private:
    // The window's executable path is set to folder/vantrel, so these tests expect its settings
    // file as vantrel.ini beside it.
    QString iniPath() const { return folder_->filePath(QStringLiteral("vantrel.ini")); }

    // Each call to init replaces this, and the previous QTemporaryDir removes its folder and any
    // settings file in it.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TFrmVantrel> window_;
};

void SettingsGlueTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    window_ = std::make_unique<TFrmVantrel>();
    // With the executable inside the temporary folder, LoadSettings and SaveSettings read and
    // write the file there instead of one belonging to the real program.
    window_->setExecutablePath(folder_->filePath(QStringLiteral("vantrel")));
}

// Each row gives a file text and the values every control should show after LoadSettings reads it.
void SettingsGlueTest::loadFillsTheControls_data() {
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QString>("utFolder");
    QTest::addColumn<QString>("copyFolder");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<std::optional<ProcessingAction>>("action");
    QTest::addColumn<bool>("firstRun");

    // With no file, the expected defaults are an interval of 250, a compression of 25, not
    // minimized, Disabled checked and a first run.
    QTest::newRow("no file gives the defaults")
        << QByteArray() << ""
        << ""
        << "250" << 25 << false << std::optional(ProcessingAction::Disabled) << true;
    QTest::newRow("every value from the file")
        << QByteArray("[Settings]\nUT 2004 Folder=/games/UT2004\nScreenshot Folder=/home/me/"
                      "shots\nTimer=1000\nCompression=40\nMinimized=1\nConvert=0\nConvertmove="
                      "1\nmove=0\ndisable=0\nfirstrun=0\n")
        << "/games/UT2004"
        << "/home/me/shots"
        << "1000" << 40 << true << std::optional(ProcessingAction::ConvertMove) << false;
    // Out-of-range timers are clamped to 1..9999: Timer=0 shows "1" and Timer=12000 shows "9999".
    QTest::newRow("interval below the range")
        << QByteArray("[Settings]\nTimer=0\n") << ""
        << ""
        << "1" << 25 << false << std::optional(ProcessingAction::Disabled) << true;
    QTest::newRow("interval above the range")
        << QByteArray("[Settings]\nTimer=12000\n") << ""
        << ""
        << "9999" << 25 << false << std::optional(ProcessingAction::Disabled) << true;
    // Compression is clamped to 0..100: -3 gives 0 and 250 gives 100.
    QTest::newRow("compression below the range")
        << QByteArray("[Settings]\nCompression=-3\n") << ""
        << ""
        << "250" << 0 << false << std::optional(ProcessingAction::Disabled) << true;
    QTest::newRow("compression above the range")
        << QByteArray("[Settings]\nCompression=250\n") << ""
        << ""
        << "250" << 100 << false << std::optional(ProcessingAction::Disabled) << true;
    // Here the track bar may already sit at 25, yet the compression edit is still checked to read
    // "25".
    QTest::newRow("compression equal to the one shown")
        << QByteArray("[Settings]\nCompression=25\n") << ""
        << ""
        << "250" << 25 << false << std::optional(ProcessingAction::Disabled) << true;
    // When all four keys are false, no button is checked and selectedAction is empty, unlike the
    // no-file row that gives Disabled.
    QTest::newRow("all four action keys false leave none checked")
        << QByteArray("[Settings]\nConvert=0\nConvertmove=0\nmove=0\ndisable=0\n") << ""
        << ""
        << "250" << 25 << false << std::optional<ProcessingAction>() << true;
    // Convert=1 and then move=1 gives Move: a later true key replaces an earlier one.
    QTest::newRow("last true action key wins")
        << QByteArray("[Settings]\nConvert=1\nmove=1\ndisable=0\n") << ""
        << ""
        << "250" << 25 << false << std::optional(ProcessingAction::Move) << true;
    // A false disable key leaves the Convert chosen earlier in place instead of clearing it.
    QTest::newRow("Convert kept when disable is false")
        << QByteArray("[Settings]\nConvert=1\ndisable=0\n") << ""
        << ""
        << "250" << 25 << false << std::optional(ProcessingAction::Convert) << true;
}

void SettingsGlueTest::loadFillsTheControls() {
    QFETCH(QByteArray, file);
    QFETCH(QString, utFolder);
    QFETCH(QString, copyFolder);
    QFETCH(QString, interval);
    QFETCH(int, position);
    QFETCH(bool, minimized);
    QFETCH(std::optional<ProcessingAction>, action);
    QFETCH(bool, firstRun);

    // An empty file column writes nothing, so LoadSettings runs with no settings file at all.
    if (!file.isEmpty())
        writeFile(iniPath(), file);
    // Values other than the window's own, so that a control left untouched shows.
    window_->EditUtFolder->setText("stale");
    // Both start opposite to the expected value, so if LoadSettings left them alone the
    // comparisons below would fail.
    window_->ChkBoxStartupMinimized->setChecked(!minimized);
    window_->FirstRun = !firstRun;

    window_->LoadSettings();

    QCOMPARE(window_->EditUtFolder->text(), utFolder);
    QCOMPARE(window_->EditCopyScreenshotsFolder->text(), copyFolder);
    QCOMPARE(window_->SpinEditTimerInterVal->text(), interval);
    QCOMPARE(window_->TrackBarJpgCompression->position(), position);
    // The compression edit beside the track bar must show the same number as the track bar's
    // position.
    QCOMPARE(window_->editJpgCompression->text(), QString::number(position));
    QCOMPARE(window_->ChkBoxStartupMinimized->isChecked(), minimized);
    QCOMPARE(window_->selectedAction(), action);
    // Adding the booleans counts the checked buttons: one when an action is expected, and zero
    // when none is.
    const int checked = window_->RadButConvertSreenshots->isChecked() +
                        window_->RadButCopyConvertSreenshots->isChecked() +
                        window_->RadButCopySreenshots->isChecked() +
                        window_->RadButDisabled->isChecked();
    QCOMPARE(checked, action ? 1 : 0);
    QCOMPARE(window_->FirstRun, firstRun);
    // LoadSettings only reads: afterwards the file exists only in rows that wrote one.
    QCOMPARE(QFile::exists(iniPath()), !file.isEmpty());
}

// Each row sets the typed interval and the checked button, then gives the Timer value and the four
// action keys SaveSettings should write.
void SettingsGlueTest::saveReadsTheControls_data() {
    QTest::addColumn<QString>("typedInterval");
    QTest::addColumn<int>("actionButton"); // -1: none checked
    QTest::addColumn<QString>("timerKey");
    QTest::addColumn<QStringList>("actionKeys"); // Convert, Convertmove, move, disable

    // actionButton indexes the list in saveReadsTheControls: 0 Convert, 1 Convertmove, 2 move, 3
    // disable. So 2 writes move=1.
    QTest::newRow("interval as typed, Move")
        << "500" << 2 << "500" << QStringList{"0", "0", "1", "0"};
    // Unlike loading, saving writes the typed number as it is: "0" and "-5" stay as they are.
    QTest::newRow("zero typed is not clamped")
        << "0" << 0 << "0" << QStringList{"1", "0", "0", "0"};
    QTest::newRow("negative typed is not clamped")
        << "-5" << 1 << "-5" << QStringList{"0", "1", "0", "0"};
    // Text that does not parse as a number, whether "" or "5-", is written as 1.
    QTest::newRow("empty interval saved as one")
        << "" << 3 << "1" << QStringList{"0", "0", "0", "1"};
    QTest::newRow("text that is no number saved as one")
        << "5-" << 3 << "1" << QStringList{"0", "0", "0", "1"};
    QTest::newRow("no action checked") << "250" << -1 << "250" << QStringList{"0", "0", "0", "0"};
}

void SettingsGlueTest::saveReadsTheControls() {
    QFETCH(QString, typedInterval);
    QFETCH(int, actionButton);
    QFETCH(QString, timerKey);
    QFETCH(QStringList, actionKeys);

    const QList<vantrel::ui::RadioButton*> buttons = {
        window_->RadButConvertSreenshots, window_->RadButCopyConvertSreenshots,
        window_->RadButCopySreenshots, window_->RadButDisabled};
    // With -1 no index matches, so every button is set unchecked.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setCheckedState(i == actionButton);
    // Spaces and a non-ASCII character check that the folder path comes back unchanged after
    // saving and reading.
    window_->EditUtFolder->setText(QString::fromUtf8("/games/Unreal Tournament 2004 \xc3\xa9"));
    // An empty folder must be written as an empty value: the reader below would return "<missing>"
    // for a key that is absent.
    window_->EditCopyScreenshotsFolder->setText("");
    window_->SpinEditTimerInterVal->setText(typedInterval);
    window_->TrackBarJpgCompression->setPosition(40);
    window_->ChkBoxStartupMinimized->setChecked(true);
    window_->FirstRun = false;

    window_->SaveSettings();

    const IniFile saved = IniFile::load(iniPath().toStdString());
    // The "<missing>" default keeps an absent key from passing as an empty value.
    const auto read = [&saved](const char* key) {
        return QString::fromStdString(saved.readString("Settings", key, "<missing>"));
    };
    QCOMPARE(read("UT 2004 Folder"), QString::fromUtf8("/games/Unreal Tournament 2004 \xc3\xa9"));
    QCOMPARE(read("Screenshot Folder"), QString());
    QCOMPARE(read("Timer"), timerKey);
    QCOMPARE(read("Compression"), QStringLiteral("40"));
    QCOMPARE(read("Minimized"), QStringLiteral("1"));
    QCOMPARE((QStringList{read("Convert"), read("Convertmove"), read("move"), read("disable")}),
             actionKeys);
    QCOMPARE(read("firstrun"), QStringLiteral("0"));
    // Saving leaves the controls as they were.
    QCOMPARE(window_->SpinEditTimerInterVal->text(), typedInterval);
}

// Loading and then saving must merge into the existing file: another section and an unknown
// Settings key stay, and Timer=300, inside the range, is written back unchanged.
void SettingsGlueTest::saveKeepsOtherLinesOfTheFile() {
    writeFile(iniPath(), "[Other]\nkept=yes\n[Settings]\nTimer=300\nextra=1\n");
    window_->LoadSettings();
    window_->SaveSettings();
    const IniFile saved = IniFile::load(iniPath().toStdString());
    QCOMPARE(saved.readString("Other", "kept"), std::string("yes"));
    QCOMPARE(saved.readString("Settings", "extra"), std::string("1"));
    QCOMPARE(saved.readString("Settings", "Timer"), std::string("300"));
}

void SettingsGlueTest::refusedWriteReachesTheCaller() {
    // A folder below a regular file cannot be made, whoever runs the test; nor can the
    // user's settings folder the file then goes to (see CMakeLists.txt).
    writeFile(folder_->filePath("afile"), "x");
    // The path afile/sub cannot exist below the regular file afile, so the settings file has no
    // folder to go in.
    window_->setExecutablePath(folder_->filePath("afile/sub/vantrel"));
    window_->LoadSettings();
    // The write failure must reach the caller as a SettingsWriteError instead of being ignored.
    QVERIFY_THROWS_EXCEPTION(vantrel::settings::SettingsWriteError, window_->SaveSettings());
    QVERIFY(!QFile::exists(folder_->filePath("afile/sub/vantrel.ini")));
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(SettingsGlueTest)
#include "settings_glue_test.moc"
