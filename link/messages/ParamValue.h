// A parameter value as the parameter editor holds it: empty, null, an
// integer of a given width, a real number, a date-time, a Boolean or a text.
// Integers are always kept in 64 bits.
#pragma once

#include "messages/WireEncoding.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

class EVariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TParamValue {
public:
    enum class Kind : uint8_t {
        Empty,
        Null,
        Byte,
        Word,
        DWord,
        Int16,
        Int32,
        Int64,
        Double,
        DateTime,
        Boolean,
        String
    };

    TParamValue() = default;  // empty

    static TParamValue Null();
    static TParamValue Byte(uint8_t value) { return Integer(Kind::Byte, value); }
    static TParamValue Word(uint16_t value) { return Integer(Kind::Word, value); }
    static TParamValue DWord(uint32_t value) { return Integer(Kind::DWord, value); }
    static TParamValue Int16(int16_t value) { return Integer(Kind::Int16, value); }
    static TParamValue Int32(int32_t value) { return Integer(Kind::Int32, value); }
    static TParamValue Int64(int64_t value) { return Integer(Kind::Int64, value); }
    static TParamValue Double(double value) { return Real(Kind::Double, value); }
    static TParamValue DateTime(TDateTime value) { return Real(Kind::DateTime, value); }
    static TParamValue Boolean(bool value) { return Integer(Kind::Boolean, value ? 1 : 0); }
    static TParamValue String(const QString& value);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsInteger() const;
    bool IsReal() const { return kind_ == Kind::Double || kind_ == Kind::DateTime; }

    // The stored number of an integer or Boolean value (0 for other kinds).
    int64_t IntegerValue() const { return integer_; }
    // The stored number of a real or date-time value (0 for other kinds).
    double RealValue() const { return real_; }
    // The stored text of a string value (empty for other kinds).
    const QString& Text() const { return text_; }
    bool BooleanValue() const { return kind_ == Kind::Boolean && integer_ != 0; }

    bool operator==(const TParamValue& other) const = default;

private:
    static TParamValue Integer(Kind kind, int64_t value);
    static TParamValue Real(Kind kind, double value);

    Kind kind_ = Kind::Empty;
    int64_t integer_ = 0;
    double real_ = 0;
    QString text_;
};

TParamValue VarFromInt64(int64_t value);
// Null gives 0; integers keep their value (the unsigned kinds zero-extended);
// real and date-time values are truncated toward zero. Every other kind, the
// empty value included, throws EVariantError("Not a 64-bit variant").
int64_t VarToInt64(const TParamValue& value);
