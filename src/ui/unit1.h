#pragma once

#include "platform/game_window.h"
#include "settings/settings.h"
#include "ui/link_label.h"
#include "ui/tray_icon.h"
#include "watch/watch_cycle.h"
#include "watch/watch_host.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QCloseEvent;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QTimer;

namespace vantrel::ui {

class HintStatusBar;
class IconImage;
class RadioButton;
class SpinEdit;
class TrackBar;

// What the platform does with the window once its close handler returns: with caNone
// it stays as the handler left it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The options window. Its controls hold the live settings while the program runs.
class TFrmVantrel : public QWidget, public watch::WatchHost {
    Q_OBJECT

public:
    explicit TFrmVantrel(QWidget* parent = nullptr);

    // The action group.
    QGroupBox* GroupBox1;
    RadioButton* RadButConvertSreenshots;
    RadioButton* RadButCopyConvertSreenshots;
    RadioButton* RadButCopySreenshots;
    RadioButton* RadButDisabled;

    // The required settings.
    QGroupBox* GroupBox2;
    QLabel* lblUtFolderLocation;
    QLineEdit* EditUtFolder;
    QPushButton* ButBrowseUtFolder;
    IconImage* imgIconEnabled;
    IconImage* ImgIconConverting;
    QLabel* lblTimerInterval;
    SpinEdit* SpinEditTimerInterVal;
    IconImage* ImgIconDisabled;
    QLabel* lblScreenshotsfolder;
    QLineEdit* EditCopyScreenshotsFolder;
    QPushButton* ButBrowseScreenshotsFolderLocation;
    QLabel* lblJpgCompression;
    TrackBar* TrackBarJpgCompression;
    QLineEdit* editJpgCompression;
    QLabel* lbl0percetn;
    QLabel* lbl50percent;
    QLabel* lbl100percent;
    QCheckBox* ChkBoxStartupMinimized;

    // About the maker.
    QGroupBox* GroupBox3;
    QLabel* Label2;
    QLabel* lblInfo1;
    LinkLabel* WEBLabel1;
    QLabel* Label1;
    LinkLabel* WEBLabel2;

    HintStatusBar* StatusBar;
    QTimer* Timer;
    QMenu* PopupMenu;
    QAction* ShowOptions1;
    QAction* VisitOrlisk1;
    QAction* Exit1;

    // Show the first-run notice at the next start.
    bool FirstRun = true;
    // The tray icon record; FormCreate fills it.
    NotifyIconData TrayIconData;
    // The watch of the game's window that Timer drives; it holds GameWasRunning.
    watch::WatchCycle Watch{*this};

    // The life cycle. The entry runs FormCreate once the window is built, and FormDestroy
    // (which lets settings::SettingsWriteError pass) after the message loop.
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void FormDestroy(QObject* Sender);
    void TimerTimer(QObject* Sender);

    // The tray icon's notifications: LParam is the mouse message over the icon.
    void WMTrayIcon(std::uint32_t WParam, std::uint32_t LParam);
    void ShowOptions1Click(QObject* Sender);
    void VisitOrlisk1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);

    // Asks the message loop to end; the handler that calls it finishes first.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // What the watch cycle reads and does, on the live controls.
    bool actionChecked(settings::ProcessingAction action) const override;
    std::string utFolder() const override;
    std::string copyScreenshotsFolder() const override;
    int jpgCompression() const override;
    bool gameWindowExists() override;
    void stopTimer() override;
    void trayModify(watch::TrayIcon icon, const std::string& tip) override;
    void trayDelete() override;
    void showWindow() override;
    void showWarning(const std::string& text) override;

    const NotifyArea& notifyArea() const { return *notifyArea_; }
    // Whether the desktop has a notification area; by default Qt's answer at each use.
    // Without one, the window is minimised where it would be hidden.
    void setTrayAvailability(std::function<bool()> available);

    void TrackBarJpgCompressionChange(QObject* Sender);
    void TrackBarJpgCompressionEnter(QObject* Sender);
    void ButBrowseUtFolderClick(QObject* Sender);
    void ButBrowseScreenshotsFolderLocationClick(QObject* Sender);

    // Mouse-move handlers: each puts its control's hint into the status bar or clears it.
    void FormMouseMove(QObject* Sender, const QMouseEvent& Event);
    void GroupBox1MouseMove(QObject* Sender, const QMouseEvent& Event);
    void GroupBox2MouseMove(QObject* Sender, const QMouseEvent& Event);
    void GroupBox3MouseMove(QObject* Sender, const QMouseEvent& Event);
    void EditUtFolderMouseMove(QObject* Sender, const QMouseEvent& Event);
    void ButBrowseUtFolderMouseMove(QObject* Sender, const QMouseEvent& Event);
    void SpinEditTimerInterValMouseMove(QObject* Sender, const QMouseEvent& Event);
    void EditCopyScreenshotsFolderMouseMove(QObject* Sender, const QMouseEvent& Event);
    void ButBrowseScreenshotsFolderLocationMouseMove(QObject* Sender, const QMouseEvent& Event);
    void editJpgCompressionMouseMove(QObject* Sender, const QMouseEvent& Event);
    void lbl0percetnMouseMove(QObject* Sender, const QMouseEvent& Event);
    void lbl50percentMouseMove(QObject* Sender, const QMouseEvent& Event);
    void lbl100percentMouseMove(QObject* Sender, const QMouseEvent& Event);
    void ChkBoxStartupMinimizedMouseMove(QObject* Sender, const QMouseEvent& Event);
    void RadButConvertSreenshotsMouseMove(QObject* Sender, const QMouseEvent& Event);
    void RadButCopyConvertSreenshotsMouseMove(QObject* Sender, const QMouseEvent& Event);
    void RadButCopySreenshotsMouseMove(QObject* Sender, const QMouseEvent& Event);
    void RadButDisabledMouseMove(QObject* Sender, const QMouseEvent& Event);
    void WEBLabel1MouseMove(QObject* Sender, const QMouseEvent& Event);
    void WEBLabel2MouseMove(QObject* Sender, const QMouseEvent& Event);

    // Move the settings between the file beside the executable and the controls.
    // SaveSettings lets settings::SettingsWriteError pass.
    void LoadSettings();
    void SaveSettings();

    // The action of the checked radio button; none when no button is checked.
    std::optional<settings::ProcessingAction> selectedAction() const;

    // The settings file sits beside this path; by default the running executable's.
    void setExecutablePath(const QString& path) { executablePath_ = path; }
    std::string settingsFilePath() const;

    // Where the links' and the tray menu's addresses go; by default to the desktop.
    void setUrlOpener(const LinkLabel::UrlOpener& opener);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using MouseMoveHandler = void (TFrmVantrel::*)(QObject*, const QMouseEvent&);

    void buildActionGroup();
    void buildRequiredSettings();
    void buildInformation();
    void buildTabOrder();
    void watchMouseMoves(QWidget* widget);
    void showHint(const QString& text);

    QHash<const QObject*, MouseMoveHandler> mouseMoveHandlers_;
    QString executablePath_;

    void wireLifeCycle();
    bool trayAvailable() const;
    bool gameFolderValid() const;
    bool copyFolderValid() const;
    // Asks the folder question; true for Yes.
    bool askToRespecify(const char* question);
    void enableTimer();
    // Hides the window, or where there is no tray minimises it.
    void toTray();
    void minimizeToTaskbar();
    void bringToFront();

    NotifyArea* notifyArea_ = nullptr;
    platform::GameWindowFinder gameWindows_;
    std::function<bool()> trayAvailable_;
    LinkLabel::UrlOpener urlOpener_;
    bool terminated_ = false;
};

// Shows the directory dialog with the given title, owned by `owner` and starting at the
// file system's root. True when the user confirmed a folder; `path` is then its full path
// without a trailing separator ("/" for the root), and empty otherwise.
bool BrowseForFolder(QWidget* owner, const QString& title, QString& path);

// Runs the dialog that BrowseForFolder has set up and gives the folder the user confirmed,
// or nothing when the dialog was cancelled or closed. The default runs it modally; tests
// answer it instead. Empty restores the default.
using FolderDialogRunner = std::function<std::optional<QString>(QFileDialog& dialog)>;
void setFolderDialogRunner(FolderDialogRunner runner);

} // namespace vantrel::ui
