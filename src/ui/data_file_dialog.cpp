#include "ui/data_file_dialog.h"

#include "host/file_name_filter.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace tavy {
namespace {

// Shows the folders, and the files that the chosen type's patterns match.
class TypeFilterModel final : public QSortFilterProxyModel {
public:
    explicit TypeFilterModel(const FileNameFilter& filter, QObject* parent)
        : QSortFilterProxyModel(parent), m_filter(filter) {}

    void setType(int index) {
        m_type = index;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!files || files->isDir(index)) return true;
        return m_filter.matches(m_type, files->fileName(index));
    }

private:
    const FileNameFilter& m_filter;
    int m_type = 0;
};

QString runDialog(QWidget* parent, const char* filter_text, QFileDialog::AcceptMode mode,
                  const QString& folder) {
    const FileNameFilter filter(QString::fromUtf8(filter_text));
    QFileDialog dialog(parent);
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? "OpenDialog" : "SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        // The save command asks its own question, with the path, before it replaces a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    auto* types = new TypeFilterModel(filter, &dialog);
    dialog.setProxyModel(types);
    dialog.setNameFilters(filter.texts());
    // The dialog would hand the texts' own patterns ("*.tvy,") to its file list: the list shows
    // everything, and the proxy decides.
    const auto useType = [&dialog, types, &filter](const QString& text) {
        if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilters({});
        types->setType(static_cast<int>(filter.texts().indexOf(text)));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useType);
    useType(filter.texts().value(0));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString chooseOpenFile(QWidget* parent, const QString& folder) {
    return runDialog(parent, kOpenDialogFilter, QFileDialog::AcceptOpen, folder);
}

QString chooseSaveFile(QWidget* parent) {
    return runDialog(parent, kSaveDialogFilter, QFileDialog::AcceptSave, {});
}

} // namespace tavy
