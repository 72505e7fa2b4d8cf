// The window's life cycle, its tray icon and menu, and the watch cycle's wiring, on
// real settings files and game folders in a temporary folder.

#include "settings/settings.h"
#include "ui/build_config.h"
#include "ui/icon_image.h"
#include "ui/radio_button.h"
#include "ui/spin_edit.h"
#include "ui/track_bar.h"
#include "ui/tray_icon.h"
#include "ui/unit1.h"
#include "watch/watch_cycle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using vantrel::ui::TCloseAction;
using vantrel::ui::TFrmVantrel;

namespace {

// The window's message box texts, compared character for character with what the answerer saw, so
// any change to the window's wording must be made here too.
constexpr char kFirstRunText[] =
    "This is the first time you run the program\nPlease take the time to fill in the options!";
// Asked with Yes and No when the game folder check fails on close; in formClose's rows, Yes keeps
// the program running, while No or a box closed without an answer ends it.
constexpr char kUtFolderQuestion[] =
    "The UT2004 folder is not valid!\nDo you want to Specify a valid UT2004 directory?\nAnswer "
    "Yes to respecify, answer no to quit the program";
// The same question for the screenshot copy-to folder. The rows ask it only for the Move and
// ConvertMove actions, and only once the game folder has passed.
constexpr char kCopyFolderQuestion[] =
    "The screenshots folder does not exist!\nDo you want to Specify a valid screenshot "
    "directory?\nAnswer Yes to respecify, answer no to quit the program";

// One message box as the answerer found it just before answering. buttons holds the whole set
// offered, so a test can tell an Ok-only notice from a Yes/No question.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers every modal message box that comes up while it lives, as a user would, and
// notes what each one showed. NoButton closes the box instead of pressing a button.
class BoxAnswerer : public QObject {
public:
    // The timer polls the active modal widget because a modal box runs its own event loop. The
    // code under test stays blocked until something closes the box, and only timer events keep
    // reaching this object meanwhile.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // answered_ keeps the same box from being recorded and clicked twice while it is still
            // closing. Being a QPointer, it becomes null once that box is deleted, so the next box
            // is still seen.
            if (box == nullptr || box == answered_)
                return;
            answered_ = box;
            seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            // NoButton stands for the user closing the box; one formClose row expects that to end
            // the program as No does. button(answer_) finds nothing when the box lacks that
            // button, so the answer must be one the box offers.
            if (answer_ == QMessageBox::NoButton)
                box->close();
            else
                box->button(answer_)->click();
        });
        // The polling starts at construction, so the answerer must exist before the call that
        // raises a box, or that call blocks the test.
        poll_.start(5);
    }

    // Boxes are added in the order they appeared; tests check the size to prove that exactly one
    // box came up, or none.
    QList<SeenBox> seen;

private:
    QMessageBox::StandardButton answer_;
    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

// Which of the window's three tray images the tray icon shows. None covers both an icon that is
// down and an image matching none of the three.
enum class Icon { None, Enabled, Converting, Disabled };

} // namespace

// Registered so that QTest data columns can carry these types through QFETCH.
Q_DECLARE_METATYPE(Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class LifeCycleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Each _data slot fills a table; the slot of the same name then runs once per row, reading the
    // columns with QFETCH.
    void formCreate_data();
    void formCreate();
    void formCreateFillsTheTrayRecord();
    void formClose_data();
    void formClose();
    // The window was opened from the tray while watching, so a failed folder check on close must
    // leave that timer running.
    void closeLeavesARunningTimerRunningWhenATestFails();
    void formDestroy_data();
    void formDestroy();
    void formDestroyLetsAFailedWriteOut();
    void trayNotifications_data();
    void trayNotifications();
    void leftClickOnTheIconShowsTheWindow();
    void showOptionsStopsTheTimer();
    void visitOrliskOpensTheMakersAddressOnly();
    void exitRemovesTheIconAndEnds();
    void timerDrivesTheWatchCycle();
    void watchRunChangesTheIconInPlaceOnlyWhenUp();

private:
    // The settings file beside the window's executable, with the given [Settings] lines.
    void writeSettings(const QStringList& lines);
    // Returns the text after "key=" on the first line that starts with it. If the file or key is
    // missing it returns the markers "<no file>" or "<no key>", so a failed comparison shows a
    // readable value instead of an empty string.
    QString settingsValue(const QString& key) const;
    // A game folder, as the game's installer lays it out.
    QString makeGameFolder();
    // Writes a settings file with the given folders, exactly one action set to 1, and firstrun=0
    // so that no first-run notice appears.
    void selectAction(const QString& key, bool minimized, const QString& utFolder,
                      const QString& copyFolder = {});
    Icon shownIcon() const;
    // The lambda stands in for the question of whether a system tray exists, so the tests run the
    // same with or without a real tray.
    void create(bool trayAvailable = true);

    // Both are replaced for every test by init and cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFrmVantrel> window_;
};

// Each test gets a fresh temporary folder and a fresh window.
void LifeCycleTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    window_ = std::make_unique<TFrmVantrel>();
    // The window's settings file sits beside this path: writeSettings and settingsValue use
    // vantrel.ini in the same folder.
    window_->setExecutablePath(dir_->filePath(QStringLiteral("vantrel")));
}

void LifeCycleTest::cleanup() {
    // Ending the program asks every event loop to stop, and that request would end the
    // next test's message boxes at once; an application loop that runs and stops clears it.
    if (window_->Terminated()) {
        // A zero-delay single shot queued before exec runs as soon as the loop starts, so exec
        // returns at once and clears the pending stop request.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    // The window is destroyed before the folder its executable path points into.
    window_.reset();
    dir_.reset();
}

void LifeCycleTest::writeSettings(const QStringList& lines) {
    // The file gets a [Settings] header and CRLF line ends. settingsValue splits on \n and trims,
    // so the \r is dropped when these lines are read back.
    QFile file(dir_->filePath(QStringLiteral("vantrel.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\r\n");
    for (const QString& line : lines)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
}

QString LifeCycleTest::settingsValue(const QString& key) const {
    QFile file(dir_->filePath(QStringLiteral("vantrel.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QString prefix = key + QLatin1Char('=');
    // For example, the line "Minimized=1\r" trims to "Minimized=1", which yields "1" for the key
    // "Minimized".
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(prefix))
            return text.mid(prefix.size());
    }
    return QStringLiteral("<no key>");
}

QString LifeCycleTest::makeGameFolder() {
    // UT2004/System/UT2004.exe, holding four bytes, counts as a valid game folder in these tests.
    // A path that does not exist counts as invalid.
    const QString game = dir_->filePath(QStringLiteral("UT2004"));
    QDir().mkpath(game + QStringLiteral("/System"));
    QFile exe(game + QStringLiteral("/System/UT2004.exe"));
    exe.open(QIODevice::WriteOnly);
    exe.write("game");
    return game;
}

void LifeCycleTest::selectAction(const QString& key, bool minimized, const QString& utFolder,
                                 const QString& copyFolder) {
    // An empty copyFolder writes "Screenshot Folder=" with nothing after it.
    QStringList lines = {QStringLiteral("UT 2004 Folder=") + utFolder,
                         QStringLiteral("Screenshot Folder=") + copyFolder,
                         QStringLiteral("Minimized=") + (minimized ? "1" : "0"),
                         QStringLiteral("firstrun=0")};
    // For example, key "move" gives Convert=0, Convertmove=0, move=1, disable=0. The comparison is
    // case sensitive, so a key such as "none" selects no action, which formDestroy's last row
    // relies on.
    for (const char* action : {"Convert", "Convertmove", "move", "disable"})
        lines << QString::fromLatin1(action) + (key == QLatin1String(action) ? "=1" : "=0");
    writeSettings(lines);
}

// Tells the images apart by QIcon::cacheKey: the tray icon matches an image only when it holds
// that image's icon, not merely an icon that looks the same.
Icon LifeCycleTest::shownIcon() const {
    const vantrel::ui::NotifyArea& area = window_->notifyArea();
    if (!area.isIconUp())
        return Icon::None;
    const qint64 key = area.systemTrayIcon().icon().cacheKey();
    if (key == window_->imgIconEnabled->icon().cacheKey())
        return Icon::Enabled;
    if (key == window_->ImgIconConverting->icon().cacheKey())
        return Icon::Converting;
    if (key == window_->ImgIconDisabled->icon().cacheKey())
        return Icon::Disabled;
    return Icon::None;
}

void LifeCycleTest::create(bool trayAvailable) {
    // This must be set before FormCreate, which uses it to decide whether a minimised start hides
    // to the tray or minimises the window.
    window_->setTrayAvailability([trayAvailable] { return trayAvailable; });
    // FormCreate is called directly with the window as its sender.
    window_->FormCreate(window_.get());
}

void LifeCycleTest::formCreate_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<bool>("firstRunNotice");

    // With no settings file, the window is shown with no icon and no timer, and a single First Run
    // notice appears.
    QTest::newRow("no settings file: window and first-run notice")
        << QStringList() << true << true << false << Icon::None << false << true;
    // The saved Timer=250 is not applied at start; like every row, this one expects the interval
    // to stay at 500.
    QTest::newRow("minimised start watches at the window's 500 ms, not the saved interval")
        << QStringList{"Minimized=1", "Convert=1", "disable=0", "Timer=250", "firstrun=0"} << true
        << false << false << Icon::Enabled << true << false;
    QTest::newRow("minimised start with Disabled still runs the timer")
        << QStringList{"Minimized=1", "firstrun=0"} << true << false << false << Icon::Disabled
        << true << false;
    QTest::newRow("minimised start without a tray shows the window minimised")
        << QStringList{"Minimized=1", "move=1", "disable=0", "firstrun=0"} << false << true << true
        << Icon::Enabled << true << false;
    // Only Minimized=1 is set: with no action selected, the icon shows Disabled, and with firstrun
    // unset the notice still comes.
    QTest::newRow("first-run notice also at a minimised start")
        << QStringList{"Minimized=1"} << true << false << false << Icon::Disabled << true << true;
}

void LifeCycleTest::formCreate() {
    QFETCH(QStringList, settings);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, visible);
    QFETCH(bool, minimized);
    QFETCH(Icon, icon);
    QFETCH(bool, timerOn);
    QFETCH(bool, firstRunNotice);

    if (!settings.isEmpty())
        writeSettings(settings);
    // Set first so the test can see FormCreate clear it.
    window_->Watch.GameWasRunning = true;
    // Ok answers the first-run notice; in rows without that notice, the answerer sees nothing.
    BoxAnswerer answerer(QMessageBox::Ok);
    create(trayAvailable);

    QCOMPARE(window_->isVisible(), visible);
    QCOMPARE(window_->isMinimized(), minimized);
    QCOMPARE(shownIcon(), icon);
    QCOMPARE(window_->Timer->isActive(), timerOn);
    // Every row expects 500, whatever interval the settings file holds.
    QCOMPARE(window_->Timer->interval(), 500);
    QVERIFY(!window_->Watch.GameWasRunning);
    QVERIFY(!window_->FirstRun);
    QCOMPARE(answerer.seen.size(), firstRunNotice ? 1 : 0);
    if (firstRunNotice) {
        QCOMPARE(answerer.seen[0].title, QStringLiteral("First Run"));
        QCOMPARE(answerer.seen[0].text, QString::fromLatin1(kFirstRunText));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
        QCOMPARE(answerer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QVERIFY(!window_->Terminated());
}

void LifeCycleTest::formCreateFillsTheTrayRecord() {
    writeSettings({"Compression=40", "firstrun=0"});
    create();

    const vantrel::ui::NotifyIconData& data = window_->TrayIconData;
    // The record's fields are checked against fixed values, so any change to how FormCreate fills
    // the record must be made here too.
    QCOMPARE(data.cbSize, 88U);
    QCOMPARE(data.hWnd.data(), window_.get());
    QCOMPARE(data.uID, 2U);
    QCOMPARE(data.uFlags, 7U);
    QCOMPARE(data.uCallbackMessage, 0x401U);
    // tipOf returns the record's tip as a std::string.
    QCOMPARE(QString::fromStdString(vantrel::ui::tipOf(data)), QStringLiteral("Vantrel"));
    // The number beside the slider shows the loaded compression.
    QCOMPARE(window_->editJpgCompression->text(), QStringLiteral("40"));
}

void LifeCycleTest::formClose_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("gameValid");
    QTest::addColumn<bool>("copyValid");
    QTest::addColumn<QString>("intervalText");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("ends");

    // none marks rows in which no question may appear.
    const QString none;
    const QString ut = QString::fromLatin1(kUtFolderQuestion);
    const QString copy = QString::fromLatin1(kCopyFolderQuestion);
    const auto yes = QMessageBox::Yes;
    const auto no = QMessageBox::No;
    const auto closed = QMessageBox::NoButton;

    // With Disabled, close tests no folder: the timer stays off and keeps its starting 500, even
    // though the field says 250.
    QTest::newRow("Disabled goes to the tray untested, timer and interval untouched")
        << QStringLiteral("disable") << false << false << QStringLiteral("250") << yes << true
        << false << Icon::Disabled << false << 500 << none << false;
    QTest::newRow("Convert with a valid game folder watches at the field's interval")
        << QStringLiteral("Convert") << true << false << QStringLiteral("250") << yes << true
        << false << Icon::Enabled << true << 250 << none << false;
    // The three rows below map a zero, negative or empty interval field to 1 ms.
    QTest::newRow("an interval field at 0 gives 1 ms, not a timer that spins")
        << QStringLiteral("Convert") << true << false << QStringLiteral("0") << yes << true << false
        << Icon::Enabled << true << 1 << none << false;
    QTest::newRow("a negative interval field gives 1 ms, not a timer that never ticks")
        << QStringLiteral("Convert") << true << false << QStringLiteral("-5") << yes << true
        << false << Icon::Enabled << true << 1 << none << false;
    QTest::newRow("an empty interval field gives 1 ms")
        << QStringLiteral("Convert") << true << false << QStringLiteral("") << yes << true << false
        << Icon::Enabled << true << 1 << none << false;
    QTest::newRow("ConvertMove with both folders valid")
        << QStringLiteral("Convertmove") << true << true << QStringLiteral("9999") << yes << true
        << false << Icon::Enabled << true << 9999 << none << false;
    // Yes keeps the window open with the timer off, yet the field's 700 is already set on the
    // timer.
    QTest::newRow("invalid game folder, Yes keeps the window open, the interval applied")
        << QStringLiteral("Convert") << false << true << QStringLiteral("700") << yes << true
        << true << Icon::None << false << 700 << ut << false;
    QTest::newRow("invalid game folder, No ends the program")
        << QStringLiteral("move") << false << true << QStringLiteral("250") << no << true << true
        << Icon::None << false << 250 << ut << true;
    QTest::newRow("invalid game folder, a closed question ends the program")
        << QStringLiteral("Convert") << false << false << QStringLiteral("250") << closed << true
        << true << Icon::None << false << 250 << ut << true;
    QTest::newRow("Move without a copy-to folder asks about that folder")
        << QStringLiteral("move") << true << false << QStringLiteral("250") << yes << true << true
        << Icon::None << false << 250 << copy << false;
    QTest::newRow("ConvertMove without a copy-to folder, No ends the program")
        << QStringLiteral("Convertmove") << true << false << QStringLiteral("250") << no << true
        << true << Icon::None << false << 250 << copy << true;
    // Without a tray, closing minimises the window instead of hiding it, so it stays visible.
    QTest::newRow("without a tray closing minimises the window")
        << QStringLiteral("Convert") << true << false << QStringLiteral("250") << yes << false
        << true << Icon::Enabled << true << 250 << none << false;
    QTest::newRow("without a tray closing with Disabled minimises the window")
        << QStringLiteral("disable") << false << false << QStringLiteral("250") << yes << false
        << true << Icon::Disabled << false << 500 << none << false;
}

void LifeCycleTest::formClose() {
    QFETCH(QString, action);
    QFETCH(bool, gameValid);
    QFETCH(bool, copyValid);
    QFETCH(QString, intervalText);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, visible);
    QFETCH(Icon, icon);
    QFETCH(bool, timerOn);
    QFETCH(int, interval);
    QFETCH(QString, question);
    QFETCH(bool, ends);

    // An invalid game folder is a path that does not exist; a valid copy-to folder is the
    // temporary folder itself.
    const QString game = gameValid ? makeGameFolder() : dir_->filePath(QStringLiteral("nothing"));
    const QString copy = copyValid ? dir_->path() : dir_->filePath(QStringLiteral("missing"));
    selectAction(action, false, game, copy);
    create(trayAvailable);
    // Creating with Minimized=0 shows the window, so close starts from a visible window.
    QVERIFY(window_->isVisible());
    // Set after create, so close applies the field's text and not any saved interval.
    window_->SpinEditTimerInterVal->setText(intervalText);

    // Built just before close, so the answerer sees only the close question.
    BoxAnswerer answerer(answer);
    // close returns false because the close event is ignored.
    QVERIFY(!window_->close()); // the close event is always refused

    QCOMPARE(window_->isVisible(), visible);
    QCOMPARE(window_->isMinimized(), !trayAvailable);
    // Minimised, it must be in the taskbar to be reached: an ordinary window, no tool window.
    QCOMPARE(window_->windowType(), trayAvailable ? Qt::Tool : Qt::Window);
    QCOMPARE(shownIcon(), icon);
    QCOMPARE(window_->Timer->isActive(), timerOn);
    QCOMPARE(window_->Timer->interval(), interval);
    QCOMPARE(window_->Terminated(), ends);
    QCOMPARE(answerer.seen.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(answerer.seen[0].title, QStringLiteral("Warning"));
        QCOMPARE(answerer.seen[0].text, question);
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Question);
        QCOMPARE(answerer.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // FormClose is also called directly: whatever action it receives, it must leave caNone.
    TCloseAction closeAction = TCloseAction::caHide;
    window_->FormClose(window_.get(), closeAction);
    QCOMPARE(closeAction, TCloseAction::caNone);
}

void LifeCycleTest::closeLeavesARunningTimerRunningWhenATestFails() {
    // Opened by a left click on the icon, the window keeps the watch going.
    selectAction(QStringLiteral("Convert"), true, dir_->filePath(QStringLiteral("nothing")));
    create();
    // A left-button release on the icon (ID 2) shows the window and takes the icon down, while the
    // timer keeps running.
    window_->WMTrayIcon(2, vantrel::ui::kWmLButtonUp);
    window_->SpinEditTimerInterVal->setText(QStringLiteral("300"));

    BoxAnswerer answerer(QMessageBox::Yes);
    window_->close();

    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(window_->isVisible());
    QVERIFY(window_->Timer->isActive());
    // The field's 300 is applied even though the folder check failed.
    QCOMPARE(window_->Timer->interval(), 300);
}

void LifeCycleTest::formDestroy_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("gameValid");
    QTest::addColumn<bool>("copyValid");
    QTest::addColumn<QString>("minimizedSaved");

    // "1" is saved only when the selected action's folders pass: the game folder for every action,
    // plus the copy-to folder for Move and ConvertMove. Disabled, or no action at all, tests
    // nothing and saves "1".
    QTest::newRow("Convert with an invalid game folder starts shown next time")
        << QStringLiteral("Convert") << false << true << QStringLiteral("0");
    QTest::newRow("Convert needs no copy-to folder")
        << QStringLiteral("Convert") << true << false << QStringLiteral("1");
    QTest::newRow("ConvertMove with an invalid copy-to folder")
        << QStringLiteral("Convertmove") << true << false << QStringLiteral("0");
    QTest::newRow("Move with an invalid game folder")
        << QStringLiteral("move") << false << true << QStringLiteral("0");
    QTest::newRow("Move with both folders valid")
        << QStringLiteral("move") << true << true << QStringLiteral("1");
    QTest::newRow("Disabled tests nothing")
        << QStringLiteral("disable") << false << false << QStringLiteral("1");
    QTest::newRow("no action selected tests nothing")
        << QStringLiteral("none") << false << false << QStringLiteral("1");
}

void LifeCycleTest::formDestroy() {
    QFETCH(QString, action);
    QFETCH(bool, gameValid);
    QFETCH(bool, copyValid);
    QFETCH(QString, minimizedSaved);

    const QString game = gameValid ? makeGameFolder() : dir_->filePath(QStringLiteral("nothing"));
    // Here an invalid copy-to folder is an empty path, not a missing one.
    const QString copy = copyValid ? dir_->path() : QString();
    selectAction(action, true, game, copy);
    create();

    window_->FormDestroy(window_.get());

    QCOMPARE(settingsValue(QStringLiteral("Minimized")), minimizedSaved);
    QCOMPARE(settingsValue(QStringLiteral("firstrun")), QStringLiteral("0"));
    // The game folder is written back as it was loaded, whether it is valid or not.
    QCOMPARE(settingsValue(QStringLiteral("UT 2004 Folder")), game);
}

void LifeCycleTest::formDestroyLetsAFailedWriteOut() {
    // A folder in the settings file's place: it cannot be replaced, nor can the user's
    // settings folder the file then goes to be made (see CMakeLists.txt).
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("vantrel.ini")));
    // Answers any box FormCreate raises with these settings, so create does not block.
    BoxAnswerer answerer(QMessageBox::Ok);
    create();
    // The write error must reach the caller, not be swallowed inside FormDestroy.
    QVERIFY_THROWS_EXCEPTION(vantrel::settings::SettingsWriteError,
                             window_->FormDestroy(window_.get()));
}

void LifeCycleTest::trayNotifications_data() {
    QTest::addColumn<uint>("mouseMessage");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("left button released: icon removed, window shown")
        << uint(vantrel::ui::kWmLButtonUp) << true << false;
    QTest::newRow("right button pressed: the menu")
        << uint(vantrel::ui::kWmRButtonDown) << false << true;
    QTest::newRow("double click does nothing")
        << uint(vantrel::ui::kWmLButtonDblClk) << false << false;
    // A message none of the handlers takes: the window, the icon and the menu stay as they were.
    QTest::newRow("mouse move does nothing") << 0x200U << false << false;
}

void LifeCycleTest::trayNotifications() {
    QFETCH(uint, mouseMessage);
    QFETCH(bool, windowShown);
    QFETCH(bool, menuShown);

    // A minimised Convert start with an empty game folder: the icon shows Enabled and the timer
    // runs before the message arrives.
    selectAction(QStringLiteral("Convert"), true, {});
    create();

    window_->WMTrayIcon(2, mouseMessage);

    QCOMPARE(window_->isVisible(), windowShown);
    QCOMPARE(shownIcon(), windowShown ? Icon::None : Icon::Enabled);
    QCOMPARE(window_->PopupMenu->isVisible(), menuShown);
    // No handler touches the timer.
    QVERIFY(window_->Timer->isActive());
    // The menu is hidden so it does not stay open into cleanup.
    window_->PopupMenu->hide();
}

void LifeCycleTest::leftClickOnTheIconShowsTheWindow() {
    selectAction(QStringLiteral("Convert"), true, {});
    create();

    // Emitting activated by hand stands in for a click on the real tray icon. QTRY_VERIFY runs the
    // event loop until the window shows.
    emit window_->notifyArea().systemTrayIcon().activated(QSystemTrayIcon::Trigger);

    QTRY_VERIFY(window_->isVisible());
    QCOMPARE(shownIcon(), Icon::None);
    QVERIFY(window_->Timer->isActive());
}

void LifeCycleTest::showOptionsStopsTheTimer() {
    selectAction(QStringLiteral("Convert"), true, {});
    create();

    // Triggering the menu action runs its handler synchronously.
    window_->ShowOptions1->trigger();

    QVERIFY(window_->isVisible());
    QVERIFY(!window_->Timer->isActive());
    QCOMPARE(shownIcon(), Icon::None);
}

void LifeCycleTest::visitOrliskOpensTheMakersAddressOnly() {
    selectAction(QStringLiteral("Convert"), true, {});
    create();
    QList<QUrl> opened;
    // URLs are recorded instead of opened, so no browser starts and the test sees each address.
    window_->setUrlOpener([&opened](const QUrl& url) { opened.append(url); });

    window_->VisitOrlisk1->trigger();

    // Exactly one URL is opened, the constant's address, and nothing else about the window
    // changes.
    QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromUtf8(vantrel::ui::kWebAddress))});
    QVERIFY(!window_->isVisible());
    QCOMPARE(shownIcon(), Icon::Enabled);
}

void LifeCycleTest::exitRemovesTheIconAndEnds() {
    selectAction(QStringLiteral("disable"), true, {});
    create();

    // Exit takes the icon down and marks the program as ended; cleanup then clears the stop
    // request.
    window_->Exit1->trigger();

    QCOMPARE(shownIcon(), Icon::None);
    QVERIFY(window_->Terminated());
    QVERIFY(!window_->isVisible());
}

void LifeCycleTest::timerDrivesTheWatchCycle() {
    // The game has gone and its folder is no longer valid: the cycle's folder report.
    selectAction(QStringLiteral("Convert"), true, dir_->filePath(QStringLiteral("gone")));
    create();
    // This marks the game as having just ended, which per the comment above the test brings on the
    // cycle's folder report.
    window_->Watch.GameWasRunning = true;
    BoxAnswerer answerer(QMessageBox::Ok);

    // Polls for up to 5000 ms, running the event loop so the timer can tick.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 5000);

    QCOMPARE(answerer.seen[0].title, QStringLiteral("Warning"));
    // The expected text is the constant with each \r turned into \n.
    QCOMPARE(answerer.seen[0].text,
             QString::fromLatin1(vantrel::watch::kUtFolderInvalidText).replace('\r', '\n'));
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // After the report, the timer is off, the window is shown with no icon, and the game is no
    // longer marked as running.
    QVERIFY(!window_->Timer->isActive());
    QVERIFY(window_->isVisible());
    QCOMPARE(shownIcon(), Icon::None);
    QVERIFY(!window_->Watch.GameWasRunning);
}

void LifeCycleTest::watchRunChangesTheIconInPlaceOnlyWhenUp() {
    selectAction(QStringLiteral("Convert"), true, {});
    create();
    // The window is used through its WatchHost base, the interface the watch cycle calls.
    vantrel::watch::WatchHost& host = *window_;

    // While the icon is up, trayModify changes its image and tooltip in place.
    host.trayModify(vantrel::watch::TrayIcon::Converting, "Converting Screenshots");
    QCOMPARE(shownIcon(), Icon::Converting);
    QCOMPARE(window_->notifyArea().systemTrayIcon().toolTip(),
             QStringLiteral("Converting Screenshots"));

    // Opened by a left click: the run's changes find no icon and bring none back.
    window_->WMTrayIcon(2, vantrel::ui::kWmLButtonUp);
    // With the icon down, trayModify leaves it down.
    host.trayModify(vantrel::watch::TrayIcon::Enabled, "Vantrel");
    QCOMPARE(shownIcon(), Icon::None);
}

// QTEST_MAIN builds the application the widgets need and runs every private slot, calling init
// before each one and cleanup after.
QTEST_MAIN(LifeCycleTest)
#include "life_cycle_test.moc"
