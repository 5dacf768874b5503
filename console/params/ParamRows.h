// The rows of the parameter inspector. A row keeps its value as the text the
// operator sees and edits, and converts between that text and a typed
// parameter value through IDataRow. Rows with a structured value open a
// value-editor dialog through IValueEditor.
#pragma once

#include "messages/ParamValue.h"
#include "messages/TC65Consts.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IDataRow {
public:
    virtual ~IDataRow() = default;
    // Null when the text does not convert.
    virtual TParamValue GetValue() const = 0;
    // A value of a kind the row does not take leaves the text as it was.
    virtual void SetValue(const TParamValue& value) = 0;
};

class IValueEditor {
public:
    virtual ~IValueEditor() = default;
    virtual void SetText(const QString& text) = 0;
    // False when the operator chose nothing: the row keeps its value.
    virtual bool GetText(QString& text) = 0;
    // Modal; true unless cancelled.
    virtual bool Execute() = 0;
};

enum class TValueEditorKind {
    Duration,
    Gprs,
    Serial,
    TimeZone,
    RegModes,
    AlarmEvents,
    Brightness,
    Holidays,
    TimeServers
};
// Makes the dialog of a kind; nothing for a kind without a dialog yet.
using TValueEditorFactory = std::function<std::unique_ptr<IValueEditor>(TValueEditorKind)>;

// How the inspector edits a row in place.
enum class TRowEditor { Text, Integer, Hex, Check, DateTime, Time, Pick, Button, None };

// What the row's icon shows: nothing for a read-only row, and whether the
// operator changed a writable one since its value came from the controller.
// The modified mark is the only record of which values to write.
enum class TRowMark { None, Unchanged, Modified };

class TParamRow : public IDataRow {
public:
    TParamRow() = default;
    TParamRow(const TParamRow&) = delete;
    TParamRow& operator=(const TParamRow&) = delete;

    QString Text;
    QString Caption;
    bool ReadOnly = false;
    TRowMark Mark = TRowMark::None;
    // The parameter's id and descriptor; none for a category row.
    const TParamDescObj* Param = nullptr;

    bool IsCategory() const { return Param == nullptr; }
    uint8_t Id() const { return Param ? Param->Id : 0; }

    virtual TRowEditor Editor() const { return TRowEditor::Text; }
    // What the row shows: the text, with secrets masked.
    virtual QString DisplayText() const { return Text; }
    // What an in-place editor starts with.
    virtual QString EditText() const { return DisplayText(); }
    // Takes a typed (or imported) text. False, with the message in error,
    // when the row refuses it; the text then stays as it was.
    bool AcceptTypedText(const QString& typed, QString& error);
    // The text typed would become; a masked secret stands for the current one.
    virtual QString TypedToText(const QString& typed) const { return typed; }
    // Items of a pick row.
    virtual QStringList Items() const { return {}; }
    // Whether the row holds a secret that exports leave out.
    virtual bool IsSecret() const { return false; }
    // The value editor of a row with an ellipsis button.
    virtual std::optional<TValueEditorKind> EditorKind() const { return std::nullopt; }
    // Runs the row's value editor; true when it changed the text (the
    // window then normalises the value and marks the row).
    bool RunValueEditor(const TValueEditorFactory& factory);

    TParamValue GetValue() const override { return TParamValue::String(Text); }
    void SetValue(const TParamValue& value) override;
    // After an edit: the text becomes what its value reads back as; a text
    // that does not convert stays as it is (the write refuses it).
    virtual void Normalise();

protected:
    virtual bool Validate(const QString& typed, QString& error) const;
};

class TC65StringRow : public TParamRow {};

class TC65IntRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Integer; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
};

class TC65PasswordRow : public TC65IntRow {
public:
    QString DisplayText() const override;
    QString TypedToText(const QString& typed) const override;
    bool IsSecret() const override { return true; }
};

class TC65LongRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Integer; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
};

class TC65HexRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Hex; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
};

class TC65BooleanRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Check; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
};

class TC65DateTimeRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::DateTime; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
};

class TC65TimeRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Time; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
};

class TC65CustomListRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Pick; }
    QStringList Items() const override { return items_; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;

protected:
    QStringList items_;
};

// The client protocols the userware version knows.
class TC65ClientsListRow : public TC65CustomListRow {
public:
    explicit TC65ClientsListRow(int32_t version);
};

class TC65PortModesRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::None; }
    TParamValue GetValue() const override { return TParamValue::Null(); }
    void SetValue(const TParamValue& value) override;
};

// A row with an ellipsis button that opens its value editor.
template <TValueEditorKind kind>
class TC65CustomButtonRow : public TParamRow {
public:
    TRowEditor Editor() const override { return TRowEditor::Button; }
    std::optional<TValueEditorKind> EditorKind() const override { return kind; }
};

// Button rows whose value is their text.
using TC65TimeServersRow = TC65CustomButtonRow<TValueEditorKind::TimeServers>;
using TC65AlarmRow = TC65CustomButtonRow<TValueEditorKind::AlarmEvents>;
using TC65DimmerRow = TC65CustomButtonRow<TValueEditorKind::Brightness>;
using TC65HolidaysRow = TC65CustomButtonRow<TValueEditorKind::Holidays>;

class TC65TimeoutRow : public TC65CustomButtonRow<TValueEditorKind::Duration> {
public:
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;

protected:
    bool Validate(const QString& typed, QString& error) const override;
};

// Shows "user:password@apn" for the device's GPRS string, the password
// masked; writes back only the fields the operator changed.
class TC65GprsRow : public TC65CustomButtonRow<TValueEditorKind::Gprs> {
public:
    QString DisplayText() const override;
    QString TypedToText(const QString& typed) const override;
    bool IsSecret() const override { return true; }
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;

private:
    QString device_;  // the device's last string
};

// Shows "9600 8N1" for the device's serial string; writes back only rate,
// data bits, stop bits and parity, keeping the device's other keys.
class TC65CommRow : public TC65CustomButtonRow<TValueEditorKind::Serial> {
public:
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;
    // The short text stays as chosen: an incomplete one ("9600 ") converts
    // to the empty string, which must neither blank the row nor replace the
    // device's string the next choice is merged into.
    void Normalise() override {}

protected:
    bool Validate(const QString& typed, QString& error) const override;

private:
    QString device_;
};

class TC65TimeZoneRow : public TC65CustomButtonRow<TValueEditorKind::TimeZone> {
public:
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;

protected:
    bool Validate(const QString& typed, QString& error) const override;
};

class TC65RegModesRow : public TC65CustomButtonRow<TValueEditorKind::RegModes> {
public:
    TParamValue GetValue() const override;
    void SetValue(const TParamValue& value) override;

protected:
    bool Validate(const QString& typed, QString& error) const override;
};

// A category (group caption) row.
class TCategoryRow : public TParamRow {
public:
    explicit TCategoryRow(const QString& caption);
    TRowEditor Editor() const override { return TRowEditor::None; }
    TParamValue GetValue() const override { return TParamValue::Null(); }
};

// The row class of a parameter: its row kind first, then its wire type.
std::unique_ptr<TParamRow> ChooseRowClass(uint8_t id, const TParamDescRec& desc, int32_t version);

// The client table: names and the userware version from which each exists.
struct TClientEntry {
    const char16_t* Name;
    int32_t Version;
};
extern const std::vector<TClientEntry> kClientTable;

// Messages of the typed-text checks.
QString DurationFormatMessage();
QString SerialFormatMessage();
QString TimeZoneFormatMessage();
QString RegisterListMessage();
