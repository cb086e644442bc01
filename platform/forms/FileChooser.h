// Inside the form library: the toolkit's file chooser that the open and save
// dialogs show, drawn by the toolkit itself rather than by the desktop.
#pragma once

#include <QFileDialog>
#include <QString>

#include <memory>

namespace win {

// A chooser titled `title`, opened on `folder`, over `parent`; the caller runs
// it as a WatchedDialog.
QFileDialog *NewFileChooser(QWidget *parent, const QString &title, const QString &folder);

} // namespace win
