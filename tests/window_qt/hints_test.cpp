// SPDX-License-Identifier: MIT
// Status-bar hints: which control a mouse move reaches, and what the panel then shows.

#include "window/qt/hint_status_bar.h"
#include "window/qt/options_window_qt.h"

#include <QTest>
#include <QWindow>

using vantrel::window::qt::OptionsWindowQt;

namespace {

const QString kCompressionHint =
    QStringLiteral("Compression of jpg image, 0% best quality, 100% worst quality");

// "Name" stands for the middle of that component, "Name@x,y" for a point inside it.
QPoint windowPoint(OptionsWindowQt& window, const QString& stop) {
    // Splits a stop such as "GroupBox1@370,115" into the component name and, after '@', a point in
    // that component's own coordinates. A stop without '@' gives one part, so the component's
    // centre is used.
    const QStringList parts = stop.split(QLatin1Char('@'));
    // findChild searches only below the window, so a name equal to the window's own objectName is
    // matched here first; that is how "FrmVantrel@100,276" reaches the bare window.
    QWidget* widget =
        parts[0] == window.objectName() ? &window : window.findChild<QWidget*>(parts[0]);
    if (!widget) {
        // qFatal ends the whole run, so a misspelt name in a data row fails at once.
        qFatal("no component %s", qPrintable(parts[0]));
    }
    QPoint local = widget->rect().center();
    if (parts.size() == 2) {
        const QStringList xy = parts[1].split(QLatin1Char(','));
        // The part after '@' must hold two numbers split by a comma: toInt gives 0 for text that
        // is not a number, and a missing y would index past the list.
        local = QPoint(xy[0].toInt(), xy[1].toInt());
    }
    // The point is mapped to window coordinates because QTest::mouseMove on the window handle
    // takes them. The widget must be the window itself or one of its descendants.
    return widget->mapTo(&window, local);
}

} // namespace

class HintsTest : public QObject {
    Q_OBJECT

private slots:
    void movesAlongAPath_data();
    void movesAlongAPath();
    void hintSurvivesHideAndShow();
};

// A row gives the stops the mouse visits in order, the panel text expected after the last one, and
// how often the panel was written. The count tells a real change of text from the same text
// written again.
void HintsTest::movesAlongAPath_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("writes");

    const QString utFolder = QStringLiteral("Unreal Tournament 2004 Folder");

    // Each control with a handler shows its own text, and its group does not react after it.
    const std::pair<const char*, const char*> ownHints[] = {
        {"EditUtFolder", "Unreal Tournament 2004 Folder"},
        {"ButBrowseUtFolder", "Select the Unreal Tournament 2004 Folder"},
        {"SpinEditTimerInterVal", "Specifies the interval to check if UT 2004 is running"},
        {"EditCopyScreenshotsFolder", "Copy Screenshots to Folder"},
        {"ButBrowseScreenshotsFolderLocation", "Select the Copy Screenshots to Folder"},
        {"editJpgCompression", "Compression of jpg image, 0% best quality, 100% worst quality"},
        {"lbl0percetn", "Compression of jpg image, 0% best quality, 100% worst quality"},
        {"lbl50percent", "Compression of jpg image, 0% best quality, 100% worst quality"},
        {"lbl100percent", "Compression of jpg image, 0% best quality, 100% worst quality"},
        {"ChkBoxStartupMinimized", "Make the program start up minimized to the system tray"},
        {"RadButConvertSreenshots", "Convert bmp screenshots to jpg"},
        {"RadButCopyConvertSreenshots",
         "Convert bmp screenshots to jpg and move to the screenshots folder"},
        {"RadButCopySreenshots", "Move bmp screenshots to the screenshots folder"},
        {"RadButDisabled", "Don't convert or move screenshots"},
        {"WEBLabel1", "Mail your comments or questions!"},
        {"WEBLabel2", "Visit the Orlisk Website!"},
    };
    // From the empty start panel, one stop on a control with its own hint makes exactly one write.
    for (const auto& [name, text] : ownHints) {
        QTest::addRow("own hint of %s", name)
            << QStringList{QString::fromLatin1(name)} << QString::fromUtf8(text) << 1;
    }

    // The clearing rows need two writes: the control sets its text, then bare window or group area
    // writes an empty one.
    QTest::newRow("window clears")
        << QStringList{"EditUtFolder", "FrmVantrel@100,276"} << QString() << 2;
    QTest::newRow("GroupBox1 clears")
        << QStringList{"RadButDisabled", "GroupBox1@370,115"} << QString() << 2;
    QTest::newRow("GroupBox2 clears")
        << QStringList{"EditUtFolder", "GroupBox2@370,250"} << QString() << 2;
    QTest::newRow("GroupBox3 clears")
        << QStringList{"WEBLabel1", "GroupBox3@300,80"} << QString() << 2;
    // The row expects a stop on ImgIconConverting to clear the panel just as GroupBox2 does.
    QTest::newRow("hidden image counts as GroupBox2")
        << QStringList{"EditUtFolder", "ImgIconConverting"} << QString() << 2;
    // Three stops but still two writes: once the group has emptied the panel, the window's empty
    // text is not written again.
    QTest::newRow("gap after a cleared group is not written again")
        << QStringList{"RadButConvertSreenshots", "GroupBox1@370,115", "FrmVantrel@100,276"}
        << QString() << 2;
    QTest::newRow("next control replaces the hint")
        << QStringList{"EditUtFolder", "ButBrowseUtFolder"}
        << QStringLiteral("Select the Unreal Tournament 2004 Folder") << 2;
    // Five stops over controls that share kCompressionHint make one write, because nothing is
    // written while the text stays the same.
    QTest::newRow("same hint across the scale is written once")
        << QStringList{"editJpgCompression", "lbl0percetn", "lbl50percent", "lbl100percent",
                       "editJpgCompression"}
        << kCompressionHint << 1;
    // In this row and the four after it the panel keeps the last control's text and the count
    // stays at 1: headings, track bar, status bar, information labels and step buttons write
    // nothing.
    QTest::newRow("heading labels keep the hint")
        << QStringList{"EditUtFolder", "lblUtFolderLocation", "lblTimerInterval",
                       "lblScreenshotsfolder", "lblJpgCompression"}
        << utFolder << 1;
    QTest::newRow("track bar keeps the hint")
        << QStringList{"editJpgCompression", "TrackBarJpgCompression"} << kCompressionHint << 1;
    QTest::newRow("status bar keeps the hint")
        << QStringList{"EditUtFolder", "StatusBar", "StatusBar@340,9"} << utFolder << 1;
    QTest::newRow("information labels keep the hint")
        << QStringList{"WEBLabel2", "Label2", "lblInfo1", "Label1"}
        << QStringLiteral("Visit the Orlisk Website!") << 1;
    // "stepButtons", "up" and "down" are found by objectName through findChild, so they must be
    // named children under the window.
    QTest::newRow("spin field's step buttons keep the hint")
        << QStringList{"EditUtFolder", "stepButtons", "up", "down"} << utFolder << 1;
}

void HintsTest::movesAlongAPath() {
    QFETCH(QStringList, path);
    QFETCH(QString, text);
    QFETCH(int, writes);

    OptionsWindowQt window;
    // The mouse moves need a shown and exposed window, since the points come from laid-out widget
    // geometry.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each row builds a new window whose panel starts empty, so the write count covers only this
    // row's moves.
    QCOMPARE(window.StatusBar->panelText(), QString());

    // Each stop is its own mouse move, so every control passed over gets its own chance to write.
    for (const QString& stop : path) {
        QTest::mouseMove(window.windowHandle(), windowPoint(window, stop));
    }

    QCOMPARE(window.StatusBar->panelText(), text);
    QCOMPARE(window.StatusBar->panelWrites(), writes);
}

// Hiding and showing the window neither clears the hint nor writes it again: the text stays and
// the count stays at 1.
void HintsTest::hintSurvivesHideAndShow() {
    OptionsWindowQt window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(window.windowHandle(), windowPoint(window, "ChkBoxStartupMinimized"));
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.StatusBar->panelText(),
             QStringLiteral("Make the program start up minimized to the system tray"));
    QCOMPARE(window.StatusBar->panelWrites(), 1);
}

QTEST_MAIN(HintsTest)
#include "hints_test.moc"
