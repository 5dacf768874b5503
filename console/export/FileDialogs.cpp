#include "export/FileDialogs.h"

#include "export/FileDialogTexts.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

enum { kNameColumn = 0, kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3 };

// Qt's file list with the size, type and date texts rewritten; sorting and
// everything else stay the file list's own.
class TProgramFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // An empty text is a folder's size or a value not gathered yet.
        if (role != Qt::DisplayRole || !files || shown.toString().isEmpty())
            return shown;
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn: return FileSizeText(files->size(source));
        case kTypeColumn: return FileTypeText(shown.toString());
        case kDateColumn: return FileDateText(files->lastModified(source));
        default: return shown;
        }
    }
};

QString RunFileDialog(QFileDialog& dialog) {
    UseProgramFileList(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// Qt sizes the detail view's columns for its English texts ("10/29/81
// 02:02PM"), which cut the Russian ones short, and the name column so wide
// that the date is scrolled out of a dialog of the usual size. These
// samples are what a column usually shows (the operator may still widen
// one); the dialog opens wide enough for all four.
void FitColumnsToTheTexts(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QFontMetrics metrics(view->font());
    const std::pair<int, QString> samples[] = {
        {kNameColumn, QStringLiteral("Параметры и статистика КП-17.xlsx")},
        {kSizeColumn, FileSizeText(1023 * 1024 + 1023)},
        {kTypeColumn, QStringLiteral("Электронная таблица Excel")},
        {kDateColumn, FileDateText(QDateTime(QDate(2026, 12, 30), QTime(23, 59)))},
    };
    const int padding = 3 * metrics.averageCharWidth();
    int columns = 0;
    for (const auto& [column, sample] : samples) {
        const int width = metrics.horizontalAdvance(sample) + padding;
        view->header()->resizeSection(column, width);
        columns += width;
    }
    // the side bar and the frames take about a fifth of the dialog
    const int wanted = std::min(columns * 5 / 4, dialog.screen()->availableGeometry().width());
    if (dialog.width() < wanted)
        dialog.resize(wanted, dialog.height());
}

}  // namespace

void UseProgramFileList(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new TProgramFileList(&dialog));
    FitColumnsToTheTexts(dialog);
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) {
    QFileDialog dialog(parent, title, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog);
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& startPath, const QString& filter) {
    QFileDialog dialog(parent, title, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return RunFileDialog(dialog);
}
