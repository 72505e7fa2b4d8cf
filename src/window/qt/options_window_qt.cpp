#include "window/qt/options_window_qt.h"

#include "window/build_config.h"
#include "window/qt/desktop_notes.h"
#include "window/qt/folder_picker.h"
#include "window/qt/hint_status_bar.h"
#include "window/qt/icon_image.h"
#include "window/qt/message_box.h"
#include "window/qt/notify_area.h"
#include "window/qt/radio_button.h"
#include "window/qt/spin_edit.h"
#include "window/qt/track_bar.h"
#include "window/window_place.h"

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

#include <iterator>
#include <utility>

// The icons are compiled into this static library; a reference from the window keeps the
// linker from dropping them. Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources() {
    Q_INIT_RESOURCE(vantrel);
}

namespace vantrel::window::qt {

namespace {

constexpr int kClientWidth = 378;
constexpr int kClientHeight = 517;

// The layout is measured for "MS Sans Serif" at 11 pixels; where that font is missing,
// the desktop's sans font at the same pixel height keeps the captions near their boxes.
QFont windowFont() {
    const QString designFamily = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(designFamily)
                     ? QFont(designFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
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

template <typename Widget>
Widget* placed(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A label whose size follows its caption, from its top-left corner.
QLabel* autoSizedLabel(QLabel* label, const char* name, int left, int top) {
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Check and radio boxes keep their place; where the desktop's font is wider than the one the
// layout was made for, a box grows to the right so that its caption is not cut off.
template <typename Button> Button* fittedToCaption(Button* button) {
    const int needed = button->sizeHint().width();
    if (needed > button->width())
        button->resize(needed, button->height());
    return button;
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    // Shown only; Tab passes over it.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// One of the three tray icons on its hidden image: the image holds its 32-pixel picture, and
// the tray also gets the badge drawn at the other sizes trays ask for.
void putTrayIcon(IconImage* image, const char* name) {
    const QString badge = QString::fromLatin1(name);
    const QIcon picture(QStringLiteral(":/icons/") + badge + QStringLiteral(".ico"));
    image->setIcon(picture);
    QIcon tray = picture;
    for (const int size : {16, 22, 24, 48, 64, 96, 128})
        tray.addFile(QStringLiteral(":/icons/tray/%1-%2.png").arg(badge).arg(size),
                     QSize(size, size));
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

    buildActionGroup();
    buildRequiredSettings();
    buildInformation();

    StatusBar = placed(new HintStatusBar(this), "StatusBar", 0, 499, 378, 18);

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

void OptionsWindowQt::buildActionGroup() {
    GroupBox1 = placed(
        new QGroupBox(QStringLiteral(" Action When Unreal Tournament 2004 Is Closed "), this),
        "GroupBox1", 0, 280, 377, 121);
    RadButConvertSreenshots =
        placed(new RadioButton(QStringLiteral("Convert Screenshots to jpg "), GroupBox1),
               "RadButConvertSreenshots", 8, 24, 305, 17);
    RadButCopyConvertSreenshots = placed(
        new RadioButton(QStringLiteral("Convert Screenshots to jpg and move to Screenshots Folder"),
                        GroupBox1),
        "RadButCopyConvertSreenshots", 8, 48, 305, 17);
    RadButCopySreenshots =
        placed(new RadioButton(QStringLiteral("Move Screenshots unconverted to Screenshots Folder"),
                               GroupBox1),
               "RadButCopySreenshots", 8, 72, 297, 17);
    RadButDisabled =
        placed(new RadioButton(QStringLiteral("Disable Converting and Moving"), GroupBox1),
               "RadButDisabled", 8, 96, 305, 17);
    for (RadioButton* button : {RadButConvertSreenshots, RadButCopyConvertSreenshots,
                                RadButCopySreenshots, RadButDisabled})
        fittedToCaption(button);
    RadButConvertSreenshots->setCheckedState(true);
}

void OptionsWindowQt::buildRequiredSettings() {
    GroupBox2 = placed(new QGroupBox(QStringLiteral(" Required Settings "), this), "GroupBox2", 0,
                       0, 377, 273);

    lblUtFolderLocation =
        autoSizedLabel(new QLabel(QStringLiteral("Unreal tournament 2004 Folder:"), GroupBox2),
                       "lblUtFolderLocation", 8, 20);
    EditUtFolder = placed(readOnlyEdit(GroupBox2), "EditUtFolder", 8, 36, 321, 21);
    ButBrowseUtFolder = placed(new QPushButton(QStringLiteral("..."), GroupBox2),
                               "ButBrowseUtFolder", 336, 40, 25, 15);

    imgIconEnabled = placed(new IconImage(GroupBox2), "imgIconEnabled", 289, 64, 32, 32);
    putTrayIcon(imgIconEnabled, "enabled");
    ImgIconConverting = placed(new IconImage(GroupBox2), "ImgIconConverting", 329, 64, 32, 32);
    putTrayIcon(ImgIconConverting, "converting");

    lblTimerInterval = autoSizedLabel(
        new QLabel(QStringLiteral("Unreal tournament 2004 Running Check Timer interval:"),
                   GroupBox2),
        "lblTimerInterval", 8, 67);
    SpinEditTimerInterVal = placed(new SpinEdit(GroupBox2), "SpinEditTimerInterVal", 8, 88, 57, 22);
    SpinEditTimerInterVal->setValue(250);

    ImgIconDisabled = placed(new IconImage(GroupBox2), "ImgIconDisabled", 289, 104, 32, 32);
    putTrayIcon(ImgIconDisabled, "disabled");

    lblScreenshotsfolder =
        autoSizedLabel(new QLabel(QStringLiteral("Copy Screenshots to Folder:"), GroupBox2),
                       "lblScreenshotsfolder", 8, 123);
    EditCopyScreenshotsFolder =
        placed(readOnlyEdit(GroupBox2), "EditCopyScreenshotsFolder", 8, 140, 321, 21);
    ButBrowseScreenshotsFolderLocation =
        placed(new QPushButton(QStringLiteral("..."), GroupBox2),
               "ButBrowseScreenshotsFolderLocation", 336, 144, 25, 17);

    lblJpgCompression =
        autoSizedLabel(new QLabel(QStringLiteral("Compression of Jpg Image:"), GroupBox2),
                       "lblJpgCompression", 8, 171);
    TrackBarJpgCompression =
        placed(new TrackBar(GroupBox2), "TrackBarJpgCompression", 8, 192, 273, 33);
    TrackBarJpgCompression->setPosition(25);
    editJpgCompression = placed(readOnlyEdit(GroupBox2, QStringLiteral("25")), "editJpgCompression",
                                284, 194, 28, 17);

    // The scale under the slider: its two ends and its middle.
    lbl0percetn = placed(new QLabel(QStringLiteral("0% Best Quality"), GroupBox2), "lbl0percetn",
                         14, 226, 107, 13);
    lbl50percent = placed(new QLabel(QStringLiteral("<--- 50% --->"), GroupBox2), "lbl50percent",
                          120, 226, 73, 13);
    lbl100percent = autoSizedLabel(new QLabel(QStringLiteral("Worst Quality 100%"), GroupBox2),
                                   "lbl100percent", 196, 226);

    ChkBoxStartupMinimized = placed(
        new QCheckBox(QStringLiteral("Start up Program Minimized to System tray"), GroupBox2),
        "ChkBoxStartupMinimized", 8, 248, 225, 17);
    fittedToCaption(ChkBoxStartupMinimized);

    for (QLabel* heading :
         {lblUtFolderLocation, lblTimerInterval, lblScreenshotsfolder, lblJpgCompression}) {
        heading->setFont(underlinedFont());
        heading->adjustSize();
    }
}

void OptionsWindowQt::buildInformation() {
    GroupBox3 =
        placed(new QGroupBox(QStringLiteral(" Information "), this), "GroupBox3", 0, 408, 377, 89);
    Label2 = autoSizedLabel(new QLabel(QString::fromUtf8(kAuthorLine), GroupBox3), "Label2", 8, 24);
    lblInfo1 = autoSizedLabel(new QLabel(QStringLiteral("Mail:"), GroupBox3), "lblInfo1", 8, 48);
    Label1 = autoSizedLabel(new QLabel(QStringLiteral("Url:"), GroupBox3), "Label1", 8, 64);

    const QString mail = QString::fromUtf8(kMailAddress);
    const QString web = QString::fromUtf8(kWebAddress);
    WEBLabel1 = new LinkLabel(GroupBox3);
    WEBLabel1->setText(mail);
    WEBLabel1->setAddress(QStringLiteral("mailto:") + mail);
    autoSizedLabel(WEBLabel1, "WEBLabel1", 40, 48);
    WEBLabel2 = new LinkLabel(GroupBox3);
    WEBLabel2->setText(web);
    WEBLabel2->setAddress(web);
    autoSizedLabel(WEBLabel2, "WEBLabel2", 40, 64);
}

void OptionsWindowQt::buildTabOrder() {
    // The action group comes first although it lies below the required settings.
    QWidget* const order[] = {
        RadButConvertSreenshots,
        RadButCopyConvertSreenshots,
        RadButCopySreenshots,
        RadButDisabled,
        ButBrowseUtFolder,
        SpinEditTimerInterVal,
        ButBrowseScreenshotsFolderLocation,
        ChkBoxStartupMinimized,
        TrackBarJpgCompression,
    };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void OptionsWindowQt::watchMouseMoves(QWidget* widget) {
    // Qt hands a move that a control ignores on to its parent; here only the control
    // under the pointer may react, so moves stop where they are delivered.
    widget->setMouseTracking(true);
    if (widget != this)
        widget->setAttribute(Qt::WA_NoMousePropagation);
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !childWidget->isWindow())
            watchMouseMoves(childWidget);
    }
}

bool OptionsWindowQt::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (const MouseMoveHandler handler = mouseMoveHandlers_.value(watched))
            (logic_.*handler)();
        break;
    case QEvent::KeyPress:
        // Whichever control has the keyboard: the window's keys are for the window.
        if (shortCut(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::ChildPolished: {
        // Controls may add inner widgets of their own later on.
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        if (child && !child->isWindow() && !child->hasMouseTracking())
            watchMouseMoves(child);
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
                if (window == formHandle() && message == kTrayCallbackMessage)
                    logic_.WMTrayIcon(wParam, lParam);
            });
    desktopNotes_ = new DesktopNotes(this);
    connect(desktopNotes_, &DesktopNotes::clicked, this, [this] { openNoteFolder(); });
    connect(&notifyArea_->systemTrayIcon(), &QSystemTrayIcon::messageClicked, this, [this] {
        // Only a balloon of ours: a status tray would report the actions of other notes too.
        if (std::exchange(balloonUp_, false))
            openNoteFolder();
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

    mouseMoveHandlers_ = {
        {this, &TFrmVantrel::FormMouseMove},
        {GroupBox1, &TFrmVantrel::GroupBox1MouseMove},
        {GroupBox2, &TFrmVantrel::GroupBox2MouseMove},
        {GroupBox3, &TFrmVantrel::GroupBox3MouseMove},
        {EditUtFolder, &TFrmVantrel::EditUtFolderMouseMove},
        {ButBrowseUtFolder, &TFrmVantrel::ButBrowseUtFolderMouseMove},
        {SpinEditTimerInterVal, &TFrmVantrel::SpinEditTimerInterValMouseMove},
        {EditCopyScreenshotsFolder, &TFrmVantrel::EditCopyScreenshotsFolderMouseMove},
        {ButBrowseScreenshotsFolderLocation,
         &TFrmVantrel::ButBrowseScreenshotsFolderLocationMouseMove},
        {editJpgCompression, &TFrmVantrel::editJpgCompressionMouseMove},
        {lbl0percetn, &TFrmVantrel::lbl0percetnMouseMove},
        {lbl50percent, &TFrmVantrel::lbl50percentMouseMove},
        {lbl100percent, &TFrmVantrel::lbl100percentMouseMove},
        {ChkBoxStartupMinimized, &TFrmVantrel::ChkBoxStartupMinimizedMouseMove},
        {RadButConvertSreenshots, &TFrmVantrel::RadButConvertSreenshotsMouseMove},
        {RadButCopyConvertSreenshots, &TFrmVantrel::RadButCopyConvertSreenshotsMouseMove},
        {RadButCopySreenshots, &TFrmVantrel::RadButCopySreenshotsMouseMove},
        {RadButDisabled, &TFrmVantrel::RadButDisabledMouseMove},
        {WEBLabel1, &TFrmVantrel::WEBLabel1MouseMove},
        {WEBLabel2, &TFrmVantrel::WEBLabel2MouseMove},
    };
}

void OptionsWindowQt::closeEvent(QCloseEvent* event) {
    TCloseAction Action = TCloseAction::caHide;
    logic_.FormClose(Action);
    // Closing never ends the program (FormClose leaves caNone); the window stays as
    // the handler left it.
    event->ignore();
}

void OptionsWindowQt::keyPressEvent(QKeyEvent* event) {
    if (!shortCut(*event))
        QWidget::keyPressEvent(event);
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
    if (!noteFolder_.isEmpty())
        openUrl(QUrl::fromLocalFile(noteFolder_));
}

void OptionsWindowQt::setTrayAvailability(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

void OptionsWindowQt::setUrlOpener(const LinkLabel::UrlOpener& opener) {
    urlOpener_ = opener;
    WEBLabel1->setUrlOpener(opener);
    WEBLabel2->setUrlOpener(opener);
}

IconImage* OptionsWindowQt::imageOf(watch::TrayIcon icon) const {
    switch (icon) {
    case watch::TrayIcon::Converting:
        return ImgIconConverting;
    case watch::TrayIcon::Disabled:
        return ImgIconDisabled;
    case watch::TrayIcon::Enabled:
        break;
    }
    return imgIconEnabled;
}

RadioButton* OptionsWindowQt::radioButtonOf(Check control) const {
    switch (control) {
    case Check::RadButConvertSreenshots:
        return RadButConvertSreenshots;
    case Check::RadButCopyConvertSreenshots:
        return RadButCopyConvertSreenshots;
    case Check::RadButCopySreenshots:
        return RadButCopySreenshots;
    case Check::RadButDisabled:
        return RadButDisabled;
    case Check::ChkBoxStartupMinimized:
        break;
    }
    return nullptr;
}

QLineEdit* OptionsWindowQt::editOf(Edit edit) const {
    switch (edit) {
    case Edit::EditUtFolder:
        return EditUtFolder;
    case Edit::EditCopyScreenshotsFolder:
        return EditCopyScreenshotsFolder;
    case Edit::editJpgCompression:
        break;
    }
    return editJpgCompression;
}

std::string OptionsWindowQt::text(Edit edit) const {
    return editOf(edit)->text().toStdString();
}

void OptionsWindowQt::setText(Edit edit, const std::string& text) {
    editOf(edit)->setText(QString::fromStdString(text));
}

bool OptionsWindowQt::checked(Check control) const {
    if (control == Check::ChkBoxStartupMinimized)
        return ChkBoxStartupMinimized->isChecked();
    return radioButtonOf(control)->isChecked();
}

void OptionsWindowQt::setChecked(Check control, bool checked) {
    if (control == Check::ChkBoxStartupMinimized)
        ChkBoxStartupMinimized->setChecked(checked);
    else
        radioButtonOf(control)->setCheckedState(checked);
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
    if (!PopupMenu->isVisible())
        PopupMenu->popup(QCursor::pos());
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
    if (!enabled)
        Timer->stop();
    else if (!Timer->isActive())
        Timer->start();
}

void OptionsWindowQt::setTimerInterval(int milliseconds) {
    if (Timer->interval() != milliseconds)
        Timer->setInterval(milliseconds);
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
    if (urlOpener_)
        urlOpener_(url);
    else
        QDesktopServices::openUrl(url);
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
