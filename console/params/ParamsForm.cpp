/*
 * Builds the parameter window: a top strip with the import button, the station panel and the
 * read-time label, above a tree inspector whose model and delegate both work through
 * TParamsWindowLogic. The window itself mostly forwards: reads, writes, the auto-poll check,
 * export and import go to the logic, and the logic calls back through FocusRow, RowsChanged and
 * ShowReadTime. File and warning prompts come from TParamsDialogs, so Standard() supplies the real
 * dialogs while other callers pass their own. The logic must build its rows before the model is
 * made, because the model groups the rows as it is constructed.
 */
#include "params/ParamsForm.h"

#include "export/DialogFolder.h"
#include "export/FileDialogs.h"
#include "validate/ParamValidator.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Параметры и статистика");

// Any format other than efText and efHtml gets the spreadsheet filter; ExportToFile lets only the
// three known formats reach here.
QString FilterOf(uint8_t format) {
    switch (format) {
    case efText: return QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)");
    case efHtml: return QStringLiteral("Файлы HTML (*.htm);;Все файлы (*.*)");
    default: return QStringLiteral("Таблица Excel (*.xlsx);;Все файлы (*.*)");
    }
}

// Returns an empty string when the dialog is cancelled or nothing is selected, and then leaves
// includeSecrets as the caller set it. On success the folder of the chosen file is remembered for
// the next dialog.
QString AskExportFile(QWidget* owner, uint8_t format, bool& includeSecrets) {
    QFileDialog dialog(owner, QStringLiteral("Экспорт конфигурации в файл"), DialogStartPath(owner->windowTitle()),
                       FilterOf(format));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    UseProgramFileList(dialog);  // Qt's own dialog: the check box below goes into its layout
    // Passwords leave the program only when the operator says so here.
    auto* secrets = new QCheckBox(QStringLiteral("Сохранить пароли в файле"), &dialog);
    // The check box is laid out on a new row spanning all columns only when the dialog's layout is
    // a grid; otherwise it is placed in no layout.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(secrets, grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    includeSecrets = secrets->isChecked();
    RememberDialogFolder(dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}

}  // namespace

// Only OK in the warning box counts as consent; the import dialog starts from a path built from
// the window title plus an .xls suffix.
TParamsDialogs TParamsDialogs::Standard() {
    TParamsDialogs dialogs;
    dialogs.OkCancelWarning = [](const QString& text) {
        return QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"), text,
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    dialogs.ExportFileName = AskExportFile;
    dialogs.ImportFileName = [](QWidget* owner) {
        const QString chosen = AskOpenFileName(owner, QStringLiteral("Импорт конфигурации из файла"),
                                               DialogStartPath(owner->windowTitle() + QStringLiteral(".xls")),
                                               QStringLiteral("Таблица Excel (*.xls *.xlsx);;Все файлы (*.*)"));
        RememberDialogFolder(chosen);
        return chosen;
    };
    return dialogs;
}

TParamsForm2::TParamsForm2(const TDeviceWindowContext& context, const TSelectedState& state, bool serviceFlag,
                           int32_t version, TParamsDialogs dialogs, TParamsEnvironment environment, QWidget* parent)
    : TDeviceWindow(context, parent),
      dialogs_(std::move(dialogs)),
      logic_(context.link, state, serviceFlag, version, context.messages, *this, std::move(environment)) {
    setWindowTitle(kCaption);
    // The logic's low-rate question goes through the same replaceable OK/Cancel function as the
    // rest of the window's prompts.
    SetLowRateQuestion(dialogs_.OkCancelWarning);

    readTime_ = new QLabel(this);
    ShowAsReadTimePanel(readTime_);
    readTime_->setFixedWidth(160);
    auto* importButton = new QToolButton(this);
    importButton->setAutoRaise(true);
    importButton->setText(QStringLiteral("Импорт"));
    importButton->setToolTip(QStringLiteral("Импорт конфигурации из Excel"));
    connect(importButton, &QToolButton::clicked, this, &TParamsForm2::ImportClicked);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(importButton);
    top->addWidget(NewStationPanel(state.Station.Name), 1);
    top->addWidget(readTime_);

    // Must come before the model: TParamsModel groups the rows into categories in its constructor,
    // and Refresh repaints values without regrouping.
    logic_.BuildInspector();
    inspector_ = new TParamsTreeView(this);
    model_ = new TParamsModel(logic_, this);
    // A refused typed text is shown as a console error; the model passes on only non-empty
    // messages.
    model_->OnRefused = [this](const QString& error) { context_.messages.ShowError(error); };
    delegate_ = new TParamsDelegate(*model_, this);
    // Makes the value editor of a kind from the logic's editor environment; a null editor for a
    // kind without a dialog passes through unchanged, since dynamic_cast of null yields null.
    delegate_->Factory = [this](TValueEditorKind kind) {
        std::unique_ptr<IValueEditor> editor = CreateValueEditor(kind, logic_.Environment().Editors, context_.messages);
        // A dialog of this window, so that the window manager keeps it (and
        // the dialogs and boxes it opens) above the main window; without an
        // owner it fell behind the main window when an error box came up.
        // The editor lives only while it runs, well inside this window's life.
        if (auto* dialog = dynamic_cast<QWidget*>(editor.get()))
            dialog->setParent(this, dialog->windowFlags());
        return editor;
    };
    inspector_->setModel(model_);
    inspector_->setItemDelegate(delegate_);
    inspector_->expandAll();
    connect(inspector_, &QWidget::customContextMenuRequested, this, &TParamsForm2::ContextMenuRequested);
    BuildDurationMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(inspector_, 1);
}

// Null captions mark separators. Each action applies its milliseconds to durationRow_, e.g. the
// second entry is 900000 = 15 × 60 × 1000; DurationMenuFor sets durationRow_ just before the menu
// pops up, and while it is still -1 an action does nothing.
void TParamsForm2::BuildDurationMenu() {
    durationMenu_ = new QMenu(this);
    const std::pair<const char*, int> durations[] = {
        {"5 минут", 300000},  {"15 минут", 900000},  {"30 минут", 1800000},  {nullptr, 0}, {"1 час", 3600000},
        {"3 часа", 10800000}, {"6 часов", 21600000}, {"12 часов", 43200000}, {nullptr, 0}, {"1 сутки", 86400000}};
    for (const auto& [caption, milliseconds] : durations) {
        if (!caption) {
            durationMenu_->addSeparator();
            continue;
        }
        // The milliseconds are captured by value so each action keeps its own number.
        durationMenu_->addAction(QString::fromUtf8(caption), this, [this, ms = milliseconds] {
            if (durationRow_ >= 0)
                logic_.ApplyDuration(durationRow_, ms);
        });
    }
}

void TParamsForm2::ReadFromDevice() { logic_.ReadFromDevice(); }
void TParamsForm2::WriteToDevice() { logic_.WriteToDevice(); }
bool TParamsForm2::MayAutoPoll() const { return logic_.MayAutoPoll(); }

// Unknown formats are ignored without a message. includeSecrets starts false, so a dialog that
// does not set it leaves passwords out; a cancelled dialog stops here, and a failed export is
// reported with the logic's message.
void TParamsForm2::ExportToFile(uint8_t format) {
    if (format != efText && format != efHtml && format != efSpreadsheet)
        return;
    bool includeSecrets = false;
    const QString path = dialogs_.ExportFileName(this, format, includeSecrets);
    if (path.isEmpty())
        return;
    QString error;
    if (!logic_.ExportFile(format, path, includeSecrets, font().pointSizeF(), error))
        ReportFileFailure(error);
}

// An empty path, as from a cancelled dialog, skips the import.
void TParamsForm2::ImportClicked() {
    const QString path = dialogs_.ImportFileName(this);
    if (!path.isEmpty())
        logic_.ImportFile(path);
}

// The row is recorded only when the logic says the duration menu applies to it; otherwise null is
// returned and durationRow_ keeps its previous value.
QMenu* TParamsForm2::DurationMenuFor(int rowIndex) {
    if (rowIndex < 0 || !logic_.DurationMenuApplies(rowIndex))
        return nullptr;
    durationRow_ = rowIndex;
    return durationMenu_;
}

// A click outside any row gives an invalid index, RowIndexOf returns -1 and no menu opens; the
// position is in viewport coordinates, hence the mapping through the viewport.
void TParamsForm2::ContextMenuRequested(const QPoint& position) {
    if (QMenu* menu = DurationMenuFor(model_->RowIndexOf(inspector_->indexAt(position))))
        menu->popup(inspector_->viewport()->mapToGlobal(position));
}

void TParamsForm2::FocusRow(int index) { inspector_->setCurrentIndex(model_->IndexOfRow(index)); }

// model_ is null until the constructor makes it, so a call from the logic before then is skipped.
void TParamsForm2::RowsChanged() {
    if (model_)
        model_->Refresh();
}

void TParamsForm2::ShowReadTime(const QString& text) { readTime_->setText(text); }

// Nothing is created when the version is not obtained; otherwise the window is added maximised
// before its first read starts.
TParamsForm2* ShowParamsForm(QMdiArea& frame, const TDeviceWindowContext& context, bool serviceFlag,
                             const TSelectedState& state, const QString& supportPage, TParamsEnvironment environment) {
    const auto version = OpenParamsVersion(context.link, state, context.messages, supportPage);
    if (!version)
        return nullptr;
    auto* form =
        new TParamsForm2(context, state, serviceFlag, *version, TParamsDialogs::Standard(), std::move(environment));
    AddDeviceWindow(frame, form)->showMaximized();
    form->ReadFromDevice();
    return form;
}
