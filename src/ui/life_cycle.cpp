// The options window's life cycle, its tray icon and menu, and what the watch cycle
// asks of it.

#include "ui/build_config.h"
#include "ui/icon_image.h"
#include "ui/message_box.h"
#include "ui/radio_button.h"
#include "ui/spin_edit.h"
#include "ui/track_bar.h"
#include "ui/unit1.h"
#include "watch/folder_rules.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

namespace vantrel::ui {

namespace {

constexpr char kTipIdle[] = "Vantrel";

constexpr char kFirstRunText[] =
    "This is the first time you run the program\rPlease take the time to fill in the options!";
constexpr char kUtFolderQuestion[] =
    "The UT2004 folder is not valid!\rDo you want to Specify a valid UT2004 directory?\rAnswer "
    "Yes to respecify, answer no to quit the program";
constexpr char kCopyFolderQuestion[] =
    "The screenshots folder does not exist!\rDo you want to Specify a valid screenshot "
    "directory?\rAnswer Yes to respecify, answer no to quit the program";

} // namespace

void TFrmVantrel::wireLifeCycle() {
    notifyArea_ = new NotifyArea(this);
    connect(
        notifyArea_, &NotifyArea::notification, this,
        [this](QWidget* window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
            if (window == this && message == kTrayCallbackMessage)
                WMTrayIcon(wParam, lParam);
        });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(Timer); });
    connect(ShowOptions1, &QAction::triggered, this, [this] { ShowOptions1Click(ShowOptions1); });
    connect(VisitOrlisk1, &QAction::triggered, this, [this] { VisitOrlisk1Click(VisitOrlisk1); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(Exit1); });
}

void TFrmVantrel::setTrayAvailability(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

bool TFrmVantrel::trayAvailable() const {
    return trayAvailable_ ? trayAvailable_() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TFrmVantrel::FormCreate(QObject*) {
    TrayIconData.cbSize = kNotifyIconDataSize;
    TrayIconData.hWnd = this;
    TrayIconData.uID = kTrayIconId;
    TrayIconData.uFlags = kNifMessage | kNifIcon | kNifTip;
    TrayIconData.uCallbackMessage = kTrayCallbackMessage;
    setTip(TrayIconData, kTipIdle);

    LoadSettings();
    Watch.GameWasRunning = false;
    editJpgCompression->setText(QString::number(TrackBarJpgCompression->position()));

    if (ChkBoxStartupMinimized->isChecked()) {
        TrayIconData.hIcon =
            RadButDisabled->isChecked() ? ImgIconDisabled->icon() : imgIconEnabled->icon();
        notifyArea_->Shell_NotifyIcon(NotifyIconMessage::Add, TrayIconData);
        // At the window's own 500 ms until a close applies the field's interval, and
        // whatever the action.
        enableTimer();
        if (!trayAvailable())
            minimizeToTaskbar();
    } else {
        bringToFront();
    }

    if (FirstRun) {
        messageBox(this, QMessageBox::Information, "First Run", kFirstRunText, QMessageBox::Ok);
        FirstRun = false;
    }
}

void TFrmVantrel::closeEvent(QCloseEvent* event) {
    TCloseAction Action = TCloseAction::caHide;
    FormClose(this, Action);
    // Closing never ends the program (FormClose leaves caNone); the window stays as
    // the handler left it.
    event->ignore();
}

void TFrmVantrel::FormClose(QObject*, TCloseAction& Action) {
    Action = TCloseAction::caNone;

    if (RadButDisabled->isChecked()) {
        TrayIconData.hIcon = ImgIconDisabled->icon();
        notifyArea_->Shell_NotifyIcon(NotifyIconMessage::Add, TrayIconData);
        toTray();
        return;
    }

    TrayIconData.hIcon = imgIconEnabled->icon();
    // Set before the tests, so it holds even when one fails. Clamped: at 0 Qt's timer
    // would fire at every pass of the event loop and below 0 never.
    const int interval = settings::clampTimerInterval(SpinEditTimerInterVal->value());
    if (Timer->interval() != interval)
        Timer->setInterval(interval);

    if (!gameFolderValid()) {
        if (!askToRespecify(kUtFolderQuestion))
            Terminate();
        return;
    }
    const std::optional<settings::ProcessingAction> action = selectedAction();
    if (action && watch::needsCopyFolder(*action) && !copyFolderValid()) {
        if (!askToRespecify(kCopyFolderQuestion))
            Terminate();
        return;
    }

    toTray();
    notifyArea_->Shell_NotifyIcon(NotifyIconMessage::Add, TrayIconData);
    enableTimer();
}

void TFrmVantrel::FormDestroy(QObject*) {
    // Folders that do not fit the action would greet the next start with a warning from
    // the tray; the window shows instead.
    const std::optional<settings::ProcessingAction> action = selectedAction();
    const bool unfit =
        action && *action != settings::ProcessingAction::Disabled &&
        (!gameFolderValid() || (watch::needsCopyFolder(*action) && !copyFolderValid()));
    if (unfit)
        ChkBoxStartupMinimized->setChecked(false);

    SaveSettings();
}

void TFrmVantrel::TimerTimer(QObject*) {
    Watch.TimerTimer();
}

void TFrmVantrel::WMTrayIcon(std::uint32_t, std::uint32_t LParam) {
    switch (LParam) {
    case kWmLButtonUp:
        // The timer runs on: the watch goes on while the window is open.
        trayDelete();
        bringToFront();
        break;
    case kWmRButtonDown:
        PopupMenu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void TFrmVantrel::ShowOptions1Click(QObject*) {
    bringToFront();
    Timer->stop();
    trayDelete();
}

void TFrmVantrel::VisitOrlisk1Click(QObject*) {
    const QUrl address(QString::fromUtf8(kWebAddress));
    if (urlOpener_)
        urlOpener_(address);
    else
        QDesktopServices::openUrl(address);
}

void TFrmVantrel::Exit1Click(QObject*) {
    trayDelete();
    Terminate();
}

void TFrmVantrel::Terminate() {
    terminated_ = true;
    // Not quit(): that would try to close the window, and closing sends it to the tray.
    QCoreApplication::exit(0);
}

bool TFrmVantrel::actionChecked(settings::ProcessingAction action) const {
    switch (action) {
    case settings::ProcessingAction::Convert:
        return RadButConvertSreenshots->isChecked();
    case settings::ProcessingAction::ConvertMove:
        return RadButCopyConvertSreenshots->isChecked();
    case settings::ProcessingAction::Move:
        return RadButCopySreenshots->isChecked();
    case settings::ProcessingAction::Disabled:
        return RadButDisabled->isChecked();
    }
    return false;
}

std::string TFrmVantrel::utFolder() const {
    return EditUtFolder->text().toStdString();
}

std::string TFrmVantrel::copyScreenshotsFolder() const {
    return EditCopyScreenshotsFolder->text().toStdString();
}

int TFrmVantrel::jpgCompression() const {
    return TrackBarJpgCompression->position();
}

bool TFrmVantrel::gameWindowExists() {
    return gameWindows_.gameWindowExists();
}

void TFrmVantrel::stopTimer() {
    Timer->stop();
}

void TFrmVantrel::trayModify(watch::TrayIcon icon, const std::string& tip) {
    switch (icon) {
    case watch::TrayIcon::Enabled:
        TrayIconData.hIcon = imgIconEnabled->icon();
        break;
    case watch::TrayIcon::Converting:
        TrayIconData.hIcon = ImgIconConverting->icon();
        break;
    case watch::TrayIcon::Disabled:
        TrayIconData.hIcon = ImgIconDisabled->icon();
        break;
    }
    setTip(TrayIconData, tip);
    notifyArea_->Shell_NotifyIcon(NotifyIconMessage::Modify, TrayIconData);
}

void TFrmVantrel::trayDelete() {
    notifyArea_->Shell_NotifyIcon(NotifyIconMessage::Delete, TrayIconData);
}

void TFrmVantrel::showWindow() {
    bringToFront();
}

void TFrmVantrel::showWarning(const std::string& text) {
    messageBox(this, QMessageBox::Information, "Warning", text, QMessageBox::Ok);
}

bool TFrmVantrel::gameFolderValid() const {
    return watch::gameFolderValid(utFolder());
}

bool TFrmVantrel::copyFolderValid() const {
    return watch::copyFolderValid(copyScreenshotsFolder());
}

bool TFrmVantrel::askToRespecify(const char* question) {
    return messageBox(this, QMessageBox::Question, "Warning", question,
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TFrmVantrel::enableTimer() {
    if (!Timer->isActive())
        Timer->start();
}

void TFrmVantrel::toTray() {
    if (trayAvailable())
        hide();
    else
        minimizeToTaskbar();
}

void TFrmVantrel::minimizeToTaskbar() {
    // Hidden, with no tray icon to bring it back, the program would be out of reach. A
    // tool window is left out of taskbars, and some window managers refuse to minimise
    // it, so the window becomes an ordinary one first.
    if (windowType() == Qt::Tool) {
        const QPoint place = pos();
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        move(place);
    }
    showMinimized();
}

void TFrmVantrel::bringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace vantrel::ui
