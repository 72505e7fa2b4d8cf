// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace vantrel::window::qt {

// Shows the directory dialog with the given title, owned by `owner` and opening at
// `startFolder`, the folder chosen before; at the file system's root when that is empty or
// no folder. True when the user confirmed a folder; `path` is then its full path without a
// trailing separator ("/" for the root), and empty otherwise.
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                     QString& path);

// Runs the dialog that BrowseForFolder has set up and gives the folder the user confirmed,
// or nothing when the dialog was cancelled or closed. The default runs it modally; tests
// answer it instead. Empty restores the default.
using FolderDialogRunner = std::function<std::optional<QString>(QFileDialog& dialog)>;
void setFolderDialogRunner(FolderDialogRunner runner);

} // namespace vantrel::window::qt
