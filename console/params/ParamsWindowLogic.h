// What the parameter window does, without its widgets: which rows it shows
// for the controller's userware and the service flag, reading and decoding
// the values, writing the rows the operator changed, the export table and
// the import of a spreadsheet.
#pragma once

#include "params/ParamRows.h"
#include "params/ValueEditors.h"

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "export/ExportTable.h"
#include "import/Spreadsheet.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the logic asks of the window besides the message boxes.
class IParamsWindowUi {
public:
    virtual ~IParamsWindowUi() = default;
    virtual void FocusRow(int index) = 0;
    // The values or marks of the rows changed.
    virtual void RowsChanged() = 0;
    virtual void ShowReadTime(const QString& text) = 0;
};

// The computer's clock and zone (for the daylight-saving shift of the
// controller's clock) and the link's own settings (the restart goes with one
// attempt), injectable for tests.
struct TParamsEnvironment {
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    QTimeZone Zone = QTimeZone::systemTimeZone();
    TProtocolSettings* LinkSettings = nullptr;
    TValueEditorSettings Editors;
};

struct TImportResult {
    bool Opened = false;
    int Changed = 0;
    int Skipped = 0;  // read-only rows and the controller's clock
};

class TParamsWindowLogic {
public:
    TParamsWindowLogic(IControllerLink& link, const TSelectedState& state, bool serviceFlag, int32_t version,
                       IMessageBoxes& messages, IParamsWindowUi& ui, TParamsEnvironment environment = {});

    int32_t Version() const { return version_; }
    const TSelectedState& State() const { return state_; }
    const TParamsEnvironment& Environment() const { return environment_; }

    void BuildInspector();
    const std::vector<std::unique_ptr<TParamRow>>& Rows() const { return rows_; }
    TParamRow& Row(int index) { return *rows_.at(static_cast<size_t>(index)); }
    TParamRow* FindParamRow(uint8_t id) const;
    int RowIndex(const TParamRow* row) const;

    void ReadFromDevice();
    void WriteToDevice();
    void DecodeParamValues(TC65Response* response);
    void RereadParams(const std::vector<uint8_t>& ids);

    // The operator's edits. Each normalises the value and marks the row.
    bool AcceptTypedText(int index, const QString& typed, QString& error);
    bool RunValueEditor(int index, const TValueEditorFactory& factory);
    void InspectorEdited(int index);
    // The duration menu opens on rows whose caption ends in " мс".
    bool DurationMenuApplies(int index) const;
    void ApplyDuration(int index, int64_t milliseconds);

    // Category captions and writable rows; secrets masked unless asked for.
    TExportTable ExportTable(bool includeSecrets, double fontSize) const;
    // Writes the table in an export format (text, HTML, spreadsheet) under
    // the path with the format's extension; false with the reason in error.
    bool ExportFile(uint8_t format, const QString& path, bool includeSecrets, double fontSize, QString& error) const;
    TImportResult Import(const TSheet& sheet, QString& error);
    // Opens the file, imports it and tells the operator what happened.
    void ImportFile(const QString& path);

    bool IsModified() const;
    // Auto-poll would overwrite the operator's unwritten changes.
    bool MayAutoPoll() const { return !IsModified(); }

private:
    bool RowApplies(const TParamDescRec& desc) const;
    // The write request's payload; nothing when a row refused (already reported).
    std::optional<TC65Request> BuildWriteRequest(std::vector<uint8_t>& ids, bool& restartNeeded);
    bool AppendRowValue(TC65Request& request, const TParamRow& row, int index);
    bool IsDaylightSavingNow() const;
    void AfterWrite(const std::vector<uint8_t>& ids, bool restartNeeded);
    void MarkModified(TParamRow& row);

    IControllerLink& link_;
    TSelectedState state_;
    bool serviceFlag_;
    int32_t version_;
    IMessageBoxes& messages_;
    IParamsWindowUi& ui_;
    TParamsEnvironment environment_;
    TParamDescList descriptors_;
    std::vector<std::unique_ptr<TParamRow>> rows_;
};

// The version to open the window with, after the newer-userware warning;
// nothing when it cannot be read (the error is shown) or the operator declines.
std::optional<int32_t> OpenParamsVersion(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages,
                                         const QString& supportPage);
QString NewerUserwareWarning(const QString& supportPage);

// Command 3/8: take the controller's current settings as its reference.
bool SetEthalonSettings(IControllerLink& link, const TSelectedState& state, IMessageBoxes& messages);
