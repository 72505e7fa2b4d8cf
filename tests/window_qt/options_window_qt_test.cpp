// SPDX-License-Identifier: MIT
// The Qt view of the options window: each call of the logic reaches the control of its
// name, and each event of the window, its timer, tray icon and menu reaches the logic.
// On real settings files and game folders in a temporary folder.

#include "settings/settings.h"
#include "watch/watch_cycle.h"
#include "window/build_config.h"
#include "window/options_window_view.h"
#include "window/qt/hint_status_bar.h"
#include "window/qt/icon_image.h"
#include "window/qt/message_box.h"
#include "window/qt/notify_area.h"
#include "window/qt/options_window_qt.h"
#include "window/qt/radio_button.h"
#include "window/qt/spin_edit.h"
#include "window/qt/track_bar.h"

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
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using vantrel::window::OptionsWindowView;
using vantrel::window::qt::OptionsWindowQt;

namespace {

// What BoxAnswerer noted about one message box: its title, its text, its icon, its button set and
// its modality, filled in the order the lambda lists them.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Answers every modal message box that comes up while it lives, as a user would, and
// notes what each one showed. NoButton closes the box instead of pressing a button.
class BoxAnswerer : public QObject {
public:
    // Polls every 5 ms because a modal box runs its own event loop, and the test's code goes on
    // only after the box has closed. The timer still fires inside that nested loop, so it can find
    // the box while it is up.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The QPointer to the last box answered stops one box from being noted twice while its
            // close is still pending. Once that box is deleted the pointer turns null, so a later
            // box never compares equal to it.
            if (box == nullptr || box == answered_) {
                return;
            }
            answered_ = box;
            seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                         box->windowModality()});
            // Closing without a button leaves the box with no button pressed. The "question closed
            // answers No" row expects messageBox to turn that into kIdNo.
            if (answer_ == QMessageBox::NoButton) {
                box->close();
            } else {
                // QMessageBox::button() returns null for a button the box does not show, so
                // answer_ must be one of the buttons the box carries.
                box->button(answer_)->click();
            }
        });
        poll_.start(5);
    }

    // Holds one entry per distinct box, in the order the boxes came up. The tests count the boxes
    // shown by checking its size.
    QList<SeenBox> seen;

private:
    QMessageBox::StandardButton answer_;
    // A member timer stops when the answerer is destroyed, so answering ends when the answerer
    // goes out of scope.
    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

// The tray picture as shownIcon() identifies it. None means either that no icon is up or that its
// picture matches none of the three images.
enum class Icon { None, Enabled, Converting, Disabled };

} // namespace

// Registering these types lets the QTest data columns and QFETCH hold them.
Q_DECLARE_METATYPE(Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QMessageBox::Icon)

class OptionsWindowQtTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary folder and a fresh window.
    void init();
    void cleanup();

    void settingsReachTheNamedControls_data();
    void settingsReachTheNamedControls();
    void messageBoxTakesThePlatformsFlags_data();
    void messageBoxTakesThePlatformsFlags();
    void recordIconsAreTheWindowsImages_data();
    void recordIconsAreTheWindowsImages();
    void startGoesToTheTrayOrTheTaskbar_data();
    void startGoesToTheTrayOrTheTaskbar();
    void closeRequestGoesThroughFormClose_data();
    void closeRequestGoesThroughFormClose();
    void refusedCloseKeepsARunningTimerAtTheNewInterval();
    void trayClicksReachTheWindow_data();
    void trayClicksReachTheWindow();
    void menuItemsReachTheWindow_data();
    void menuItemsReachTheWindow();
    void timerDrivesTheWatchCycle();
    void ctrlQEndsTheProgramAsExitDoes_data();
    void ctrlQEndsTheProgramAsExitDoes();

private:
    // The settings file beside the window's executable, with the given [Settings] lines.
    void writeSettings(const QStringList& lines);
    // Returns "<no file>" or "<no key>" when nothing is found, so a missing value can be told
    // apart from an empty one.
    QString settingsValue(const QString& key) const;
    // A game folder, as the game's installer lays it out.
    QString makeGameFolder();
    void selectAction(const QString& key, bool minimized, const QString& utFolder,
                      const QString& copyFolder = {});
    Icon shownIcon() const;
    // Sets whether a tray exists, then runs the logic's FormCreate. writeSettings must come first,
    // since the tests expect the file's values to take effect at creation.
    void create(bool trayAvailable = true);

    // cleanup() resets window_ before dir_, so the window is gone before its folder is removed.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<OptionsWindowQt> window_;
};

void OptionsWindowQtTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    window_ = std::make_unique<OptionsWindowQt>();
    // Puts the executable in the temporary folder, so the settings file the window reads and
    // writes is the vantrel.ini that writeSettings and settingsValue use there.
    window_->setExecutablePath(dir_->filePath(QStringLiteral("vantrel")));
}

void OptionsWindowQtTest::cleanup() {
    // Ending the program asks every event loop to stop, and that request would end the
    // next test's message boxes at once; an application loop that runs and stops clears it.
    if (window_->Terminated()) {
        // The zero-delay exit is queued before exec() starts. exec() therefore handles it on its
        // first pass and returns, instead of blocking.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    // The window goes first, so nothing of it outlives the folder it writes in.
    window_.reset();
    dir_.reset();
}

void OptionsWindowQtTest::writeSettings(const QStringList& lines) {
    QFile file(dir_->filePath(QStringLiteral("vantrel.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // WriteOnly truncates the file, so each test starts from only the lines it gives. Each line
    // ends in CR LF.
    file.write("[Settings]\r\n");
    for (const QString& line : lines) {
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    }
}

QString OptionsWindowQtTest::settingsValue(const QString& key) const {
    QFile file(dir_->filePath(QStringLiteral("vantrel.ini")));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("<no file>");
    }
    const QString prefix = key + QLatin1Char('=');
    // Splits on '\n' and trims, which also drops the '\r' of each CR LF ending, and the first
    // matching line wins. Example: "Timer=1234\r" trims to "Timer=1234", and with the prefix
    // "Timer=" the result is "1234".
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(prefix)) {
            return text.mid(prefix.size());
        }
    }
    return QStringLiteral("<no key>");
}

// Creates System/UT2004.exe inside the temporary folder, holding four bytes, and returns the path
// of the game folder. This is the layout the tests use as a valid game folder.
QString OptionsWindowQtTest::makeGameFolder() {
    const QString game = dir_->filePath(QStringLiteral("UT2004"));
    QDir().mkpath(game + QStringLiteral("/System"));
    QFile exe(game + QStringLiteral("/System/UT2004.exe"));
    exe.open(QIODevice::WriteOnly);
    exe.write("game");
    return game;
}

// Writes a settings file with at most one of the four action keys set to 1, and firstrun=0.
// Example: key "move" gives Convert=0, Convertmove=0, move=1, disable=0, while a key matching
// none, such as "disable" misspelt, sets all four to 0.
void OptionsWindowQtTest::selectAction(const QString& key, bool minimized, const QString& utFolder,
                                       const QString& copyFolder) {
    QStringList lines = {QStringLiteral("UT 2004 Folder=") + utFolder,
                         QStringLiteral("Screenshot Folder=") + copyFolder,
                         QStringLiteral("Minimized=") + (minimized ? "1" : "0"),
                         QStringLiteral("firstrun=0")};
    // The keys are compared case-sensitively, so "Convertmove" and "move" stay distinct.
    for (const char* action : {"Convert", "Convertmove", "move", "disable"}) {
        lines << QString::fromLatin1(action) + (key == QLatin1String(action) ? "=1" : "=0");
    }
    writeSettings(lines);
}

// Tells the pictures apart by QIcon cache key. A key matches only when the tray was given that
// image's own tray QIcon or a copy sharing its data, not a picture drawn anew.
Icon OptionsWindowQtTest::shownIcon() const {
    const vantrel::window::qt::NotifyArea& area = window_->notifyArea();
    if (!area.isIconUp()) {
        return Icon::None;
    }
    const qint64 key = area.systemTrayIcon().icon().cacheKey();
    if (key == window_->imgIconEnabled->trayIcon().cacheKey()) {
        return Icon::Enabled;
    }
    if (key == window_->ImgIconConverting->trayIcon().cacheKey()) {
        return Icon::Converting;
    }
    if (key == window_->ImgIconDisabled->trayIcon().cacheKey()) {
        return Icon::Disabled;
    }
    return Icon::None;
}

void OptionsWindowQtTest::create(bool trayAvailable) {
    window_->setTrayAvailability([trayAvailable] { return trayAvailable; });
    window_->logic().FormCreate();
}

// Each row names the action key to set and the object name of the button that must then be
// checked.
void OptionsWindowQtTest::settingsReachTheNamedControls_data() {
    QTest::addColumn<QString>("action"); // the key set to 1, or "none"
    QTest::addColumn<QString>("checkedButton");

    QTest::newRow("Convert") << "Convert"
                             << "RadButConvertSreenshots";
    QTest::newRow("ConvertMove") << "Convertmove"
                                 << "RadButCopyConvertSreenshots";
    QTest::newRow("Move") << "move"
                          << "RadButCopySreenshots";
    QTest::newRow("Disabled") << "disable"
                              << "RadButDisabled";
    // "none" matches none of the four keys, so all four are written as 0 and the empty name
    // matches no button.
    QTest::newRow("no action leaves every button unchecked") << "none" << QString();
}

void OptionsWindowQtTest::settingsReachTheNamedControls() {
    QFETCH(QString, action);
    QFETCH(QString, checkedButton);

    QStringList lines = {"UT 2004 Folder=/games/UT2004",
                         "Screenshot Folder=/home/me/shots",
                         "Timer=1234",
                         "Compression=40",
                         "Minimized=1",
                         "firstrun=0"};
    for (const char* key : {"Convert", "Convertmove", "move", "disable"}) {
        lines << QString::fromLatin1(key) + (action == QLatin1String(key) ? "=1" : "=0");
    }
    writeSettings(lines);

    window_->logic().LoadSettings();

    QCOMPARE(window_->EditUtFolder->text(), QStringLiteral("/games/UT2004"));
    QCOMPARE(window_->EditCopyScreenshotsFolder->text(), QStringLiteral("/home/me/shots"));
    QCOMPARE(window_->SpinEditTimerInterVal->text(), QStringLiteral("1234"));
    QCOMPARE(window_->TrackBarJpgCompression->position(), 40);
    // The slider's change event shows the number.
    QCOMPARE(window_->editJpgCompression->text(), QStringLiteral("40"));
    QVERIFY(window_->ChkBoxStartupMinimized->isChecked());
    QVERIFY(!window_->logic().FirstRun);
    const QList<vantrel::window::qt::RadioButton*> buttons = {
        window_->RadButConvertSreenshots, window_->RadButCopyConvertSreenshots,
        window_->RadButCopySreenshots, window_->RadButDisabled};
    for (vantrel::window::qt::RadioButton* button : buttons) {
        // Only the named button may be checked. With checkedButton empty, every comparison expects
        // false.
        QCOMPARE(button->isChecked(), button->objectName() == checkedButton);
    }

    // And back: what the controls hold now is what the file gets.
    window_->EditUtFolder->setText(QStringLiteral("/other/game"));
    // An emptied folder is saved as an empty value, which settingsValue returns as an empty string
    // rather than "<no key>".
    window_->EditCopyScreenshotsFolder->setText(QString());
    // The save writes the interval's text as given, so 0 comes back as "0".
    window_->SpinEditTimerInterVal->setText(QStringLiteral("0"));
    window_->TrackBarJpgCompression->setPosition(60);
    window_->ChkBoxStartupMinimized->setChecked(false);
    window_->logic().SaveSettings();

    QCOMPARE(settingsValue("UT 2004 Folder"), QStringLiteral("/other/game"));
    QCOMPARE(settingsValue("Screenshot Folder"), QString());
    QCOMPARE(settingsValue("Timer"), QStringLiteral("0"));
    QCOMPARE(settingsValue("Compression"), QStringLiteral("60"));
    QCOMPARE(settingsValue("Minimized"), QStringLiteral("0"));
    // The action keys come back unchanged, since the buttons were not touched after loading.
    for (const char* key : {"Convert", "Convertmove", "move", "disable"}) {
        QCOMPARE(settingsValue(QString::fromLatin1(key)),
                 action == QLatin1String(key) ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// Each row gives the platform flags, whether the window owns the box, which button BoxAnswerer
// presses (NoButton closes the box), and the icon, buttons and return id expected.
void OptionsWindowQtTest::messageBoxTakesThePlatformsFlags_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<int>("answer");

    using namespace vantrel::window;
    // The Yes and No buttons that every question row expects.
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("notice: OK and the information icon")
        << (kMbOk | kMbIconInformation) << true << QMessageBox::Ok << QMessageBox::Information
        << QMessageBox::StandardButtons(QMessageBox::Ok) << kIdOk;
    QTest::newRow("question answered Yes")
        << (kMbYesNo | kMbIconQuestion) << true << QMessageBox::Yes << QMessageBox::Question
        << yesNo << kIdYes;
    QTest::newRow("question answered No") << (kMbYesNo | kMbIconQuestion) << true << QMessageBox::No
                                          << QMessageBox::Question << yesNo << kIdNo;
    QTest::newRow("question closed answers No")
        << (kMbYesNo | kMbIconQuestion) << true << QMessageBox::NoButton << QMessageBox::Question
        << yesNo << kIdNo;
    QTest::newRow("error without an owner, modal for the whole program")
        << (kMbOk | kMbIconError) << false << QMessageBox::Ok << QMessageBox::Critical
        << QMessageBox::StandardButtons(QMessageBox::Ok) << kIdOk;
}

void OptionsWindowQtTest::messageBoxTakesThePlatformsFlags() {
    QFETCH(uint, flags);
    QFETCH(bool, owned);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(int, answer);

    // The window is shown first, so an owned box has an exposed parent to be window-modal over.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Created before the call, because messageBox does not return until the box is answered.
    BoxAnswerer answerer(press);
    // The lines are separated by a lone "\r", which the box must show as "\n".
    const int answered = vantrel::window::qt::messageBox(
        owned ? window_.get() : nullptr, "First line\rsecond line", "Caption", flags);

    QCOMPARE(answered, answer);
    // Exactly one box is shown for one call.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Caption"));
    // Some styles paint "\r" as a blank.
    QCOMPARE(answerer.seen[0].text, QStringLiteral("First line\nsecond line"));
    QCOMPARE(answerer.seen[0].icon, icon);
    QCOMPARE(answerer.seen[0].buttons, buttons);
    // Owned, the box leaves the X11 tray icon free to answer.
    QCOMPARE(answerer.seen[0].modality, owned ? Qt::WindowModal : Qt::ApplicationModal);
}

void OptionsWindowQtTest::recordIconsAreTheWindowsImages_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<Icon>("shown");
    QTest::newRow("watching") << int(vantrel::watch::TrayIcon::Enabled) << Icon::Enabled;
    QTest::newRow("converting") << int(vantrel::watch::TrayIcon::Converting) << Icon::Converting;
    QTest::newRow("disabled") << int(vantrel::watch::TrayIcon::Disabled) << Icon::Disabled;
}

void OptionsWindowQtTest::recordIconsAreTheWindowsImages() {
    QFETCH(int, icon);
    QFETCH(Icon, shown);
    writeSettings({"Minimized=1", "firstrun=0"});
    create();
    // Starts from the logic's own tray data, so only the icon and the tip differ from what the
    // window set up.
    vantrel::window::NotifyIconData data = window_->logic().TrayIconData;
    data.hIcon = static_cast<vantrel::watch::TrayIcon>(icon);
    vantrel::window::setTip(data, "Moving Screenshots");

    // Called through the OptionsWindowView interface, the way the logic reaches the view.
    static_cast<OptionsWindowView&>(*window_).notifyIcon(vantrel::window::NotifyIconMessage::Modify,
                                                         data);

    QCOMPARE(shownIcon(), shown);
    QCOMPARE(window_->notifyArea().systemTrayIcon().toolTip(),
             QStringLiteral("Moving Screenshots"));
}

void OptionsWindowQtTest::startGoesToTheTrayOrTheTaskbar_data() {
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("visible");

    QTest::newRow("minimised start with a tray hides the window") << true << false;
    QTest::newRow("minimised start without a tray shows the window minimised") << false << true;
}

void OptionsWindowQtTest::startGoesToTheTrayOrTheTaskbar() {
    QFETCH(bool, trayAvailable);
    QFETCH(bool, visible);
    // Gives no folders. The start still puts up the Enabled icon and runs the timer.
    writeSettings({"Minimized=1", "move=1", "disable=0", "firstrun=0"});

    create(trayAvailable);

    QCOMPARE(window_->isVisible(), visible);
    // With a tray the window is hidden and not minimised; without one it is shown minimised.
    QCOMPARE(window_->isMinimized(), !trayAvailable);
    // Minimised, it must be in the taskbar to be reached: an ordinary window, no tool window.
    QCOMPARE(window_->windowType(), trayAvailable ? Qt::Tool : Qt::Window);
    QCOMPARE(shownIcon(), Icon::Enabled);
    QVERIFY(window_->Timer->isActive());
    // The start runs the timer at 500 ms. The interval field's 250 is what the timer takes after a
    // close with a watching action, as closeRequestGoesThroughFormClose checks.
    QCOMPARE(window_->Timer->interval(), 500);
}

// The rows give the action, whether a tray exists, and the icon, timer state and interval expected
// after the refused close. The disable rows leave the timer stopped at 500. The Convert rows run
// it at 250, the field's default.
void OptionsWindowQtTest::closeRequestGoesThroughFormClose_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<int>("interval");

    QTest::newRow("Disabled hides the window")
        << "disable" << true << Icon::Disabled << false << 500;
    QTest::newRow("Convert hides the window and watches")
        << "Convert" << true << Icon::Enabled << true << 250;
    QTest::newRow("without a tray Convert minimises the window")
        << "Convert" << false << Icon::Enabled << true << 250;
    QTest::newRow("without a tray Disabled minimises the window")
        << "disable" << false << Icon::Disabled << false << 500;
}

void OptionsWindowQtTest::closeRequestGoesThroughFormClose() {
    QFETCH(QString, action);
    QFETCH(bool, trayAvailable);
    QFETCH(Icon, icon);
    QFETCH(bool, timerOn);
    QFETCH(int, interval);

    // Minimized=0, so create() shows the window, and a real game folder.
    selectAction(action, false, makeGameFolder());
    create(trayAvailable);
    QVERIFY(window_->isVisible());

    // close() returns false because the close event is ignored. The window is hidden, or minimised
    // without a tray, instead of destroyed.
    QVERIFY(!window_->close()); // the close event is always refused

    QCOMPARE(window_->isVisible(), !trayAvailable);
    QCOMPARE(window_->isMinimized(), !trayAvailable);
    QCOMPARE(window_->windowType(), trayAvailable ? Qt::Tool : Qt::Window);
    QCOMPARE(shownIcon(), icon);
    QCOMPARE(window_->Timer->isActive(), timerOn);
    QCOMPARE(window_->Timer->interval(), interval);
    // A refused close does not end the program.
    QVERIFY(!window_->Terminated());
}

void OptionsWindowQtTest::refusedCloseKeepsARunningTimerAtTheNewInterval() {
    // Opened by a left click on the icon, the window keeps the watch going.
    selectAction(QStringLiteral("Convert"), true, dir_->filePath(QStringLiteral("nothing")));
    create();
    // The tray message for a left button release opens the window, as a left click on the icon
    // would.
    window_->logic().WMTrayIcon(2, vantrel::window::kWmLButtonUp);
    // The interval is typed before the close, so the running timer must take 300 rather than keep
    // its old value.
    window_->SpinEditTimerInterVal->setText(QStringLiteral("300"));

    BoxAnswerer answerer(QMessageBox::Yes);
    window_->close();

    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(window_->isVisible());
    QVERIFY(window_->Timer->isActive());
    QCOMPARE(window_->Timer->interval(), 300);
}

// Activation reasons are stored as int for the data column and cast back in the test.
void OptionsWindowQtTest::trayClicksReachTheWindow_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("left click: icon removed, window shown")
        << int(QSystemTrayIcon::Trigger) << true << false;
    QTest::newRow("right button: the menu") << int(QSystemTrayIcon::Context) << false << true;
    QTest::newRow("double click does nothing")
        << int(QSystemTrayIcon::DoubleClick) << false << false;
}

void OptionsWindowQtTest::trayClicksReachTheWindow() {
    QFETCH(int, reason);
    QFETCH(bool, windowShown);
    QFETCH(bool, menuShown);
    // Minimized=1 with Convert, so create() puts the icon up and keeps the window hidden.
    selectAction(QStringLiteral("Convert"), true, {});
    create();

    // Emits the tray icon's activated signal, as a click on the icon would.
    emit window_->notifyArea().systemTrayIcon().activated(
        static_cast<QSystemTrayIcon::ActivationReason>(reason));
    // The notification comes through the event queue.
    QTest::qWait(50);

    QCOMPARE(window_->isVisible(), windowShown);
    // When the window is shown, the icon has been taken down; otherwise it stays Enabled.
    QCOMPARE(shownIcon(), windowShown ? Icon::None : Icon::Enabled);
    QCOMPARE(window_->PopupMenu->isVisible(), menuShown);
    // No click touches the timer.
    QVERIFY(window_->Timer->isActive());
    // Hides the context menu so that it is not left open into the next row.
    window_->PopupMenu->hide();
}

void OptionsWindowQtTest::menuItemsReachTheWindow_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("ends");

    // Each item is the object name of a QAction, which findChild looks up.
    QTest::newRow("Show Options stops the timer")
        << "ShowOptions1" << true << false << Icon::None << false << false;
    QTest::newRow("Visit Orlisk opens the maker's address only")
        << "VisitOrlisk1" << false << true << Icon::Enabled << true << false;
    QTest::newRow("Exit removes the icon and ends")
        << "Exit1" << false << true << Icon::None << false << true;
}

void OptionsWindowQtTest::menuItemsReachTheWindow() {
    QFETCH(QString, item);
    QFETCH(bool, visible);
    QFETCH(bool, timerOn);
    QFETCH(Icon, icon);
    QFETCH(bool, opened);
    QFETCH(bool, ends);
    selectAction(QStringLiteral("Convert"), true, {});
    create();
    QList<QUrl> addresses;
    // Collects the addresses instead of opening them. The list must stay empty for every item that
    // opens nothing.
    window_->setUrlOpener([&addresses](const QUrl& url) { addresses.append(url); });

    // findChild returns null for a name it does not find, so the item must name an existing
    // action.
    window_->findChild<QAction*>(item)->trigger();

    QCOMPARE(window_->isVisible(), visible);
    QCOMPARE(window_->Timer->isActive(), timerOn);
    QCOMPARE(shownIcon(), icon);
    // The only address opened is kWebAddress.
    QCOMPARE(addresses, opened ? QList<QUrl>{QUrl(QString::fromUtf8(vantrel::window::kWebAddress))}
                               : QList<QUrl>{});
    // Exit sets Terminated, and cleanup() then runs a short application loop to clear the exit
    // request.
    QCOMPARE(window_->Terminated(), ends);
}

void OptionsWindowQtTest::timerDrivesTheWatchCycle() {
    // The game has gone and its folder is no longer valid: the cycle's folder report.
    selectAction(QStringLiteral("Convert"), true, dir_->filePath(QStringLiteral("gone")));
    create();
    // The tick that follows reports the invalid folder and clears this flag, as the last check
    // shows.
    window_->logic().Watch.GameWasRunning = true;
    BoxAnswerer answerer(QMessageBox::Ok);

    // Waits up to 5 s for the timer, started at 500 ms by create(), to tick and raise the box.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 5000);

    QCOMPARE(answerer.seen[0].title, QStringLiteral("Warning"));
    // The expected text has '\r' turned into '\n', as messageBox shows it.
    QCOMPARE(answerer.seen[0].text,
             QString::fromLatin1(vantrel::watch::kUtFolderInvalidText).replace('\r', '\n'));
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // After the report the timer is stopped, the window is shown and the tray icon is removed.
    QVERIFY(!window_->Timer->isActive());
    QVERIFY(window_->isVisible());
    QCOMPARE(shownIcon(), Icon::None);
    QVERIFY(!window_->logic().Watch.GameWasRunning);
}

void OptionsWindowQtTest::ctrlQEndsTheProgramAsExitDoes_data() {
    QTest::addColumn<QString>("control"); // the one with the keyboard
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("ends");

    // "FrmVantrel" is the window's own object name.
    QTest::newRow("on the window") << "FrmVantrel" << int(Qt::ControlModifier) << true;
    QTest::newRow("in a folder's edit") << "EditUtFolder" << int(Qt::ControlModifier) << true;
    QTest::newRow("in the interval's field")
        << "SpinEditTimerInterVal" << int(Qt::ControlModifier) << true;
    QTest::newRow("on a radio button") << "RadButDisabled" << int(Qt::ControlModifier) << true;
    QTest::newRow("on the slider") << "TrackBarJpgCompression" << int(Qt::ControlModifier) << true;
    QTest::newRow("Q alone is only a key") << "FrmVantrel" << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+Q is not the quit key") << "EditUtFolder" << int(Qt::AltModifier) << false;
}

void OptionsWindowQtTest::ctrlQEndsTheProgramAsExitDoes() {
    QFETCH(QString, control);
    QFETCH(int, modifiers);
    QFETCH(bool, ends);
    // disable with Minimized=0, so the window is visible and the timer is stopped.
    selectAction(QStringLiteral("disable"), false, {});
    create();
    QVERIFY(window_->isVisible());
    // This value is not in the file, so finding it there later proves that a save happened.
    window_->SpinEditTimerInterVal->setValue(1234);
    QWidget* target =
        control == window_->objectName() ? window_.get() : window_->findChild<QWidget*>(control);
    QVERIFY(target);
    // The field's own line edit takes the keys.
    if (auto* edit = target->findChild<QLineEdit*>()) {
        target = edit;
    }

    QTest::keyClick(target, Qt::Key_Q, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(window_->Terminated(), ends);
    if (!ends) {
        // Nothing was saved: the file is as the test wrote it.
        QCOMPARE(settingsValue(QStringLiteral("Timer")), QStringLiteral("<no key>"));
        QVERIFY(window_->isVisible());
        return;
    }
    // Ending the program removes the tray icon.
    QCOMPARE(shownIcon(), Icon::None);
    // What the entry does once the loop has ended: the settings are saved.
    window_->logic().FormDestroy();
    QCOMPARE(settingsValue(QStringLiteral("Timer")), QStringLiteral("1234"));
    // Along with Timer, the save writes Notify=1.
    QCOMPARE(settingsValue(QStringLiteral("Notify")), QStringLiteral("1"));
}

QTEST_MAIN(OptionsWindowQtTest)
#include "options_window_qt_test.moc"
