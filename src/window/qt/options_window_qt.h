// SPDX-License-Identifier: MIT
#pragma once

#include "platform/game_process.h"
#include "platform/game_window.h"
#include "window/options_window.h"
#include "window/options_window_view.h"
#include "window/qt/link_label.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QUrl;

namespace vantrel::window::qt {

class DesktopNotes;
class HintStatusBar;
class IconImage;
class NotifyArea;
class RadioButton;
class SpinEdit;
class TrackBar;

// The options window in Qt Widgets: its controls made from the window's layout under
// their own names, each event handed to the handler of the same name in the window's
// logic, which works on the controls through this view.
class OptionsWindowQt : public QWidget, public OptionsWindowView {
    Q_OBJECT

public:
    explicit OptionsWindowQt(QWidget* parent = nullptr);

    // The window's decisions. The entry runs FormCreate once the window is built, and
    // FormDestroy after the message loop.
    TFrmVantrel& logic() { return logic_; }

    // The components, as the layout makes them.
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

    // Whether an end of the program has been asked for.
    bool Terminated() const { return terminated_; }

    const NotifyArea& notifyArea() const { return *notifyArea_; }
    DesktopNotes& desktopNotes() const { return *desktopNotes_; }
    // Whether the desktop has a notification area; by default Qt's answer at each use.
    void setTrayAvailability(std::function<bool()> available);
    // The settings file sits beside this path; by default the running executable's.
    void setExecutablePath(const QString& path) { executablePath_ = path; }
    // Where the links' and the tray menu's addresses, and the folder of a clicked note, go;
    // by default to the desktop.
    void setUrlOpener(const LinkLabel::UrlOpener& opener);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    QWidget* makeComponent(const Placement& row, QWidget* parent);
    void nameComponents();
    void buildTabOrder();
    void wireEvents();
    void watchMouseMoves(QWidget* widget);
    // The control made for `component`, as the widget its kind makes.
    template <typename Widget> Widget* control(Component component) const {
        return static_cast<Widget*>(controls_[static_cast<std::size_t>(component)]);
    }
    IconImage* imageOf(watch::TrayIcon icon) const;
    void minimizeToTaskbar();
    void bringToFront();
    // Hands a key to the logic; true when it was taken.
    bool shortCut(const QKeyEvent& event);
    void openNoteFolder();
    // An address or a folder, through the opener that setUrlOpener set.
    void openUrl(const QUrl& url);

    std::string text(Edit edit) const override;
    void setText(Edit edit, const std::string& text) override;
    bool checked(Check control) const override;
    void setChecked(Check control, bool checked) override;
    int spinEditValue() const override;
    void setSpinEditValue(int value) override;
    int trackBarPosition() const override;
    void setTrackBarPosition(int position) override;
    std::string panelText() const override;
    void setPanelText(const std::string& text) override;
    WindowHandle formHandle() override;
    void showWindow() override;
    void hideWindow() override;
    void minimizeWindow() override;
    bool trayAvailable() const override;
    bool windowShown() const override;
    void focusWindow() override;
    void notifyIcon(NotifyIconMessage message, const NotifyIconData& iconData) override;
    void popupMenuAtCursor() override;
    void showNote(const std::string& title, const std::string& text,
                  const std::string& folder) override;
    void setTimerEnabled(bool enabled) override;
    void setTimerInterval(int milliseconds) override;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    bool browseForFolder(const std::string& title, const std::string& startFolder,
                         std::string& path) override;
    void openAddress(const std::string& address) override;
    void terminate() override;
    std::string executablePath() const override;
    bool gameWindowExists() override;
    bool gameProcessRuns(const std::vector<std::string>& executables) override;

    TFrmVantrel logic_{*this};
    std::array<QWidget*, kComponentCount> controls_{};
    // Which component a control is, for its mouse moves.
    QHash<const QObject*, Component> components_;
    NotifyArea* notifyArea_ = nullptr;
    DesktopNotes* desktopNotes_ = nullptr;
    // The folder the last note opens when clicked; a balloon of the tray icon's own that
    // has not been clicked yet.
    QString noteFolder_;
    bool balloonUp_ = false;
    platform::GameWindowFinder gameWindows_;
    platform::GameProcessFinder gameProcesses_;
    std::function<bool()> trayAvailable_;
    LinkLabel::UrlOpener urlOpener_;
    QString executablePath_;
    bool terminated_ = false;
};

} // namespace vantrel::window::qt
