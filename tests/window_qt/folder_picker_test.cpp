// SPDX-License-Identifier: MIT
// The folder picker behind the two "..." buttons.

#include "window/qt/folder_picker.h"
#include "window/qt/options_window_qt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using vantrel::window::qt::OptionsWindowQt;

class FolderPickerTest : public QObject {
    Q_OBJECT

private slots:
    // Resets the dialog runner to an empty function object after each test, so that one test's
    // stub does not carry into the next.
    void cleanup() { vantrel::window::qt::setFolderDialogRunner({}); }

    void buttonShowsItsDialogAndSetsItsEdit_data();
    void buttonShowsItsDialogAndSetsItsEdit();
    void cancelKeepsTheEdit_data();
    void cancelKeepsTheEdit();
    void realDialogAnswered_data();
    void realDialogAnswered();
    void dialogOpensAtTheFolderAlreadyChosen_data();
    void dialogOpensAtTheFolderAlreadyChosen();
};

// Columns: the browse button's object name, the edit it fills, the dialog title expected, what the
// stubbed dialog returns, and the text the edit then shows. "/games/UT2004/" shows without its
// trailing separator, while "/" stays "/".
void FolderPickerTest::buttonShowsItsDialogAndSetsItsEdit_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chosen"); // what the dialog gives back
    QTest::addColumn<QString>("shown");

    const QString game = QStringLiteral("Select the Unreal tournament 2004 Folder");
    const QString shots = QStringLiteral("Select the folder to save screenshots");
    QTest::newRow("game folder") << "ButBrowseUtFolder"
                                 << "EditUtFolder" << game << "/games/UT2004"
                                 << "/games/UT2004";
    QTest::newRow("copy-to folder") << "ButBrowseScreenshotsFolderLocation"
                                    << "EditCopyScreenshotsFolder" << shots << "/home/me/shots"
                                    << "/home/me/shots";
    QTest::newRow("trailing separator dropped") << "ButBrowseUtFolder"
                                                << "EditUtFolder" << game << "/games/UT2004/"
                                                << "/games/UT2004";
    QTest::newRow("root stays a single separator") << "ButBrowseScreenshotsFolderLocation"
                                                   << "EditCopyScreenshotsFolder" << shots << "/"
                                                   << "/";
}

void FolderPickerTest::buttonShowsItsDialogAndSetsItsEdit() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, title);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);

    OptionsWindowQt window;
    QStringList titles;
    // Stands in for the dialog. It records the title, checks the dialog's setup, and returns the
    // row's chosen path as if the user had confirmed it.
    vantrel::window::qt::setFolderDialogRunner([&](QFileDialog& dialog) {
        titles << dialog.windowTitle();
        // A dialog for folders only, owned by the window, opening at the root.
        [&] {
            QCOMPARE(dialog.parentWidget(), &window);
            QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
            QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
            QCOMPARE(dialog.directory().absolutePath(), QDir::rootPath());
        }();
        return std::optional(chosen);
    });
    auto* browse = window.findChild<QPushButton*>(button);
    QVERIFY(browse);
    browse->click();

    // Exactly one dialog is shown per click.
    QCOMPARE(titles, QStringList{title});
    QCOMPARE(window.findChild<QLineEdit*>(edit)->text(), shown);
}

void FolderPickerTest::cancelKeepsTheEdit_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("before");
    QTest::newRow("game folder, earlier path") << "ButBrowseUtFolder"
                                               << "EditUtFolder"
                                               << "/games/UT2004";
    QTest::newRow("copy-to folder, empty") << "ButBrowseScreenshotsFolderLocation"
                                           << "EditCopyScreenshotsFolder"
                                           << "";
}

void FolderPickerTest::cancelKeepsTheEdit() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, before);

    OptionsWindowQt window;
    auto* target = window.findChild<QLineEdit*>(edit);
    target->setText(before);
    int shown = 0;
    // A runner returning std::nullopt acts as a cancelled dialog. The counter checks that the
    // click still shows it once.
    vantrel::window::qt::setFolderDialogRunner([&shown](QFileDialog&) -> std::optional<QString> {
        ++shown;
        return std::nullopt;
    });
    window.findChild<QPushButton*>(button)->click();
    QCOMPARE(shown, 1);
    QCOMPARE(target->text(), before);

    // Called directly, a cancelled browse returns false and clears the path it was given instead
    // of leaving "unchanged" in place.
    QString path = "unchanged";
    QVERIFY(!vantrel::window::qt::BrowseForFolder(&window, "title", QString(), path));
    QCOMPARE(path, QString());
}

void FolderPickerTest::realDialogAnswered_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("folder confirmed") << true;
    QTest::newRow("dialog cancelled") << false;
}

void FolderPickerTest::realDialogAnswered() {
    QFETCH(bool, confirm);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("UT2004"));
    const QString game = folder.filePath("UT2004");

    OptionsWindowQt window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The user answers once the modal dialog is up.
    QString answeredTitle;
    // BrowseForFolder below does not return until its dialog is answered. So this timer polls
    // every 10 ms for the active modal widget and answers once it is a QFileDialog.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up do nothing and keep polling.
        if (!dialog) {
            return;
        }
        answer.stop();
        answeredTitle = dialog->windowTitle();
        if (confirm) {
            // Opens the folder and confirms it, with no name typed.
            dialog->setDirectory(game);
            // Called through the QDialog base. The call still dispatches virtually to the file
            // dialog's own accept.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    answer.start(10);

    QString path = "unchanged";
    QCOMPARE(vantrel::window::qt::BrowseForFolder(&window, "Pick one", QString(), path), confirm);
    QCOMPARE(answeredTitle, QStringLiteral("Pick one"));
    // A confirmed dialog yields the folder it was opened at. A cancelled one yields an empty path.
    QCOMPARE(path, confirm ? game : QString());
}

void FolderPickerTest::dialogOpensAtTheFolderAlreadyChosen_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    // A row's "/" in opensAt stands for QDir::rootPath() in the comparison below.
    QTest::addColumn<QString>("held"); // below the test's folder; "-" for an empty edit
    QTest::addColumn<QString>("opensAt");

    QTest::newRow("game folder") << "ButBrowseUtFolder"
                                 << "EditUtFolder"
                                 << "UT2004"
                                 << "UT2004";
    QTest::newRow("copy-to folder, a name beyond ASCII")
        << "ButBrowseScreenshotsFolderLocation"
        << "EditCopyScreenshotsFolder" << QString::fromUtf8("Sch\xc3\xbcsse")
        << QString::fromUtf8("Sch\xc3\xbcsse");
    QTest::newRow("a folder that is gone opens at the root") << "ButBrowseUtFolder"
                                                             << "EditUtFolder"
                                                             << "gone"
                                                             << "/";
    QTest::newRow("a file opens at the root") << "ButBrowseScreenshotsFolderLocation"
                                              << "EditCopyScreenshotsFolder"
                                              << "file"
                                              << "/";
    QTest::newRow("an empty edit opens at the root") << "ButBrowseUtFolder"
                                                     << "EditUtFolder"
                                                     << "-"
                                                     << "/";
}

void FolderPickerTest::dialogOpensAtTheFolderAlreadyChosen() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, held);
    QFETCH(QString, opensAt);

    // The temporary folder holds two subfolders, one with a non-ASCII name, and an empty regular
    // file. This lets rows point at a folder, at a file, and at a name that does not exist.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("UT2004")));
    QVERIFY(QDir(folder.path()).mkdir(QString::fromUtf8("Sch\xc3\xbcsse")));
    QFile file(folder.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    OptionsWindowQt window;
    window.findChild<QLineEdit*>(edit)->setText(held == "-" ? QString() : folder.filePath(held));
    QString shownAt;
    // Records where the dialog opened, then cancels, so the edit is not changed.
    vantrel::window::qt::setFolderDialogRunner([&](QFileDialog& dialog) -> std::optional<QString> {
        shownAt = dialog.directory().absolutePath();
        return std::nullopt;
    });
    window.findChild<QPushButton*>(button)->click();

    // Missing folders, regular files and an empty edit all make the dialog open at the root. Any
    // other row expects its own subfolder.
    QCOMPARE(shownAt, opensAt == "/" ? QDir::rootPath() : folder.filePath(opensAt));
}

QTEST_MAIN(FolderPickerTest)
#include "folder_picker_test.moc"
