#include "params/ParamsForm.h"

#include "validate/ParamValidator.h"

#include <QPlainTextEdit>  // completes the type the header only declares

#include "widgets/QtMessageBoxes.h"

#include <QCheckBox>
#include <QCloseEvent>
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

QLabel* NewPanelLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("background: grey; color: white; font-weight: bold; padding: 3px"));
    return label;
}

QString FilterOf(uint8_t format)
{
    switch (format) {
    case efText: return QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)");
    case efHtml: return QStringLiteral("Файлы HTML (*.htm);;Все файлы (*.*)");
    default: return QStringLiteral("Таблица Excel (*.xlsx);;Все файлы (*.*)");
    }
}

QString AskExportFile(QWidget* owner, uint8_t format, bool& includeSecrets)
{
    QFileDialog dialog(owner, QStringLiteral("Экспорт конфигурации в файл"), owner->windowTitle(), FilterOf(format));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Passwords leave the program only when the operator says so here.
    auto* secrets = new QCheckBox(QStringLiteral("Сохранить пароли в файле"), &dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(secrets, grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    includeSecrets = secrets->isChecked();
    return dialog.selectedFiles().first();
}

}  // namespace

TMessageBoxes TMessageBoxes::Over(IMessageBoxes& program)
{
    TMessageBoxes boxes;
    boxes.Error = [&program](const QString& text) { program.ShowError(text); };
    boxes.Info = [&program](const QString& text) { program.ShowInfo(text); };
    boxes.YesNo = [&program](const QString& text) { return program.AskYesNo(text); };
    boxes.OkCancelWarning = [](const QString& text) {
        return QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"), text,
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    boxes.ExportFileName = AskExportFile;
    boxes.ImportFileName = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Импорт конфигурации из файла"),
                                            owner->windowTitle() + QStringLiteral(".xls"),
                                            QStringLiteral("Таблица Excel (*.xls *.xlsx);;Все файлы (*.*)"));
    };
    return boxes;
}

TMessageBoxes TMessageBoxes::Standard()
{
    static TQtMessageBoxes qtBoxes;
    return Over(qtBoxes);
}

TParamsForm2::TParamsForm2(IControllerLink& link, const TSelectedState& state, bool serviceFlag, int32_t version,
                           TMessageBoxes boxes, TParamsEnvironment environment, QWidget* parent)
    : QWidget(parent), link_(link), boxes_(std::move(boxes)),
      logic_(link, state, serviceFlag, version, *this, std::move(environment))
{
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    SetLowRateQuestion(boxes_.OkCancelWarning);

    stationName_ = NewPanelLabel(this);
    stationName_->setText(state.Station.Name);
    readTime_ = NewPanelLabel(this);
    readTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    readTime_->setFixedWidth(160);
    auto* importButton = new QToolButton(this);
    importButton->setAutoRaise(true);
    importButton->setText(QStringLiteral("Импорт"));
    importButton->setToolTip(QStringLiteral("Импорт конфигурации из Excel"));
    connect(importButton, &QToolButton::clicked, this, &TParamsForm2::ImportClicked);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(importButton);
    top->addWidget(stationName_, 1);
    top->addWidget(readTime_);

    logic_.BuildInspector();
    inspector_ = new TParamsTreeView(this);
    model_ = new TParamsModel(logic_, this);
    model_->OnRefused = [this](const QString& error) { ShowError(error); };
    delegate_ = new TParamsDelegate(*model_, this);
    inspector_->setModel(model_);
    inspector_->setItemDelegate(delegate_);
    inspector_->setColumnWidth(TParamsModel::kCaptionColumn, 420);
    inspector_->expandAll();
    connect(inspector_, &QWidget::customContextMenuRequested, this, &TParamsForm2::ContextMenuRequested);

    durationMenu_ = new QMenu(this);
    const std::pair<const char*, int> durations[] = {
        {"5 минут", 300000}, {"15 минут", 900000}, {"30 минут", 1800000}, {nullptr, 0},
        {"1 час", 3600000}, {"3 часа", 10800000}, {"6 часов", 21600000}, {"12 часов", 43200000},
        {nullptr, 0}, {"1 сутки", 86400000}};
    for (const auto& [caption, milliseconds] : durations) {
        if (!caption) {
            durationMenu_->addSeparator();
            continue;
        }
        durationMenu_->addAction(QString::fromUtf8(caption), this, [this, ms = milliseconds] {
            if (durationRow_ >= 0)
                logic_.ApplyDuration(durationRow_, ms);
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(inspector_, 1);
}

void TParamsForm2::ReadFromDevice() { logic_.ReadFromDevice(); }
void TParamsForm2::WriteToDevice() { logic_.WriteToDevice(); }
bool TParamsForm2::MayAutoPoll() const { return logic_.MayAutoPoll(); }

void TParamsForm2::ExportToFile(uint8_t format)
{
    if (format != efText && format != efHtml && format != efSpreadsheet)
        return;
    bool includeSecrets = false;
    const QString path = boxes_.ExportFileName(this, format, includeSecrets);
    if (path.isEmpty())
        return;
    QString error;
    if (!logic_.ExportFile(format, path, includeSecrets, font().pointSizeF(), error))
        ShowError(error);
}

void TParamsForm2::Print() { ShowInfo(QStringLiteral("Форма не поддерживает данную операцию.")); }
void TParamsForm2::Preview() { ShowInfo(QStringLiteral("Форма не поддерживает данную операцию.")); }

void TParamsForm2::ImportClicked()
{
    const QString path = boxes_.ImportFileName(this);
    if (!path.isEmpty())
        logic_.ImportFile(path);
}

QMenu* TParamsForm2::DurationMenuFor(int rowIndex)
{
    if (rowIndex < 0 || !logic_.DurationMenuApplies(rowIndex))
        return nullptr;
    durationRow_ = rowIndex;
    return durationMenu_;
}

void TParamsForm2::ContextMenuRequested(const QPoint& position)
{
    if (QMenu* menu = DurationMenuFor(model_->RowIndexOf(inspector_->indexAt(position))))
        menu->popup(inspector_->viewport()->mapToGlobal(position));
}

void TParamsForm2::closeEvent(QCloseEvent* event)
{
    const TSelectedState* global = link_.GetSelectedState();
    if (link_.GetBusy() || (global && global->ContinuousPoll))
        event->ignore();
    else
        event->accept();
}

void TParamsForm2::ShowError(const QString& text) { boxes_.Error(text); }
void TParamsForm2::ShowInfo(const QString& text) { boxes_.Info(text); }
bool TParamsForm2::AskYesNo(const QString& text) { return boxes_.YesNo(text); }

void TParamsForm2::FocusRow(int index)
{
    inspector_->setCurrentIndex(model_->IndexOfRow(index));
}

void TParamsForm2::RowsChanged()
{
    if (model_)
        model_->Refresh();
}
void TParamsForm2::ShowReadTime(const QString& text) { readTime_->setText(text); }

TParamsForm2* ShowParamsForm(QMdiArea* area, bool serviceFlag, IControllerLink& link, const TSelectedState& state,
                             const QString& supportPage, TMessageBoxes boxes, TParamsEnvironment environment)
{
    // The version is read before the window exists: its boxes have no row to focus.
    class TBoxesUi : public IParamsWindowUi {
    public:
        explicit TBoxesUi(const TMessageBoxes& boxes) : boxes_(boxes) {}
        void ShowError(const QString& text) override { boxes_.Error(text); }
        void ShowInfo(const QString& text) override { boxes_.Info(text); }
        bool AskYesNo(const QString& text) override { return boxes_.YesNo(text); }
        void FocusRow(int) override {}
        void RowsChanged() override {}
        void ShowReadTime(const QString&) override {}

    private:
        const TMessageBoxes& boxes_;
    } ui(boxes);
    const auto version = OpenParamsVersion(link, state, ui, supportPage);
    if (!version)
        return nullptr;
    auto* form = new TParamsForm2(link, state, serviceFlag, *version, std::move(boxes), std::move(environment));
    if (area)
        area->addSubWindow(form)->showMaximized();
    else
        form->showMaximized();
    form->ReadFromDevice();
    return form;
}
