// SPDX-License-Identifier: MIT
#include "window/qt/options_window_qt.h"

#include "window/qt/desktop_notes.h"
#include "window/qt/folder_picker.h"
#include "window/qt/hint_status_bar.h"
#include "window/qt/icon_image.h"
#include "window/qt/message_box.h"
#include "window/qt/notify_area.h"
#include "window/qt/radio_button.h"
#include "window/qt/spin_edit.h"
#include "window/qt/track_bar.h"
#include "window/window_layout.h"
#include "window/window_place.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <utility>

// The icons are compiled into this static library; a reference from the window keeps the
// linker from dropping them. Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources() {
    Q_INIT_RESOURCE(vantrel);
}

namespace vantrel::window::qt {

namespace {

// The layout is measured for "MS Sans Serif" at 8 points, 11 pixels; where that font is
// missing, the desktop's sans font at the same pixel height keeps the captions near their
// boxes.
QFont windowFont() {
    const QString designFamily = QString::fromLatin1(kFontFace);
    QFont font = QFontDatabase::families().contains(designFamily)
                     ? QFont(designFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Points at 96 DPI, rounded as the system rounds them.
    font.setPixelSize((kFontPoints * 96 + 36) / 72);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// Only the underline is set, so family and size still come from the parent.
QFont underlinedFont() {
    QFont font;
    font.setUnderline(true);
    return font;
}

// Check and radio boxes keep their place; where the desktop's font is wider than the one the
// layout was made for, a box grows to the right so that its caption is not cut off.
void fitToCaption(QWidget* button) {
    const int needed = button->sizeHint().width();
    if (needed > button->width()) {
        button->resize(needed, button->height());
    }
}

// The badge each tray icon is drawn with.
const char* badgeOf(watch::TrayIcon icon) {
    switch (icon) {
    case watch::TrayIcon::Converting:
        return "converting";
    case watch::TrayIcon::Disabled:
        return "disabled";
    case watch::TrayIcon::Enabled:
        break;
    }
    return "enabled";
}

// One of the three tray icons on its hidden image: the image holds its 32-pixel picture, and
// the tray also gets the badge drawn at the other sizes trays ask for.
void putTrayIcon(IconImage* image, watch::TrayIcon icon) {
    const QString badge = QString::fromLatin1(badgeOf(icon));
    const QIcon picture(QStringLiteral(":/icons/") + badge + QStringLiteral(".ico"));
    image->setIcon(picture);
    QIcon tray = picture;
    for (const int size : {16, 22, 24, 48, 64, 96, 128}) {
        tray.addFile(QStringLiteral(":/icons/tray/%1-%2.png").arg(badge).arg(size),
                     QSize(size, size));
    }
    image->setTrayIcon(tray);
}

} // namespace

OptionsWindowQt::OptionsWindowQt(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    initResources();
    setObjectName(QStringLiteral("FrmVantrel"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFont(windowFont());
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const ScreenPoint place = centredPlace(kClientWidth, kClientHeight,
                                               {area.x(), area.y(), area.width(), area.height()});
        move(place.left, place.top);
    }

    buildComponents();
    nameComponents();
    for (const watch::TrayIcon icon :
         {watch::TrayIcon::Enabled, watch::TrayIcon::Converting, watch::TrayIcon::Disabled}) {
        putTrayIcon(imageOf(icon), icon);
    }
    logic_.showInitialValues();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);

    // Shown only from the tray icon, never as this window's context menu.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ShowOptions1 = PopupMenu->addAction(QStringLiteral("Show Options"));
    ShowOptions1->setObjectName(QStringLiteral("ShowOptions1"));
    VisitOrlisk1 = PopupMenu->addAction(QStringLiteral("Visit Orlisk"));
    VisitOrlisk1->setObjectName(QStringLiteral("VisitOrlisk1"));
    Exit1 = PopupMenu->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    buildTabOrder();
    wireEvents();
    watchMouseMoves(this);
}

void OptionsWindowQt::buildComponents() {
    // Parents come first in the layout, so each parent is made before its children.
    for (const Placement& row : kLayout) {
        QWidget* const parent = row.parent ? control<QWidget>(*row.parent) : this;
        QWidget* const widget = makeComponent(row, parent);
        widget->setObjectName(QString::fromLatin1(row.name));
        if (underlined(row.kind)) {
            widget->setFont(underlinedFont());
        }
        if (!takesFocus(row.kind)) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        if (row.autoSize) {
            widget->move(row.place.left, row.place.top);
            widget->adjustSize();
        } else {
            widget->setGeometry(row.place.left, row.place.top, row.place.width, row.place.height);
        }
        if (row.kind == Kind::RadioButton || row.kind == Kind::CheckBox) {
            fitToCaption(widget);
        }
        controls_[static_cast<std::size_t>(row.component)] = widget;
        components_.insert(widget, row.component);
    }
}

QWidget* OptionsWindowQt::makeComponent(const Placement& row, QWidget* parent) {
    const QString caption = QString::fromUtf8(row.caption);
    switch (row.kind) {
    case Kind::GroupBox:
        return new QGroupBox(caption, parent);
    case Kind::RadioButton:
        return new RadioButton(caption, parent);
    case Kind::CheckBox:
        return new QCheckBox(caption, parent);
    case Kind::Button:
        return new QPushButton(caption, parent);
    case Kind::ReadOnlyEdit: {
        auto* edit = new QLineEdit(caption, parent);
        edit->setReadOnly(true);
        return edit;
    }
    case Kind::SpinEdit:
        return new SpinEdit(parent);
    case Kind::TrackBar:
        return new TrackBar(parent);
    case Kind::Label:
    case Kind::Heading:
        return new QLabel(caption, parent);
    case Kind::LinkLabel: {
        auto* link = new LinkLabel(parent);
        link->setText(caption);
        link->setAddress(QString::fromUtf8(row.link));
        return link;
    }
    case Kind::Image:
        return new IconImage(parent);
    case Kind::StatusBar:
        break;
    }
    return new HintStatusBar(parent);
}

void OptionsWindowQt::nameComponents() {
    GroupBox1 = control<QGroupBox>(Component::GroupBox1);
    RadButConvertSreenshots = control<RadioButton>(Component::RadButConvertSreenshots);
    RadButCopyConvertSreenshots = control<RadioButton>(Component::RadButCopyConvertSreenshots);
    RadButCopySreenshots = control<RadioButton>(Component::RadButCopySreenshots);
    RadButDisabled = control<RadioButton>(Component::RadButDisabled);
    GroupBox2 = control<QGroupBox>(Component::GroupBox2);
    lblUtFolderLocation = control<QLabel>(Component::lblUtFolderLocation);
    EditUtFolder = control<QLineEdit>(Component::EditUtFolder);
    ButBrowseUtFolder = control<QPushButton>(Component::ButBrowseUtFolder);
    imgIconEnabled = control<IconImage>(Component::imgIconEnabled);
    ImgIconConverting = control<IconImage>(Component::ImgIconConverting);
    lblTimerInterval = control<QLabel>(Component::lblTimerInterval);
    SpinEditTimerInterVal = control<SpinEdit>(Component::SpinEditTimerInterVal);
    ImgIconDisabled = control<IconImage>(Component::ImgIconDisabled);
    lblScreenshotsfolder = control<QLabel>(Component::lblScreenshotsfolder);
    EditCopyScreenshotsFolder = control<QLineEdit>(Component::EditCopyScreenshotsFolder);
    ButBrowseScreenshotsFolderLocation =
        control<QPushButton>(Component::ButBrowseScreenshotsFolderLocation);
    lblJpgCompression = control<QLabel>(Component::lblJpgCompression);
    TrackBarJpgCompression = control<TrackBar>(Component::TrackBarJpgCompression);
    editJpgCompression = control<QLineEdit>(Component::editJpgCompression);
    lbl0percetn = control<QLabel>(Component::lbl0percetn);
    lbl50percent = control<QLabel>(Component::lbl50percent);
    lbl100percent = control<QLabel>(Component::lbl100percent);
    ChkBoxStartupMinimized = control<QCheckBox>(Component::ChkBoxStartupMinimized);
    GroupBox3 = control<QGroupBox>(Component::GroupBox3);
    Label2 = control<QLabel>(Component::Label2);
    lblInfo1 = control<QLabel>(Component::lblInfo1);
    WEBLabel1 = control<LinkLabel>(Component::WEBLabel1);
    Label1 = control<QLabel>(Component::Label1);
    WEBLabel2 = control<LinkLabel>(Component::WEBLabel2);
    StatusBar = control<HintStatusBar>(Component::StatusBar);
}

void OptionsWindowQt::buildTabOrder() {
    // In the layout's order, whatever the order of the components' places: the action
    // group comes first although it lies below the required settings.
    QWidget* previous = nullptr;
    for (const Placement& row : kLayout) {
        if (!takesFocus(row.kind)) {
            continue;
        }
        QWidget* const next = control<QWidget>(row.component);
        if (previous != nullptr) {
            setTabOrder(previous, next);
        }
        previous = next;
    }
}

void OptionsWindowQt::watchMouseMoves(QWidget* widget) {
    // Qt hands a move that a control ignores on to its parent; here only the control
    // under the pointer may react, so moves stop where they are delivered.
    widget->setMouseTracking(true);
    if (widget != this) {
        widget->setAttribute(Qt::WA_NoMousePropagation);
    }
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !childWidget->isWindow()) {
            watchMouseMoves(childWidget);
        }
    }
}

bool OptionsWindowQt::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched == this) {
            logic_.FormMouseMove();
        } else if (const auto found = components_.constFind(watched); found != components_.cend()) {
            logic_.ComponentMouseMove(found.value());
        }
        break;
    case QEvent::KeyPress:
        // Whichever control has the keyboard: the window's keys are for the window.
        if (shortCut(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
        break;
    case QEvent::ChildPolished: {
        // Controls may add inner widgets of their own later on.
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && !child->isWindow() && !child->hasMouseTracking()) {
            watchMouseMoves(child);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionsWindowQt::wireEvents() {
    notifyArea_ =
        new NotifyArea([this](watch::TrayIcon icon) { return imageOf(icon)->trayIcon(); }, this);
    // A status tray shows the menu itself; on an X11 tray, WMTrayIcon pops it up.
    notifyArea_->setMenu(PopupMenu);
    connect(notifyArea_, &NotifyArea::notification, this,
            [this](WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                   std::uint32_t lParam) {
                if (window == formHandle() && message == kTrayCallbackMessage) {
                    logic_.WMTrayIcon(wParam, lParam);
                }
            });
    desktopNotes_ = new DesktopNotes(this);
    connect(desktopNotes_, &DesktopNotes::clicked, this, [this] { openNoteFolder(); });
    connect(&notifyArea_->systemTrayIcon(), &QSystemTrayIcon::messageClicked, this, [this] {
        // Only a balloon of ours: a status tray would report the actions of other notes too.
        if (std::exchange(balloonUp_, false)) {
            openNoteFolder();
        }
    });
    connect(Timer, &QTimer::timeout, this, [this] { logic_.TimerTimer(); });
    connect(ShowOptions1, &QAction::triggered, this, [this] { logic_.ShowOptions1Click(); });
    connect(VisitOrlisk1, &QAction::triggered, this, [this] { logic_.VisitOrlisk1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { logic_.Exit1Click(); });
    connect(TrackBarJpgCompression, &TrackBar::valueChanged, this,
            [this] { logic_.TrackBarJpgCompressionChange(); });
    connect(TrackBarJpgCompression, &TrackBar::entered, this,
            [this] { logic_.TrackBarJpgCompressionEnter(); });
    connect(ButBrowseUtFolder, &QPushButton::clicked, this,
            [this] { logic_.ButBrowseUtFolderClick(); });
    connect(ButBrowseScreenshotsFolderLocation, &QPushButton::clicked, this,
            [this] { logic_.ButBrowseScreenshotsFolderLocationClick(); });
}

void OptionsWindowQt::closeEvent(QCloseEvent* event) {
    TCloseAction Action = TCloseAction::caHide;
    logic_.FormClose(Action);
    // Closing never ends the program (FormClose leaves caNone); the window stays as
    // the handler left it.
    event->ignore();
}

void OptionsWindowQt::keyPressEvent(QKeyEvent* event) {
    if (!shortCut(*event)) {
        QWidget::keyPressEvent(event);
    }
}

bool OptionsWindowQt::shortCut(const QKeyEvent& event) {
    // Qt's codes of the letters and digits are the virtual-key codes the logic takes.
    const int key = event.key();
    const bool plain =
        (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    bool Handled = false;
    logic_.FormShortCut(plain ? static_cast<std::uint32_t>(key) : 0,
                        event.modifiers().testFlag(Qt::ControlModifier), Handled);
    return Handled;
}

void OptionsWindowQt::openNoteFolder() {
    if (!noteFolder_.isEmpty()) {
        openUrl(QUrl::fromLocalFile(noteFolder_));
    }
}

void OptionsWindowQt::setTrayAvailability(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

void OptionsWindowQt::setUrlOpener(const LinkLabel::UrlOpener& opener) {
    urlOpener_ = opener;
    for (const Placement& row : kLayout) {
        if (row.kind == Kind::LinkLabel) {
            control<LinkLabel>(row.component)->setUrlOpener(opener);
        }
    }
}

IconImage* OptionsWindowQt::imageOf(watch::TrayIcon icon) const {
    return control<IconImage>(window::imageOf(icon));
}

std::string OptionsWindowQt::text(Edit edit) const {
    return control<QLineEdit>(edit)->text().toStdString();
}

void OptionsWindowQt::setText(Edit edit, const std::string& text) {
    control<QLineEdit>(edit)->setText(QString::fromStdString(text));
}

bool OptionsWindowQt::checked(Check button) const {
    return control<QAbstractButton>(button)->isChecked();
}

void OptionsWindowQt::setChecked(Check button, bool checked) {
    if (placementOf(button).kind == Kind::RadioButton) {
        control<RadioButton>(button)->setCheckedState(checked);
    } else {
        control<QAbstractButton>(button)->setChecked(checked);
    }
}

int OptionsWindowQt::spinEditValue() const {
    return SpinEditTimerInterVal->value();
}

void OptionsWindowQt::setSpinEditValue(int value) {
    SpinEditTimerInterVal->setValue(value);
}

int OptionsWindowQt::trackBarPosition() const {
    return TrackBarJpgCompression->position();
}

void OptionsWindowQt::setTrackBarPosition(int position) {
    TrackBarJpgCompression->setPosition(position);
}

std::string OptionsWindowQt::panelText() const {
    return StatusBar->panelText().toStdString();
}

void OptionsWindowQt::setPanelText(const std::string& text) {
    StatusBar->setPanelText(QString::fromStdString(text));
}

WindowHandle OptionsWindowQt::formHandle() {
    return static_cast<QWidget*>(this);
}

void OptionsWindowQt::showWindow() {
    bringToFront();
}

void OptionsWindowQt::hideWindow() {
    hide();
}

void OptionsWindowQt::minimizeWindow() {
    minimizeToTaskbar();
}

bool OptionsWindowQt::trayAvailable() const {
    return trayAvailable_ ? trayAvailable_() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool OptionsWindowQt::windowShown() const {
    return isVisible() && !isMinimized();
}

void OptionsWindowQt::focusWindow() {
    setFocus(Qt::OtherFocusReason);
}

void OptionsWindowQt::notifyIcon(NotifyIconMessage message, const NotifyIconData& iconData) {
    notifyArea_->Shell_NotifyIcon(message, iconData);
}

void OptionsWindowQt::popupMenuAtCursor() {
    // A tray that has already opened the menu (an X11 tray opens an icon's own menu
    // itself) leaves it where it is.
    if (!PopupMenu->isVisible()) {
        PopupMenu->popup(QCursor::pos());
    }
}

void OptionsWindowQt::showNote(const std::string& title, const std::string& text,
                               const std::string& folder) {
    noteFolder_ = QString::fromStdString(folder);
    const QString heading = QString::fromStdString(title);
    const QString body = QString::fromStdString(text);
    // The desktop's notification service, wherever there is one: Qt's own message from a
    // status tray goes there too, but without the action that makes a click reach the
    // program.
    if (desktopNotes_->available()) {
        desktopNotes_->notify(heading, body);
        return;
    }
    // Else the balloon that Qt draws beside the icon in an X11 tray; without a tray it
    // would have no icon to point at.
    if (notifyArea_->isIconUp() && trayAvailable()) {
        balloonUp_ = true;
        notifyArea_->systemTrayIcon().showMessage(heading, body, QSystemTrayIcon::Information);
    }
}

void OptionsWindowQt::setTimerEnabled(bool enabled) {
    // QTimer::start would restart a running timer from zero.
    if (!enabled) {
        Timer->stop();
    } else if (!Timer->isActive()) {
        Timer->start();
    }
}

void OptionsWindowQt::setTimerInterval(int milliseconds) {
    if (Timer->interval() != milliseconds) {
        Timer->setInterval(milliseconds);
    }
}

int OptionsWindowQt::messageBox(const std::string& text, const std::string& caption,
                                unsigned flags) {
    return qt::messageBox(this, text, caption, flags);
}

bool OptionsWindowQt::browseForFolder(const std::string& title, const std::string& startFolder,
                                      std::string& path) {
    QString chosen;
    const bool confirmed = BrowseForFolder(this, QString::fromStdString(title),
                                           QString::fromStdString(startFolder), chosen);
    path = chosen.toStdString();
    return confirmed;
}

void OptionsWindowQt::openAddress(const std::string& address) {
    openUrl(QUrl(QString::fromStdString(address)));
}

void OptionsWindowQt::openUrl(const QUrl& url) {
    if (urlOpener_) {
        urlOpener_(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

void OptionsWindowQt::terminate() {
    terminated_ = true;
    // Not quit(): that would try to close the window, and closing sends it to the tray.
    QCoreApplication::exit(0);
}

std::string OptionsWindowQt::executablePath() const {
    const QString executable =
        executablePath_.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath_;
    return executable.toStdString();
}

bool OptionsWindowQt::gameWindowExists() {
    return gameWindows_.gameWindowExists();
}

bool OptionsWindowQt::gameProcessRuns(const std::vector<std::string>& executables) {
    return gameProcesses_.gameProcessRuns(executables);
}

void OptionsWindowQt::minimizeToTaskbar() {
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

void OptionsWindowQt::bringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace vantrel::window::qt
