/*
 * Builds the parameter window's rows from the descriptor list and moves values between those rows
 * and the controller. Reading collects the ids of parameter rows that have a wire type, requests
 * them and decodes the reply into the rows. Writing walks the rows marked Modified, validates each
 * one and packs it into a single write request. It then either rereads the written ids or, when a
 * written parameter demands it, offers a hot restart. Edits, duration choices and imports change a
 * row's mark to Modified unless the mark is None, and these paths end with ui_.RowsChanged so the
 * view repaints. Export and import share a three-column table of id, caption and value.
 */
#include "params/ParamsWindowLogic.h"

#include "core/SettingsScope.h"
#include "devices/ConsoleTrace.h"
#include "messages/OperatorMessages.h"
#include "messages/TC65Params.h"
#include "validate/ParamValidator.h"

#include <QFileInfo>

namespace {

// One hour as a fraction of a day (1/24 ≈ 0.0417), subtracted from the controller's clock value
// when summer time applies.
constexpr TDateTime kOneHour = 1.0 / 24;

}  // namespace

TParamsWindowLogic::TParamsWindowLogic(IControllerLink& link, const TSelectedState& state, bool serviceFlag,
                                       int32_t version, IMessageBoxes& messages, IParamsWindowUi& ui,
                                       TParamsEnvironment environment)
    : link_(link),
      state_(state),
      serviceFlag_(serviceFlag),
      version_(version),
      messages_(messages),
      ui_(ui),
      environment_(std::move(environment)) {}

// A row is shown only when its descriptor carries pfShown, is either not a service parameter or
// the window was opened with the service flag, and applies to the userware version read at
// opening.
bool TParamsWindowLogic::RowApplies(const TParamDescRec& desc) const {
    return (desc.Flags & pfShown) && (!desc.Service || serviceFlag_) && desc.AppliesTo(version_);
}

// Rows come out in group order, each group as its category row followed by its applying parameters
// in descriptor order. A group with no applying parameter gets no category row, so a category is
// never left empty.
void TParamsWindowLogic::BuildInspector() {
    rows_.clear();
    const QStringList groups = ParamGroupNames();
    for (int group = 0; group < kParamGroupCount; ++group) {
        auto category = std::make_unique<TCategoryRow>(groups.value(group));
        std::vector<std::unique_ptr<TParamRow>> members;
        for (int position = 0; position < descriptors_.Count(); ++position) {
            const TParamDescObj& item = descriptors_.Items(position);
            if (item.Desc.Group != group || !RowApplies(item.Desc))
                continue;
            auto row = ChooseRowClass(item.Id, item.Desc, version_);
            row->Param = &item;
            row->Caption = QString::fromUtf16(item.Desc.Name);
            row->ReadOnly = !(item.Desc.Flags & pfWritable);
            // Read-only rows get mark None, which keeps them out of Modified marking, writing and
            // export; writable rows start Unchanged.
            row->Mark = row->ReadOnly ? TRowMark::None : TRowMark::Unchanged;
            members.push_back(std::move(row));
        }
        if (members.empty())
            continue;
        rows_.push_back(std::move(category));
        for (auto& row : members)
            rows_.push_back(std::move(row));
    }
    ui_.RowsChanged();
}

// Linear search returning the first match; null for any id without a shown row, including
// parameters filtered out by RowApplies.
TParamRow* TParamsWindowLogic::FindParamRow(uint8_t id) const {
    for (const auto& row : rows_)
        if (!row->IsCategory() && row->Id() == id)
            return row.get();
    return nullptr;
}

int TParamsWindowLogic::RowIndex(const TParamRow* row) const {
    for (size_t index = 0; index < rows_.size(); ++index)
        if (rows_[index].get() == row)
            return static_cast<int>(index);
    return -1;
}

// Category rows and descriptors of type ptNone are left out of the request. A refused or missing
// response is shown to the operator and also sets the link's abort flag.
void TParamsWindowLogic::ReadFromDevice() {
    std::vector<uint8_t> ids;
    for (const auto& row : rows_)
        if (!row->IsCategory() && row->Param->Desc.Type != ptNone && RowApplies(row->Param->Desc))
            ids.push_back(row->Id());
    const auto response = RequestParams(ids, link_, state_);
    if (ResponseAccepted(response.get())) {
        DecodeParamValues(response.get());
        return;
    }
    ShowResponseError(messages_, response.get());
    link_.SetAbort(true);
}

// The read time is shown even for a null or malformed response; in that case the rows only repaint
// with their previous values.
void TParamsWindowLogic::DecodeParamValues(TC65Response* response) {
    ui_.ShowReadTime(environment_.Now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    if (!response || response->BadFormat) {
        ui_.RowsChanged();
        return;
    }
    while (response->Remaining() > 0) {
        const uint8_t id = response->ReadByte();
        TParamRow* row = FindParamRow(id);
        // An id with no shown row also stops decoding, so any values after it are not read.
        if (!row)
            break;
        // the answer has no lengths: an id without a wire type ends it
        const auto value = ReadParamValue(*response, id);
        if (!value)
            break;
        row->SetValue(*value);
        // A decoded value turns a Modified mark back to Unchanged, replacing an unwritten edit of
        // that row; rows marked None stay None.
        if (row->Mark != TRowMark::None)
            row->Mark = TRowMark::Unchanged;
    }
    ui_.RowsChanged();
}

bool TParamsWindowLogic::IsDaylightSavingNow() const { return environment_.Zone.isDaylightTime(environment_.Now()); }

// Appends the row's id and value to the request. On any refusal the row gets the focus and false
// is returned, which makes BuildWriteRequest abandon the whole request.
bool TParamsWindowLogic::AppendRowValue(TC65Request& request, const TParamRow& row, int index) {
    const uint8_t id = row.Id();
    TParamValue value = row.GetValue();
    if (value.IsNull()) {
        messages_.ShowError(QStringLiteral("Недопустимое значение параметра."));
        ui_.FocusRow(index);
        return false;
    }
    // Any std::exception thrown by the wire-type lookup, the conversions or the writing lands in
    // the catch below with a generic message.
    try {
        const uint8_t wireType = ParamWireType(id);
        // A byte or a word on the wire cannot carry more; cutting the value
        // would write another number than the operator typed.
        const bool fits = (wireType != ptByte || CheckIntRange(VarToInt64(value), 0, 0xFF)) &&
                          (wireType != ptWord || CheckIntRange(VarToInt64(value), 0, 0xFFFF));
        // A validator refusal shows its message only when one was set. A range failure, such as
        // 300 on a ptByte parameter, may therefore refuse with only the focus moving.
        if (!fits || !ValidateParamValue(id, value)) {
            if (!ValidationError().isEmpty())
                messages_.ShowError(ValidationError());
            ui_.FocusRow(index);
            return false;
        }
        // Applies only when the computer is in daylight-saving time and the summer-time
        // parameter's current row value is true; for example, 12:00 is written as 11:00.
        if (id == piDateTime && value.IsReal() && IsDaylightSavingNow()) {
            const TParamRow* summer = FindParamRow(piSummerTimeAllowed);
            if (summer && summer->GetValue().BooleanValue())
                value = TParamValue::DateTime(value.RealValue() - kOneHour);
        }
        request.AddByte(id);
        WriteParamValue(request, id, value);
    } catch (const std::exception& error) {
        qCDebug(lcDeskConsole) << "parameter" << int(id) << "not written:" << error.what();
        messages_.ShowError(QStringLiteral("Значение не может быть распознано."));
        ui_.FocusRow(index);
        return false;
    }
    return true;
}

// The ids and restartNeeded out-parameters grow only for Modified rows. restartNeeded is ORed, so
// a true value, including one passed in, stays true. On the first refused row nullopt is returned
// and the bytes already appended are dropped. The validation error is cleared first so that a
// stale message is not shown again.
std::optional<TC65Request> TParamsWindowLogic::BuildWriteRequest(std::vector<uint8_t>& ids, bool& restartNeeded) {
    TC65Request request(tc65::kWriteParams);
    SetValidationError(QString());
    for (size_t index = 0; index < rows_.size(); ++index) {
        const TParamRow& row = *rows_[index];
        if (row.Mark != TRowMark::Modified)
            continue;
        if (!AppendRowValue(request, row, static_cast<int>(index)))
            return std::nullopt;
        ids.push_back(row.Id());
        restartNeeded = restartNeeded || row.Param->Desc.Restart != 0;
    }
    return request;
}

void TParamsWindowLogic::WriteToDevice() {
    std::vector<uint8_t> ids;
    bool restartNeeded = false;
    const auto request = BuildWriteRequest(ids, restartNeeded);
    // Nothing is sent when a row refused or no row was Modified.
    if (!request || ids.empty())
        return;
    const auto response = request->Execute(link_, state_);
    if (!ResponseAccepted(response.get())) {
        ShowResponseError(messages_, response.get());
        return;
    }
    AfterWrite(ids, restartNeeded);
}

// Without a restart, and when the operator declines one, only the written ids are reread, so those
// rows show the controller's values and fall back to Unchanged. After a restart no reread follows
// and the written rows keep their Modified mark.
void TParamsWindowLogic::AfterWrite(const std::vector<uint8_t>& ids, bool restartNeeded) {
    if (!restartNeeded) {
        messages_.ShowInfo(QStringLiteral("Данные записаны."));
        RereadParams(ids);
        return;
    }
    if (!messages_.AskYesNo(
            QStringLiteral("Данные записаны. Для принятия нового значения одного или нескольких "
                           "параметров необходим горячий перезапуск контроллера. Выполнить его сейчас?"))) {
        RereadParams(ids);
        return;
    }
    // The controller goes down at once and may never answer: one attempt.
    {
        TProtocolSettings detached;  // no link settings given: nothing to lower
        TSingleAttempt once(environment_.LinkSettings ? *environment_.LinkSettings : detached);
        ExecuteCommand(tc65::kHotRestart, link_, state_);
    }
    messages_.ShowInfo(QStringLiteral("Команда горячего перезапуска передана устройству."));
}

// Unlike ReadFromDevice, a refused reply here is only shown and the link's abort flag is left
// alone.
void TParamsWindowLogic::RereadParams(const std::vector<uint8_t>& ids) {
    const auto response = RequestParams(ids, link_, state_);
    if (ResponseAccepted(response.get()))
        DecodeParamValues(response.get());
    else
        ShowResponseError(messages_, response.get());
}

// Rows marked None, the read-only ones, never become Modified.
void TParamsWindowLogic::MarkModified(TParamRow& row) {
    if (row.Mark != TRowMark::None)
        row.Mark = TRowMark::Modified;
}

// The row's Normalise runs before it is marked and repainted.
void TParamsWindowLogic::InspectorEdited(int index) {
    TParamRow& row = Row(index);
    row.Normalise();
    MarkModified(row);
    ui_.RowsChanged();
}

// Read-only and category rows refuse without setting error. Text that converts to the row's
// current text is accepted without a mark, so retyping the same value leaves the row Unchanged and
// MayAutoPoll true.
bool TParamsWindowLogic::AcceptTypedText(int index, const QString& typed, QString& error) {
    TParamRow& row = Row(index);
    if (row.ReadOnly || row.IsCategory())
        return false;
    if (row.TypedToText(typed) == row.Text)
        return true;  // nothing changed: no mark
    if (!row.AcceptTypedText(typed, error))
        return false;
    InspectorEdited(index);
    return true;
}

// False when the row is read-only or its own editor returns false; the row is marked only after
// the editor returns true.
bool TParamsWindowLogic::RunValueEditor(int index, const TValueEditorFactory& factory) {
    TParamRow& row = Row(index);
    if (row.ReadOnly || !row.RunValueEditor(factory))
        return false;
    InspectorEdited(index);
    return true;
}

// The length check requires some text before the suffix, so a caption consisting of the
// three-character suffix alone does not qualify.
bool TParamsWindowLogic::DurationMenuApplies(int index) const {
    const QString& caption = rows_.at(static_cast<size_t>(index))->Caption;
    return caption.size() > 3 && caption.endsWith(QStringLiteral(" мс"));
}

// The value is set directly as Int64 milliseconds, bypassing typed-text acceptance, and the row is
// marked even when the value is unchanged.
void TParamsWindowLogic::ApplyDuration(int index, int64_t milliseconds) {
    TParamRow& row = Row(index);
    row.SetValue(TParamValue::Int64(milliseconds));
    MarkModified(row);
    ui_.RowsChanged();
}

bool TParamsWindowLogic::IsModified() const {
    for (const auto& row : rows_)
        if (row->Mark == TRowMark::Modified)
            return true;
    return false;
}

// Three unheaded columns of width 5, 55 and 100 hold the id, the caption and the value; category
// rows carry only a caption and the true flag. The controller's clock, read-only rows and null
// values are left out. Secret rows export their display text unless includeSecrets is set, which
// also marks the table owner-only.
TExportTable TParamsWindowLogic::ExportTable(bool includeSecrets, double fontSize) const {
    TExportTable table;
    table.title = QStringLiteral("Параметры и статистика");
    table.columns = {{QString(), 5}, {QString(), 55}, {QString(), 100}};
    table.header = false;
    table.fontName = QStringLiteral("Tahoma");
    table.fontSize = fontSize;
    table.ownerOnly = includeSecrets;
    for (const auto& row : rows_) {
        if (row->IsCategory()) {
            table.rows.push_back({{QVariant(), row->Caption, QVariant()}, true});
            continue;
        }
        const uint8_t id = row->Id();
        if (row->Mark == TRowMark::None || id == piDateTime || row->GetValue().IsNull())
            continue;
        const QString text = row->IsSecret() && !includeSecrets ? row->DisplayText() : row->Text;
        table.rows.push_back({{int(id), row->Caption, text}, false});
    }
    return table;
}

bool TParamsWindowLogic::ExportFile(uint8_t format, const QString& path, bool includeSecrets, double fontSize,
                                    QString& error) const {
    return WriteExportTable(ExportTable(includeSecrets, fontSize), format, TTextLayout{},
                            WithExportExtension(path, format), error);
}

// Lines are read until the sheet ends or the caption column is empty. A non-numeric id stops the
// import with Opened false, yet rows changed before it stay changed. Ids outside 0 to
// kParamCount-1, or without a shown row, are ignored and not counted.
TImportResult TParamsWindowLogic::Import(const TSheet& sheet, QString& error) {
    TImportResult result;
    result.Opened = true;
    for (int line = 0; line < sheet.RowCount() && !sheet.Cell(line, 1).isEmpty(); ++line) {
        const QString idText = sheet.Cell(line, 0).trimmed();
        if (idText.isEmpty())
            continue;  // a category caption
        bool ok = false;
        const int id = idText.toInt(&ok);
        if (!ok) {
            error = QStringLiteral("Строка %1: номер параметра «%2» не является числом.").arg(line + 1).arg(idText);
            result.Opened = false;
            break;
        }
        TParamRow* row = id >= 0 && id < kParamCount ? FindParamRow(static_cast<uint8_t>(id)) : nullptr;
        if (!row)
            continue;
        // Never exported, so a file that holds them was edited by hand.
        if (row->ReadOnly || id == piDateTime) {
            ++result.Skipped;
            continue;
        }
        // The file's text is converted as typed text and compared with the row's. A differing text
        // is stored directly, without the row's AcceptTypedText, and marked.
        const QString text = row->TypedToText(sheet.Cell(line, 2));
        if (text == row->Text)
            continue;
        row->Text = text;
        MarkModified(*row);
        ++result.Changed;
    }
    ui_.RowsChanged();
    return result;
}

// Opened is false both when the file cannot be read, through the default TImportResult, and when
// Import stopped; error comes from whichever of them failed. Only skipped lines are reported on
// success.
void TParamsWindowLogic::ImportFile(const QString& path) {
    QString error;
    const auto sheet = ReadSpreadsheetFile(path, error);
    const TImportResult result = sheet ? Import(*sheet, error) : TImportResult{};
    if (!result.Opened) {
        // The reason follows on its own line, so the operator can mend the file.
        const QString reason = error.isEmpty() ? QString() : QStringLiteral("\r") + error;
        messages_.ShowError(QStringLiteral("Не удаётся открыть файл «%1».").arg(QFileInfo(path).fileName()) + reason);
        return;
    }
    if (result.Skipped > 0)
        messages_.ShowInfo(QStringLiteral("Строк файла, не загруженных в окно: %1 (параметры только для чтения "
                                          "и дата и время контроллера не изменяются при импорте).")
                               .arg(result.Skipped));
}

// Lines are joined with "\r".
QString NewerUserwareWarning(const QString& supportPage) {
    // The sentence that points to the support page would point nowhere
    // without one.
    const QString contact = supportPage.isEmpty()
                                ? QString()
                                : QStringLiteral(
                                      "Для получения последней версии программы свяжитесь со службой технической\r"
                                      "поддержки, используя контактную информацию, приведённую на странице\r"
                                      "\r") +
                                      supportPage + QStringLiteral("\r");
    return QStringLiteral(
               "Встроенное ПО (userware) Tessor ТС65 выпущено позднее данной программы.\r"
               "Попытка настройки контроллера может привести к его неработоспособности.\r") +
           contact +
           QStringLiteral(
               "\r"
               "Вы действительно хотите настроить контроллер при помощи данной программы,\r"
               "несмотря на предупреждение? Соглашаясь, Вы принимаете на себя всю полноту\r"
               "ответственности за возможные последствия.");
}

// ReadUserwareVersion returning a negative value counts as failure.
std::optional<int32_t> OpenParamsVersion(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages,
                                         const QString& supportPage) {
    // A version text of fewer than three parts leaves this as it is: such
    // userware is handled as the newest known one.
    int32_t version = kNewestKnownUserware;
    if (ReadUserwareVersion(version, link, state) < 0) {
        messages.ShowError(QStringLiteral("Не удалось получить версию встроенного ПО."));
        return std::nullopt;
    }
    // Integer division drops the last four decimal digits before the comparison: 1023456 becomes
    // 1020000, so the warning is asked only when that truncated value exceeds
    // kNewestKnownUserware.
    if (version / 10000 * 10000 > kNewestKnownUserware && !messages.AskYesNo(NewerUserwareWarning(supportPage)))
        return std::nullopt;
    return version;
}

// Any std::exception is only logged and returns false without a message box, while a refused
// response is shown to the operator.
bool SetEthalonSettings(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages) {
    try {
        const auto response = ExecuteCommand(tc65::kSetEthalon, link, state);
        if (ResponseAccepted(response.get()))
            return true;
        ShowResponseError(messages, response.get());
    } catch (const std::exception& error) {
        qCDebug(lcDeskConsole) << "reference settings not set:" << error.what();
    }
    return false;
}
