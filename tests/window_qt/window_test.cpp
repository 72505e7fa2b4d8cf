// SPDX-License-Identifier: MIT
// The window as laid out: places, captions, focus and fonts of its components.

#include "window/build_config.h"
#include "window/qt/hint_status_bar.h"
#include "window/qt/icon_image.h"
#include "window/qt/link_label.h"
#include "window/qt/options_window_qt.h"
#include "window/qt/radio_button.h"
#include "window/qt/spin_edit.h"
#include "window/qt/track_bar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

using vantrel::window::qt::OptionsWindowQt;

// Checks the window as constructed, without FormCreate: the places and captions of its widgets,
// the focus order, fonts, link colours, icon pictures, and the defaults of the timer and the menu.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void componentPlaceAndCaption_data();
    void componentPlaceAndCaption();
    void captionsNeverCutOff_data();
    void captionsNeverCutOff();
    void windowFrameAndSize();
    void tabVisitsTheFocusableControlsInOrder();
    void tabIntoTheActionGroupLandsOnTheCheckedButton_data();
    void tabIntoTheActionGroupLandsOnTheCheckedButton();
    void shownOnlyEditsAndLabelsTakeNoFocus();
    void headingsAndLinksAreUnderlined();
    void linksStayReadableOnAnyWindowBackground_data();
    void linksStayReadableOnAnyWindowBackground();
    void iconImagesStayHidden();
    void trayIconsCarryTheBadgeDrawnAtEverySize_data();
    void trayIconsCarryTheBadgeDrawnAtEverySize();
    void timerAndMenuAsCreated();
    void linksCarryTheMakersAddresses();
};

void WindowTest::componentPlaceAndCaption_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");

    // Width -1: the component sizes itself to its caption, so only its corner is fixed.
    // Check and radio boxes may grow to the right for the same reason.
    struct Row {
        const char* name;
        const char* parent;
        QRect place;
        const char* caption;
    };
    // Places are relative to the parent widget. The three groups sit on the window at x 0, stacked
    // at y 0, 280 and 408, with the status bar at y 499.
    const Row rows[] = {
        {"GroupBox1",
         "FrmVantrel",
         {0, 280, 377, 121},
         " Action When Unreal Tournament 2004 Is Closed "},
        {"GroupBox2", "FrmVantrel", {0, 0, 377, 273}, " Required Settings "},
        {"GroupBox3", "FrmVantrel", {0, 408, 377, 89}, " Information "},
        {"StatusBar", "FrmVantrel", {0, 499, 378, 18}, ""},
        {"RadButConvertSreenshots", "GroupBox1", {8, 24, 305, 17}, "Convert Screenshots to jpg "},
        {"RadButCopyConvertSreenshots",
         "GroupBox1",
         {8, 48, 305, 17},
         "Convert Screenshots to jpg and move to Screenshots Folder"},
        {"RadButCopySreenshots",
         "GroupBox1",
         {8, 72, 297, 17},
         "Move Screenshots unconverted to Screenshots Folder"},
        {"RadButDisabled", "GroupBox1", {8, 96, 305, 17}, "Disable Converting and Moving"},
        {"lblUtFolderLocation", "GroupBox2", {8, 20, -1, 13}, "Unreal tournament 2004 Folder:"},
        {"EditUtFolder", "GroupBox2", {8, 36, 321, 21}, ""},
        {"ButBrowseUtFolder", "GroupBox2", {336, 40, 25, 15}, "..."},
        {"imgIconEnabled", "GroupBox2", {289, 64, 32, 32}, ""},
        {"ImgIconConverting", "GroupBox2", {329, 64, 32, 32}, ""},
        {"lblTimerInterval",
         "GroupBox2",
         {8, 67, -1, 13},
         "Unreal tournament 2004 Running Check Timer interval:"},
        {"SpinEditTimerInterVal", "GroupBox2", {8, 88, 57, 22}, "250"},
        {"ImgIconDisabled", "GroupBox2", {289, 104, 32, 32}, ""},
        {"lblScreenshotsfolder", "GroupBox2", {8, 123, -1, 13}, "Copy Screenshots to Folder:"},
        {"EditCopyScreenshotsFolder", "GroupBox2", {8, 140, 321, 21}, ""},
        {"ButBrowseScreenshotsFolderLocation", "GroupBox2", {336, 144, 25, 17}, "..."},
        {"lblJpgCompression", "GroupBox2", {8, 171, -1, 13}, "Compression of Jpg Image:"},
        {"TrackBarJpgCompression", "GroupBox2", {8, 192, 273, 33}, ""},
        {"editJpgCompression", "GroupBox2", {284, 194, 28, 17}, "25"},
        {"lbl0percetn", "GroupBox2", {14, 226, 107, 13}, "0% Best Quality"},
        {"lbl50percent", "GroupBox2", {120, 226, 73, 13}, "<--- 50% --->"},
        {"lbl100percent", "GroupBox2", {196, 226, -1, 13}, "Worst Quality 100%"},
        {"ChkBoxStartupMinimized",
         "GroupBox2",
         {8, 248, 225, 17},
         "Start up Program Minimized to System tray"},
        {"Label2", "GroupBox3", {8, 24, -1, 13}, vantrel::window::kAuthorLine},
        {"lblInfo1", "GroupBox3", {8, 48, -1, 13}, "Mail:"},
        {"WEBLabel1", "GroupBox3", {40, 48, -1, 13}, vantrel::window::kMailAddress},
        {"Label1", "GroupBox3", {8, 64, -1, 13}, "Url:"},
        {"WEBLabel2", "GroupBox3", {40, 64, -1, 13}, vantrel::window::kWebAddress},
    };
    // Each row is named after its widget's object name, so a failure names the widget.
    for (const Row& row : rows) {
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.parent)
                                << row.place << QString::fromUtf8(row.caption);
    }
}

namespace {

// Picks the text a widget shows according to its type. It returns empty for the other widgets,
// such as the slider and the icon images, whose rows expect an empty caption.
QString captionOf(const QWidget* widget) {
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (auto* bar = qobject_cast<const vantrel::window::qt::HintStatusBar*>(widget)) {
        return bar->panelText();
    }
    return {};
}

} // namespace

void WindowTest::componentPlaceAndCaption() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);

    OptionsWindowQt window;
    auto* widget = window.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // parentWidget() is assumed non-null here: every widget looked up sits inside the window.
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->pos(), place.topLeft());
    // Every button inside a group counts as growing with its caption, including the "..." browse
    // buttons, so its row width is only a lower bound.
    const bool growsWithCaption = qobject_cast<QAbstractButton*>(widget) &&
                                  widget->parentWidget()->objectName() != "FrmVantrel";
    // Rows with width -1 skip the width check, while the height is always compared exactly.
    if (place.width() >= 0 && !growsWithCaption) {
        QCOMPARE(widget->width(), place.width());
    }
    if (growsWithCaption) {
        // Example: RadButCopySreenshots must be at least 297 pixels wide.
        QVERIFY(widget->width() >= place.width());
    }
    QCOMPARE(widget->height(), place.height());
    QCOMPARE(captionOf(widget), caption);
}

// Lists the widgets that size themselves to their text: the check box, the radio buttons and the
// text labels.
void WindowTest::captionsNeverCutOff_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"RadButConvertSreenshots", "RadButCopyConvertSreenshots", "RadButCopySreenshots",
          "RadButDisabled", "ChkBoxStartupMinimized", "lblUtFolderLocation", "lblTimerInterval",
          "lblScreenshotsfolder", "lblJpgCompression", "lbl100percent", "Label2", "WEBLabel1",
          "WEBLabel2"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void WindowTest::captionsNeverCutOff() {
    QFETCH(QString, name);
    OptionsWindowQt window;
    auto* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget);
    // sizeHint().width() is the width the caption needs, and anything narrower would cut the
    // caption.
    QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
    // ...and still inside its group.
    QVERIFY(widget->geometry().right() < widget->parentWidget()->width());
}

void WindowTest::windowFrameAndSize() {
    OptionsWindowQt window;
    QCOMPARE(window.objectName(), QStringLiteral("FrmVantrel"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vantrel"));
    // The minimum and maximum equal the size, so the window cannot be resized.
    QCOMPARE(window.size(), QSize(378, 517));
    QCOMPARE(window.minimumSize(), QSize(378, 517));
    QCOMPARE(window.maximumSize(), QSize(378, 517));
    const Qt::WindowFlags flags = window.windowFlags();
    // The mask separates the window type from the hint flags, so this checks that the type is
    // Qt::Tool.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.font().pixelSize(), 11);
    QVERIFY(!window.font().bold());
    QVERIFY(!window.font().underline());
    const QRect screen = window.screen()->geometry();
    const QRect placed = window.geometry();
    // The window is centred on its screen: the left and right margins may differ by one pixel, and
    // so may the top and bottom. Example: on a screen 1920 wide, a window 378 wide starts at x
    // 771, and its right edge at column 1148 leaves 771 to column 1919.
    QVERIFY(qAbs((placed.left() - screen.left()) - (screen.right() - placed.right())) <= 1);
    QVERIFY(qAbs((placed.top() - screen.top()) - (screen.bottom() - placed.bottom())) <= 1);
}

void WindowTest::tabVisitsTheFocusableControlsInOrder() {
    OptionsWindowQt window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts on the first radio button, which a new window has checked.
    window.RadButConvertSreenshots->setFocus();
    // Only the checked button of the action group is a Tab stop; the slider hands the focus
    // back to the window, from where Tab starts again at the top.
    const QStringList expected = {"ButBrowseUtFolder",
                                  "SpinEditTimerInterVal",
                                  "ButBrowseScreenshotsFolderLocation",
                                  "ChkBoxStartupMinimized",
                                  "FrmVantrel",
                                  "RadButConvertSreenshots"};
    QStringList visited;
    // Presses Tab once per expected stop and notes where the focus lands each time.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
}

void WindowTest::tabIntoTheActionGroupLandsOnTheCheckedButton_data() {
    QTest::addColumn<QString>("checked"); // empty: none, as after a file with four keys false
    QTest::addColumn<QString>("reached");

    QTest::newRow("Convert") << "RadButConvertSreenshots"
                             << "RadButConvertSreenshots";
    QTest::newRow("ConvertMove") << "RadButCopyConvertSreenshots"
                                 << "RadButCopyConvertSreenshots";
    QTest::newRow("Move") << "RadButCopySreenshots"
                          << "RadButCopySreenshots";
    QTest::newRow("Disabled") << "RadButDisabled"
                              << "RadButDisabled";
    // With no button checked, the first button is the group's stop.
    QTest::newRow("none checked: the first button") << QString() << "RadButConvertSreenshots";
}

void WindowTest::tabIntoTheActionGroupLandsOnTheCheckedButton() {
    QFETCH(QString, checked);
    QFETCH(QString, reached);
    OptionsWindowQt window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus was in the group before the selection changed, on its first button.
    window.RadButConvertSreenshots->setFocus();
    QCOMPARE(QApplication::focusWidget(), window.RadButConvertSreenshots);
    for (vantrel::window::qt::RadioButton* button :
         {window.RadButConvertSreenshots, window.RadButCopyConvertSreenshots,
          window.RadButCopySreenshots, window.RadButDisabled}) {
        // Checks the named button and unchecks the others; an empty name unchecks all four.
        button->setCheckedState(button->objectName() == checked);
    }
    // The logic reports no action exactly when no button is checked.
    const std::optional<vantrel::settings::ProcessingAction> action =
        window.logic().selectedAction();
    QCOMPARE(action.has_value(), !checked.isEmpty());

    // Tab from the window itself, where the slider leaves the focus...
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), reached);
    // ...and Shift+Tab from the control after the group.
    window.ButBrowseUtFolder->setFocus();
    // Backtab is the key that Shift+Tab sends.
    QTest::keyClick(window.ButBrowseUtFolder, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), reached);

    // Space there keeps the action in force; with none, it picks the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Example: with none checked, Space on the first button selects Convert.
    QCOMPARE(window.logic().selectedAction(),
             action.value_or(vantrel::settings::ProcessingAction::Convert));
}

void WindowTest::shownOnlyEditsAndLabelsTakeNoFocus() {
    OptionsWindowQt window;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             window.EditUtFolder, window.EditCopyScreenshotsFolder, window.editJpgCompression,
             window.WEBLabel1, window.WEBLabel2, window.Label1, window.Label2, window.lblInfo1}) {
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    }
    for (QLineEdit* edit :
         {window.EditUtFolder, window.EditCopyScreenshotsFolder, window.editJpgCompression}) {
        QVERIFY(edit->isReadOnly());
    }
    // The field takes at most four digits, so the largest interval it can hold is 9999.
    QCOMPARE(window.SpinEditTimerInterVal->maxLength(), 4);
}

void WindowTest::headingsAndLinksAreUnderlined() {
    OptionsWindowQt window;
    for (QLabel* heading : {window.lblUtFolderLocation, window.lblTimerInterval,
                            window.lblScreenshotsfolder, window.lblJpgCompression}) {
        QVERIFY(heading->font().underline());
        // The headings keep the window's font family at 11 pixels, with only the underline added.
        QCOMPARE(heading->font().family(), window.font().family());
        QCOMPARE(heading->font().pixelSize(), 11);
    }
    for (QLabel* plain : {window.lbl0percetn, window.lbl50percent, window.lbl100percent,
                          window.Label1, window.Label2, window.lblInfo1}) {
        QVERIFY(!plain->font().underline());
    }
    for (vantrel::window::qt::LinkLabel* link : {window.WEBLabel1, window.WEBLabel2}) {
        QVERIFY(link->font().underline());
        QCOMPARE(link->font().pixelSize(), 11);
        // Qt::blue is pure blue, 0,0,255. The row for a dark window below shows that it is not
        // kept there.
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
}

// Each row gives the window background, the window text, the palette's link colour and the colour
// the links must show. Light windows keep pure blue whatever their link colour; dark windows take
// the palette's link colour.
void WindowTest::linksStayReadableOnAnyWindowBackground_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("link");
    QTest::addColumn<QColor>("shown");

    QTest::newRow("light window: blue") << QColor(0xef, 0xef, 0xef) << QColor(Qt::black)
                                        << QColor(0x00, 0x57, 0xae) << QColor(0, 0, 255);
    QTest::newRow("white window with its own link colour: still blue")
        << QColor(Qt::white) << QColor(Qt::black) << QColor(0x29, 0x80, 0xb9) << QColor(0, 0, 255);
    QTest::newRow("dark window: the palette's link colour")
        << QColor(0x31, 0x36, 0x3b) << QColor(0xef, 0xf0, 0xf1) << QColor(0x1d, 0x99, 0xf3)
        << QColor(0x1d, 0x99, 0xf3);
    QTest::newRow("black window: the palette's link colour")
        << QColor(Qt::black) << QColor(Qt::white) << QColor(0x8a, 0xb4, 0xf8)
        << QColor(0x8a, 0xb4, 0xf8);
}

void WindowTest::linksStayReadableOnAnyWindowBackground() {
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, link);
    QFETCH(QColor, shown);

    OptionsWindowQt options;
    QPalette palette = options.palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Link, link);
    // As a desktop theme changes while the window lives.
    options.setPalette(palette);
    options.show();
    QVERIFY(QTest::qWaitForWindowExposed(&options));

    for (vantrel::window::qt::LinkLabel* label : {options.WEBLabel1, options.WEBLabel2}) {
        QCOMPARE(label->palette().color(QPalette::WindowText), shown);
        // The underline is drawn in the text's colour, one solid line.
        const QImage picture = label->grab().toImage();
        bool painted = false;
        // The loops stop at the first matching pixel.
        for (int y = 0; y < picture.height() && !painted; ++y) {
            for (int x = 0; x < picture.width() && !painted; ++x) {
                painted = picture.pixelColor(x, y) == shown;
            }
        }
        QVERIFY2(painted, qPrintable(label->objectName()));
    }
    // The other labels keep the window's own text colour.
    QCOMPARE(options.Label1->palette().color(QPalette::WindowText), text);
}

void WindowTest::iconImagesStayHidden() {
    OptionsWindowQt window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<QImage> pictures;
    for (vantrel::window::qt::IconImage* image :
         {window.imgIconEnabled, window.ImgIconConverting, window.ImgIconDisabled}) {
        // The images only hold the pictures, and none of them is shown.
        QVERIFY(!image->isVisible());
        QCOMPARE(image->size(), QSize(32, 32));
        // Each icon has exactly one size, 32 by 32.
        QCOMPARE(image->icon().availableSizes(), QList<QSize>{QSize(32, 32)});
        pictures << image->icon().pixmap(32, 32).toImage();
    }
    // Three different pictures: idle, busy and disabled.
    QVERIFY(pictures[0] != pictures[1]);
    QVERIFY(pictures[0] != pictures[2]);
    QVERIFY(pictures[1] != pictures[2]);
}

// Each row gives an image's object name and the stem of its badge files in the resources.
void WindowTest::trayIconsCarryTheBadgeDrawnAtEverySize_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("badge");
    QTest::newRow("watching") << "imgIconEnabled"
                              << "enabled";
    QTest::newRow("busy") << "ImgIconConverting"
                          << "converting";
    QTest::newRow("disabled") << "ImgIconDisabled"
                              << "disabled";
}

void WindowTest::trayIconsCarryTheBadgeDrawnAtEverySize() {
    QFETCH(QString, image);
    QFETCH(QString, badge);
    OptionsWindowQt window;
    const auto* icon = window.findChild<vantrel::window::qt::IconImage*>(image);
    QVERIFY(icon);
    const QIcon& tray = icon->trayIcon();

    QList<QSize> sizes = tray.availableSizes();
    // Sorted by width because availableSizes() gives no stated order.
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    // Eight sizes, from 16 up to 128 pixels.
    QCOMPARE(
        sizes,
        (QList<QSize>{
            {16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {96, 96}, {128, 128}}));
    // At 32 pixels the tray shows the image's own picture...
    QCOMPARE(tray.pixmap(32, 32).toImage(), icon->icon().pixmap(32, 32).toImage());
    // ...and at each other size the badge as drawn for it, not a scaled copy.
    for (const QSize& size : sizes) {
        if (size.width() == 32) {
            continue;
        }
        // Example: the badge "enabled" at width 16 loads ":/icons/tray/enabled-16.png".
        const QImage drawn(QStringLiteral(":/icons/tray/%1-%2.png").arg(badge).arg(size.width()));
        QCOMPARE(drawn.size(), size);
        // Compared as a pixmap keeps them: with premultiplied alpha.
        QCOMPARE(tray.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

void WindowTest::timerAndMenuAsCreated() {
    OptionsWindowQt window;
    QVERIFY(!window.Timer->isActive());
    // Before FormCreate the timer is stopped at 500 ms, and it repeats rather than firing once.
    QCOMPARE(window.Timer->interval(), 500);
    QVERIFY(!window.Timer->isSingleShot());
    // The window sets no custom context menu policy.
    QCOMPARE(window.contextMenuPolicy(), Qt::DefaultContextMenu);
    const QList<QAction*> items = window.PopupMenu->actions();
    // The three items must come in this order.
    QCOMPARE(items, (QList<QAction*>{window.ShowOptions1, window.VisitOrlisk1, window.Exit1}));
    QCOMPARE(window.ShowOptions1->text(), QStringLiteral("Show Options"));
    QCOMPARE(window.VisitOrlisk1->text(), QStringLiteral("Visit Orlisk"));
    QCOMPARE(window.Exit1->text(), QStringLiteral("Exit"));
    // A constructed window counts as a first run and holds the defaults: Convert, compression 25
    // and an interval of 250.
    QVERIFY(window.logic().FirstRun);
    QCOMPARE(window.logic().selectedAction(), vantrel::settings::ProcessingAction::Convert);
    QCOMPARE(window.TrackBarJpgCompression->position(), 25);
    QCOMPARE(window.SpinEditTimerInterVal->value(), 250);
}

void WindowTest::linksCarryTheMakersAddresses() {
    OptionsWindowQt window;
    // The mail link's address is the mail address with "mailto:" in front; the web link's address
    // is the web address as it stands.
    QCOMPARE(window.WEBLabel1->address(),
             QStringLiteral("mailto:") + QString::fromUtf8(vantrel::window::kMailAddress));
    QCOMPARE(window.WEBLabel2->address(), QString::fromUtf8(vantrel::window::kWebAddress));
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
