/*
 * Builds the options window and runs its controls. It is a tool window of fixed size, centred on
 * the primary screen, with three group boxes of controls at fixed pixel positions, a status bar, a
 * timer and the tray's popup menu. Every child widget is watched by one event filter, which looks
 * up the moved-over object in a table of member handlers, each writing a hint to the status bar.
 * LoadSettings and SaveSettings copy between the controls and a settings::Settings record at the
 * path derived from the executable's path. BrowseForFolder runs a folder dialog, through a
 * replaceable runner when one is set.
 */
#include "ui/unit1.h"

#include "ui/build_config.h"
#include "ui/hint_status_bar.h"
#include "ui/icon_image.h"
#include "ui/radio_button.h"
#include "ui/spin_edit.h"
#include "ui/track_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <iterator>

// The icons are compiled into this static library; a reference from the window keeps the
// linker from dropping them. Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources() {
    // Registers the resource bundle; trayIcon's ":/icons/" paths resolve only after this has run.
    Q_INIT_RESOURCE(vantrel);
}

namespace vantrel::ui {

namespace {

// The fixed client size. setFixedSize keeps the user from resizing, and the centring below uses
// the same numbers.
constexpr int kClientWidth = 378;
constexpr int kClientHeight = 517;

// The layout is measured for "MS Sans Serif" at 11 pixels; where that font is missing,
// the desktop's sans font at the same pixel height keeps the captions near their boxes.
QFont windowFont() {
    const QString designFamily = QStringLiteral("MS Sans Serif");
    // The fallback is the desktop's general font, so only the family differs; the pixel size below
    // is forced either way.
    QFont font = QFontDatabase::families().contains(designFamily)
                     ? QFont(designFamily)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Pixel size, not point size, so the text's height matches the layout's pixel coordinates;
    // weight and italic are reset in case the fallback font carries them.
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
    // Sized from the font that holds at this moment; a later font change needs another adjustSize,
    // as the headings below get.
    label->adjustSize();
    return label;
}

// Check and radio boxes keep their place; where the desktop's font is wider than the one the
// layout was made for, a box grows to the right so that its caption is not cut off.
template <typename Button> Button* fittedToCaption(Button* button) {
    // Widths only grow: a box 305 wide whose caption needs 320 becomes 320 wide, while one that
    // needs 200 stays 305.
    const int needed = button->sizeHint().width();
    if (needed > button->width())
        button->resize(needed, button->height());
    return button;
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    // Read-only, so the folder paths change only through the browse buttons.
    edit->setReadOnly(true);
    // Shown only; Tab passes over it.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QIcon trayIcon(const char* file) {
    // For example "enabled.ico" becomes ":/icons/enabled.ico".
    return QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(file));
}

std::optional<QString> runModally(QFileDialog& dialog) {
    // Cancel or closing gives nullopt. An accepted dialog with nothing selected gives an empty
    // QString from value(0), not nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles().value(0);
}

FolderDialogRunner& folderDialogRunner() {
    // Created on first use and shared by every call; while it is empty, BrowseForFolder runs the
    // dialog itself.
    static FolderDialogRunner runner;
    return runner;
}

} // namespace

TFrmVantrel::TFrmVantrel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    initResources();
    setObjectName(QStringLiteral("FrmVantrel"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFont(windowFont());
    setFixedSize(kClientWidth, kClientHeight);
    // With no primary screen the window stays where Qt puts it. On a 1920 by 1080 screen at the
    // origin it goes to (771, 281): (1920-378)/2 and (1080-517)/2, rounded down.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - kClientWidth) / 2,
             area.top() + (area.height() - kClientHeight) / 2);
    }

    // These create every control that the tab order, wireLifeCycle and the handler table below
    // point to, so they must run first.
    buildActionGroup();
    buildRequiredSettings();
    buildInformation();

    // The status bar fills the client height's last 18 pixels: 499 + 18 = 517.
    StatusBar = placed(new HintStatusBar(this), "StatusBar", 0, 499, 378, 18);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Used until FormClose sets the interval from the spin edit.
    Timer->setInterval(500);

    // Shown only from the tray icon, never as this window's context menu.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The three actions get their handlers in wireLifeCycle, which also creates the tray's
    // NotifyArea.
    ShowOptions1 = PopupMenu->addAction(QStringLiteral("Show Options"));
    ShowOptions1->setObjectName(QStringLiteral("ShowOptions1"));
    VisitOrlisk1 = PopupMenu->addAction(QStringLiteral("Visit Orlisk"));
    VisitOrlisk1->setObjectName(QStringLiteral("VisitOrlisk1"));
    Exit1 = PopupMenu->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    buildTabOrder();
    // Must follow the creation of Timer and the three actions, which it connects.
    wireLifeCycle();

    // Each slider change rewrites the read-only percentage box; entering the slider sends focus
    // back to the window.
    connect(TrackBarJpgCompression, &TrackBar::valueChanged, this,
            [this] { TrackBarJpgCompressionChange(TrackBarJpgCompression); });
    connect(TrackBarJpgCompression, &TrackBar::entered, this,
            [this] { TrackBarJpgCompressionEnter(TrackBarJpgCompression); });
    connect(ButBrowseUtFolder, &QPushButton::clicked, this,
            [this] { ButBrowseUtFolderClick(ButBrowseUtFolder); });
    connect(ButBrowseScreenshotsFolderLocation, &QPushButton::clicked, this, [this] {
        ButBrowseScreenshotsFolderLocationClick(ButBrowseScreenshotsFolderLocation);
    });

    // Keys are the objects that receive the move. A watched widget missing from here, such as a
    // heading label, Label2 or the status bar, has no handler, so the hint stays as it was.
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
    // Runs after every control exists, so the walk reaches them all; inner widgets that controls
    // add later are picked up through ChildPolished.
    watchMouseMoves(this);
}

void TFrmVantrel::buildActionGroup() {
    // Placed below the required-settings group, which ends at y 273.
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
    // Convert is the starting choice; LoadSettings later sets all four buttons from the file.
    RadButConvertSreenshots->setCheckedState(true);
}

void TFrmVantrel::buildRequiredSettings() {
    GroupBox2 = placed(new QGroupBox(QStringLiteral(" Required Settings "), this), "GroupBox2", 0,
                       0, 377, 273);

    lblUtFolderLocation =
        autoSizedLabel(new QLabel(QStringLiteral("Unreal tournament 2004 Folder:"), GroupBox2),
                       "lblUtFolderLocation", 8, 20);
    // Its text comes from LoadSettings or from ButBrowseUtFolderClick.
    EditUtFolder = placed(readOnlyEdit(GroupBox2), "EditUtFolder", 8, 36, 321, 21);
    ButBrowseUtFolder = placed(new QPushButton(QStringLiteral("..."), GroupBox2),
                               "ButBrowseUtFolder", 336, 40, 25, 15);

    // The three IconImage controls hold the tray pictures; trayModify and FormClose take icon()
    // from them for each tray state.
    imgIconEnabled = placed(new IconImage(GroupBox2), "imgIconEnabled", 289, 64, 32, 32);
    imgIconEnabled->setIcon(trayIcon("enabled.ico"));
    ImgIconConverting = placed(new IconImage(GroupBox2), "ImgIconConverting", 329, 64, 32, 32);
    ImgIconConverting->setIcon(trayIcon("converting.ico"));

    lblTimerInterval = autoSizedLabel(
        new QLabel(QStringLiteral("Unreal tournament 2004 Running Check Timer interval:"),
                   GroupBox2),
        "lblTimerInterval", 8, 67);
    SpinEditTimerInterVal = placed(new SpinEdit(GroupBox2), "SpinEditTimerInterVal", 8, 88, 57, 22);
    // Overwritten by LoadSettings.
    SpinEditTimerInterVal->setValue(250);

    ImgIconDisabled = placed(new IconImage(GroupBox2), "ImgIconDisabled", 289, 104, 32, 32);
    ImgIconDisabled->setIcon(trayIcon("disabled.ico"));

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
    // Matches the box's starting text "25", so slider and box agree before any change signal.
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

    // Underlined after creation, so each heading is sized again for the new font.
    for (QLabel* heading :
         {lblUtFolderLocation, lblTimerInterval, lblScreenshotsfolder, lblJpgCompression}) {
        heading->setFont(underlinedFont());
        heading->adjustSize();
    }
}

void TFrmVantrel::buildInformation() {
    GroupBox3 =
        placed(new QGroupBox(QStringLiteral(" Information "), this), "GroupBox3", 0, 408, 377, 89);
    Label2 = autoSizedLabel(new QLabel(QString::fromUtf8(kAuthorLine), GroupBox3), "Label2", 8, 24);
    lblInfo1 = autoSizedLabel(new QLabel(QStringLiteral("Mail:"), GroupBox3), "lblInfo1", 8, 48);
    Label1 = autoSizedLabel(new QLabel(QStringLiteral("Url:"), GroupBox3), "Label1", 8, 64);

    const QString mail = QString::fromUtf8(kMailAddress);
    const QString web = QString::fromUtf8(kWebAddress);
    // Text is set before autoSizedLabel so the size fits it. The first link opens the mail address
    // with a "mailto:" prefix, the second the web address as it is.
    WEBLabel1 = new LinkLabel(GroupBox3);
    WEBLabel1->setText(mail);
    WEBLabel1->setAddress(QStringLiteral("mailto:") + mail);
    autoSizedLabel(WEBLabel1, "WEBLabel1", 40, 48);
    WEBLabel2 = new LinkLabel(GroupBox3);
    WEBLabel2->setText(web);
    WEBLabel2->setAddress(web);
    autoSizedLabel(WEBLabel2, "WEBLabel2", 40, 64);
}

void TFrmVantrel::buildTabOrder() {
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
    // Links each control to the next: nine entries give eight calls, starting at index 1. Edits
    // and labels are left out; the read-only edits take no focus anyway.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFrmVantrel::watchMouseMoves(QWidget* widget) {
    // Qt hands a move that a control ignores on to its parent; here only the control
    // under the pointer may react, so moves stop where they are delivered.
    widget->setMouseTracking(true);
    // The window has no parent to pass moves to, so only the children need the attribute.
    if (widget != this)
        widget->setAttribute(Qt::WA_NoMousePropagation);
    // The window filters its own events too, which is how FormMouseMove is reached.
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // Skips children that are windows of their own, such as the popup menu.
        if (childWidget && !childWidget->isWindow())
            watchMouseMoves(childWidget);
    }
}

bool TFrmVantrel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // value() gives a null member pointer for an object not in the table, so such moves do
    // nothing.
    case QEvent::MouseMove:
        if (const MouseMoveHandler handler = mouseMoveHandlers_.value(watched))
            (this->*handler)(watched, *static_cast<QMouseEvent*>(event));
        break;
    case QEvent::ChildPolished: {
        // Controls may add inner widgets of their own later on.
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        // The tracking test keeps a widget that is already watched from being walked a second
        // time.
        if (child && !child->isWindow() && !child->hasMouseTracking())
            watchMouseMoves(child);
        break;
    }
    default:
        break;
    }
    // The base filter returns false, so each event still reaches its target after the hint is
    // written.
    return QWidget::eventFilter(watched, event);
}

void TFrmVantrel::showHint(const QString& text) {
    // The panel is written only when the hint changes, not at every move.
    if (StatusBar->panelText() != text)
        StatusBar->setPanelText(text);
}

// Because moves stop at the control that receives them, the window and the group boxes see a move
// only when the pointer is not over a control, and clear the hint then.
void TFrmVantrel::FormMouseMove(QObject*, const QMouseEvent&) {
    showHint(QString());
}

void TFrmVantrel::GroupBox1MouseMove(QObject*, const QMouseEvent&) {
    showHint(QString());
}

void TFrmVantrel::GroupBox2MouseMove(QObject*, const QMouseEvent&) {
    showHint(QString());
}

void TFrmVantrel::GroupBox3MouseMove(QObject*, const QMouseEvent&) {
    showHint(QString());
}

// Each control's handler writes its fixed hint; showHint leaves the panel alone while the pointer
// stays on the same control.
void TFrmVantrel::EditUtFolderMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Unreal Tournament 2004 Folder"));
}

void TFrmVantrel::ButBrowseUtFolderMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Select the Unreal Tournament 2004 Folder"));
}

void TFrmVantrel::SpinEditTimerInterValMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Specifies the interval to check if UT 2004 is running"));
}

void TFrmVantrel::EditCopyScreenshotsFolderMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Copy Screenshots to Folder"));
}

void TFrmVantrel::ButBrowseScreenshotsFolderLocationMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Select the Copy Screenshots to Folder"));
}

// The percentage box and the three scale labels share one hint.
void TFrmVantrel::editJpgCompressionMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Compression of jpg image, 0% best quality, 100% worst quality"));
}

void TFrmVantrel::lbl0percetnMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Compression of jpg image, 0% best quality, 100% worst quality"));
}

void TFrmVantrel::lbl50percentMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Compression of jpg image, 0% best quality, 100% worst quality"));
}

void TFrmVantrel::lbl100percentMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Compression of jpg image, 0% best quality, 100% worst quality"));
}

// A hint for the start-minimized box, which FormCreate reads to decide between the tray and the
// window.
void TFrmVantrel::ChkBoxStartupMinimizedMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Make the program start up minimized to the system tray"));
}

// The four action buttons each describe their own choice.
void TFrmVantrel::RadButConvertSreenshotsMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Convert bmp screenshots to jpg"));
}

void TFrmVantrel::RadButCopyConvertSreenshotsMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Convert bmp screenshots to jpg and move to the screenshots folder"));
}

void TFrmVantrel::RadButCopySreenshotsMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Move bmp screenshots to the screenshots folder"));
}

void TFrmVantrel::RadButDisabledMouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Don't convert or move screenshots"));
}

// The two link labels give hints for mail and for the web page.
void TFrmVantrel::WEBLabel1MouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Mail your comments or questions!"));
}

void TFrmVantrel::WEBLabel2MouseMove(QObject*, const QMouseEvent&) {
    showHint(QStringLiteral("Visit the Orlisk Website!"));
}

// Keeps the box showing the slider's position: position 40 shows "40".
void TFrmVantrel::TrackBarJpgCompressionChange(QObject*) {
    editJpgCompression->setText(QString::number(TrackBarJpgCompression->position()));
}

void TFrmVantrel::TrackBarJpgCompressionEnter(QObject*) {
    // The slider is moved with the mouse only; the keyboard focus goes back to the window.
    setFocus(Qt::OtherFocusReason);
}

void TFrmVantrel::ButBrowseUtFolderClick(QObject*) {
    QString path;
    // On cancel the edit keeps its old path, since BrowseForFolder then returns false.
    if (BrowseForFolder(this, QStringLiteral("Select the Unreal tournament 2004 Folder"), path))
        EditUtFolder->setText(path);
}

void TFrmVantrel::ButBrowseScreenshotsFolderLocationClick(QObject*) {
    QString path;
    if (BrowseForFolder(this, QStringLiteral("Select the folder to save screenshots"), path))
        EditCopyScreenshotsFolder->setText(path);
}

// Tested in a fixed order; nullopt when none is checked, which LoadSettings can leave.
std::optional<settings::ProcessingAction> TFrmVantrel::selectedAction() const {
    using settings::ProcessingAction;
    if (RadButConvertSreenshots->isChecked())
        return ProcessingAction::Convert;
    if (RadButCopyConvertSreenshots->isChecked())
        return ProcessingAction::ConvertMove;
    if (RadButCopySreenshots->isChecked())
        return ProcessingAction::Move;
    if (RadButDisabled->isChecked())
        return ProcessingAction::Disabled;
    return std::nullopt;
}

std::string TFrmVantrel::settingsFilePath() const {
    // executablePath_ takes the place of the running program's path when it is set.
    const QString executable =
        executablePath_.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath_;
    return settings::locateSettings(executable.toStdString());
}

void TFrmVantrel::LoadSettings() {
    using settings::ProcessingAction;
    const settings::Settings loaded = settings::loadSettings(settingsFilePath());

    EditUtFolder->setText(QString::fromStdString(loaded.UtFolder));
    EditCopyScreenshotsFolder->setText(QString::fromStdString(loaded.CopyScreenshotsFolder));
    SpinEditTimerInterVal->setValue(loaded.TimerInterval);
    TrackBarJpgCompression->setPosition(loaded.JpgCompression);
    ChkBoxStartupMinimized->setChecked(loaded.StartupMinimized);
    // Set one after another, so that a file whose four keys all read false leaves none checked.
    RadButConvertSreenshots->setCheckedState(loaded.Action == ProcessingAction::Convert);
    RadButCopyConvertSreenshots->setCheckedState(loaded.Action == ProcessingAction::ConvertMove);
    RadButCopySreenshots->setCheckedState(loaded.Action == ProcessingAction::Move);
    RadButDisabled->setCheckedState(loaded.Action == ProcessingAction::Disabled);
    // FormCreate shows the first-run message when this is true and then clears it, so SaveSettings
    // stores false.
    FirstRun = loaded.FirstRun;
}

void TFrmVantrel::SaveSettings() {
    settings::Settings current;
    current.UtFolder = EditUtFolder->text().toStdString();
    current.CopyScreenshotsFolder = EditCopyScreenshotsFolder->text().toStdString();
    // As typed: a value outside the range is kept until the next load clamps it.
    current.TimerInterval = SpinEditTimerInterVal->value();
    current.JpgCompression = TrackBarJpgCompression->position();
    current.StartupMinimized = ChkBoxStartupMinimized->isChecked();
    // nullopt when no button is checked; saveSettings receives it as is.
    current.Action = selectedAction();
    current.FirstRun = FirstRun;
    // The path is worked out again here, so it matches the loaded one unless executablePath_
    // changed in between.
    settings::saveSettings(settingsFilePath(), current);
}

void TFrmVantrel::setUrlOpener(const LinkLabel::UrlOpener& opener) {
    // The same opener serves both link labels and the menu's VisitOrlisk1Click, which falls back
    // to QDesktopServices without one.
    urlOpener_ = opener;
    WEBLabel1->setUrlOpener(opener);
    WEBLabel2->setUrlOpener(opener);
}

void setFolderDialogRunner(FolderDialogRunner runner) {
    // Replaces the shared runner; an empty function brings back the modal dialog.
    folderDialogRunner() = std::move(runner);
}

bool BrowseForFolder(QWidget* owner, const QString& title, QString& path) {
    // The dialog opens at the file system's root.
    QFileDialog dialog(owner, title, QDir::rootPath());
    // Directory mode with ShowDirsOnly lets only folders be chosen, not files.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);

    const FolderDialogRunner& runner = folderDialogRunner();
    // A set runner gets the configured dialog and answers with the chosen path or nullopt, as
    // runModally does.
    const std::optional<QString> chosen = runner ? runner(dialog) : runModally(dialog);
    // cleanPath drops a trailing separator but keeps the root as "/".
    path = chosen ? QDir::cleanPath(*chosen) : QString();
    // True whenever a path came back, even an empty one.
    return chosen.has_value();
}

} // namespace vantrel::ui
