// What the program knows about the controller's data: the 192 parameter
// descriptors, the group names, the texts of error and event codes, the
// port-mode and event-register names, and the mask and list conversions.
#pragma once

#include "messages/ParamValue.h"
#include "messages/TC65Params.h"
#include "messages/WireStream.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

constexpr int kParamCount = 192;
constexpr int32_t kNoMaxVersion = 9999999;
constexpr uint8_t kNoGroup = 255;
constexpr int kParamGroupCount = 17;

enum TParamType : uint8_t {
    ptNone = 0,
    ptByte = 1,
    ptWord = 2,
    ptDWord = 3,
    ptInt64 = 4,
    ptString = 5,
    ptDateTime = 6,
    ptDateTime2 = 7,
    ptTimeOfDay = 8,
    ptBoolean = 9,
};

enum TParamFlags : uint8_t {
    pfShown = 0x01,
    pfWritable = 0x02,
};

struct TParamDescRec {
    uint8_t Type = ptNone;
    uint8_t Group = kNoGroup;
    uint8_t Flags = 0;
    uint8_t Service = 0;  // 1: shown only when service rows are allowed
    uint8_t Restart = 0;  // 1: writing it needs a restart of the controller
    int32_t MinVersion = 0;
    int32_t MaxVersion = kNoMaxVersion;
    int32_t Order = 0;
    const char16_t* Name = u"";

    bool AppliesTo(int32_t version) const { return MinVersion <= version && version <= MaxVersion; }
};

// With the lighting features switched off (the "AsunoMode" setting false)
// parameters 123 to 125 read as type 0 with no flags, so that nothing shows,
// reads or writes them. On by default.
void SetAsunoMode(bool enabled);
bool AsunoMode();

// The descriptor of id as the current mode has it; the empty descriptor for
// ids from 192 up.
TParamDescRec ParamDesc(int id);
uint8_t ParamDescType(int id);
QString ParamDescName(int id);

// The type a parameter's value has on the wire. The password (31) is
// described as a text for the editor but travels as a 32-bit number.
uint8_t ParamWireType(int id);
// Appends a value in the wire type of id; throws EVariantError or EWireError
// for a value that type cannot carry, or for an id that has no wire type.
void WriteParamValue(TWireWriter& writer, int id, const TParamValue& value);
// Reads a value in the wire type of id; nothing for ids without one.
std::optional<TParamValue> ReadParamValue(TWireReader& reader, int id);

struct TParamDescObj {
    uint8_t Id = 0;
    TParamDescRec Desc;
};

// One object per id 0..191, sorted by group, then order; ids that do not
// exist (group 255) come last. Equal group and order keep no defined order.
class TParamDescList {
public:
    TParamDescList();
    int Count() const { return static_cast<int>(items_.size()); }
    const TParamDescObj& Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TParamDescObj> items_;
};

QStringList ParamGroupNames();
// Names of event registers 0 to 5.
QStringList EventRegisterNames();

// Error answers by name; every code has its text (TC65ErrorText).
constexpr uint8_t kErrorWrongPassword = 0;  // the request carried a password the controller does not take
constexpr uint8_t kErrorBadOperation = 2;   // a code its kind does not have
constexpr uint8_t kErrorBadData = 3;        // a payload that cannot be read or a value out of range
constexpr uint8_t kErrorNotSupported = 6;   // a write of a read-only parameter, among others

QString TC65ErrorText(uint8_t code);

enum TEventArgKind : uint8_t {
    eakNone = 0,
    eakNumber = 1,
    eakDateTime = 2,
    eakPortModes = 3,
    eakParamName = 4,
    eakReason = 5,
};

QString EventCodeText(int code);
uint8_t EventArgKind(int code);
QString EventArgText(int code, int64_t arg);
QString PortModesText(uint8_t modes);
QString ReasonText(uint8_t reason);

// The numbers i (1..count) whose bit i-1 is set, ascending, joined by ";".
// Counts above 32 are taken as 32: the mask has no further bits.
QString MaskToNumberList(uint32_t mask, int count);
// Bit n-1 for every part n of text split at ";" that is a whole number from
// 1 to count (count at most 32); other parts are ignored.
uint32_t NumberListToMask(const QString& text, int count);
