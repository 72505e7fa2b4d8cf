// SPDX-License-Identifier: MIT
#include "window/qt/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace vantrel::window::qt {

namespace {

// Gives nothing for any result but Accepted, such as Cancel or closing the dialog; on Accepted it
// gives the first selected entry, or an empty string where the selection is empty, because
// value(0) falls back to a default-constructed QString.
std::optional<QString> runModally(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles().value(0);
}

// A function-local static, so the runner exists at first use. It starts empty, and BrowseForFolder
// takes empty as the sign to run the dialog modally.
FolderDialogRunner& folderDialogRunner() {
    static FolderDialogRunner runner;
    return runner;
}

} // namespace

void setFolderDialogRunner(FolderDialogRunner runner) {
    folderDialogRunner() = std::move(runner);
}

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                     QString& path) {
    const QFileInfo start(startFolder);
    // Only an existing directory is used, as its absolute path; an empty string or a path to a
    // file opens at QDir::rootPath().
    QFileDialog dialog(owner, title,
                       !startFolder.isEmpty() && start.isDir() ? start.absoluteFilePath()
                                                               : QDir::rootPath());
    // Directory mode with ShowDirsOnly lets the user pick and see folders only.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);

    const FolderDialogRunner& runner = folderDialogRunner();
    // A runner set through setFolderDialogRunner takes the place of exec.
    const std::optional<QString> chosen = runner ? runner(dialog) : runModally(dialog);
    // cleanPath drops a trailing separator but keeps the root as "/".
    path = chosen ? QDir::cleanPath(*chosen) : QString();
    // True whenever the runner gave a value, even an empty one.
    return chosen.has_value();
}

} // namespace vantrel::window::qt
