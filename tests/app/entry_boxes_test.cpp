// SPDX-License-Identifier: MIT
// The entry's own message boxes, with the texts, captions and icons users see.

#include "app/entry_boxes.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Copied while the box is still open, because the watcher closes the box right after reading it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

// Notes the modal message box that comes up while it lives and presses its OK button.
class BoxWatcher : public QObject {
public:
    BoxWatcher() {
        // The box's exec() runs its own event loop, and this timer keeps firing inside it. That
        // lets the watcher see and close a box while the call that showed it is still blocked.
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Skips polls while no modal box is up, and skips the box already handled, so each box
            // yields exactly one entry.
            if (box == nullptr || box == seenBox_) {
                return;
            }
            seenBox_ = box;
            seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                         box->windowModality()});
            // Clicking OK ends the box's exec(), which lets the function under test return so the
            // checks after it can run.
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start(5);
    }

    QList<SeenBox> seen;

private:
    QTimer poll_;
    // A QPointer becomes null once its box is deleted, so a later box at the same address is not
    // mistaken for one already seen.
    QPointer<QMessageBox> seenBox_;
};

} // namespace

class EntryBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void secondInstanceIsToldWhereTheFirstOneIs();
    void unwritableSettingsAreReportedInTheApplicationsErrorBox();
};

void EntryBoxesTest::secondInstanceIsToldWhereTheFirstOneIs() {
    // The watcher must exist before the call, because the call does not return until the box is
    // closed.
    BoxWatcher watcher;
    vantrel::app::showAlreadyRunning();

    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen[0].title, QStringLiteral("doh !"));
    QCOMPARE(watcher.seen[0].text,
             QStringLiteral("Vantrel is already running !\nPlease check ure system tray for the "
                            "icon ;)"));
    QCOMPARE(watcher.seen[0].icon, QMessageBox::Information);
    QCOMPARE(watcher.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(watcher.seen[0].modality, Qt::ApplicationModal);
}

void EntryBoxesTest::unwritableSettingsAreReportedInTheApplicationsErrorBox() {
    // A settings file below a regular file cannot be written, even by root.
    vantrel::test::TempDir folder;
    vantrel::test::writeText(folder.path() / "file", "");
    const std::string path = (folder.path() / "file" / "vantrel.ini").string();
    // The save must fail first. The caught error carries the path that the box has to show, ending
    // in a full stop.
    try {
        vantrel::settings::saveSettings(path, {});
        QFAIL("the settings were written below a regular file");
    } catch (const vantrel::settings::SettingsWriteError& error) {
        BoxWatcher watcher;
        vantrel::app::showSettingsWriteError(error);

        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen[0].title, QStringLiteral("Vantrel"));
        QCOMPARE(watcher.seen[0].text, QStringLiteral("Unable to write to ") +
                                           QString::fromStdString(path) + QStringLiteral("."));
        QCOMPARE(watcher.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(watcher.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(watcher.seen[0].modality, Qt::ApplicationModal);
    }
}

QTEST_MAIN(EntryBoxesTest)
#include "entry_boxes_test.moc"
