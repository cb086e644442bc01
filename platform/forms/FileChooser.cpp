#include "platform/forms/FileChooser.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace win {

namespace {

// The chooser's list of files with the type and date columns a Chinese system
// shows: the toolkit's translations leave a folder's type and a file's in
// English, and its dates follow the process's locale.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 2 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3)
            return QLocale(QLocale::Chinese, QLocale::China).toString(files->lastModified(source), QLocale::ShortFormat);
        const QFileInfo info = files->fileInfo(source);
        if (info.isDir())
            return QStringView(u"文件夹").toString();
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringView(u"文件").toString() : suffix.toUpper() + QStringView(u" 文件").toString();
    }
};

} // namespace

QFileDialog *NewFileChooser(QWidget *parent, const QString &title, const QString &folder)
{
    auto *dialog = new QFileDialog(parent, title, folder);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setProxyModel(new ChineseFileColumns(dialog));
    // The dates are shown whole.
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // The toolkit's own menus of the lists (rename, delete, hidden files, new
    // folder) are none of the programs': a right click there opens nothing, as
    // over any other part of a window. The name box keeps the edit menu.
    for (QWidget *part : dialog->findChildren<QWidget *>())
        if (part->contextMenuPolicy() == Qt::CustomContextMenu)
            part->setContextMenuPolicy(Qt::NoContextMenu);
    return dialog;
}

} // namespace win
