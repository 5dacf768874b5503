/*
 * Each factory starts from a default, empty value and sets only the kind and the one field that
 * kind uses, so the other fields keep their zero or empty defaults. IsInteger groups the six
 * integer widths, and VarToInt64 builds on it and on IsReal to turn a value into one 64-bit
 * integer.
 */
#include "messages/ParamValue.h"

#include <cmath>

TParamValue TParamValue::Null() {
    TParamValue value;
    value.kind_ = Kind::Null;
    return value;
}

TParamValue TParamValue::String(const QString& text) {
    TParamValue value;
    value.kind_ = Kind::String;
    value.text_ = text;
    return value;
}

TParamValue TParamValue::Integer(Kind kind, int64_t number) {
    TParamValue value;
    value.kind_ = kind;
    value.integer_ = number;
    return value;
}

TParamValue TParamValue::Real(Kind kind, double number) {
    TParamValue value;
    value.kind_ = kind;
    value.real_ = number;
    return value;
}

bool TParamValue::IsInteger() const {
    switch (kind_) {
    case Kind::Byte:
    case Kind::Word:
    case Kind::DWord:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return true;
    default: return false;
    }
}

TParamValue VarFromInt64(int64_t value) { return TParamValue::Int64(value); }

int64_t VarToInt64(const TParamValue& value) {
    if (value.IsNull())
        return 0;
    // Boolean is not among the kinds IsInteger accepts, so a Boolean value falls through to the
    // throw even though it stores 0 or 1.
    if (value.IsInteger())
        return value.IntegerValue();
    if (value.IsReal()) {
        // The lower bound -2^63 is exactly representable and allowed; the upper bound 2^63 is
        // excluded because the largest 64-bit integer has no exact double.
        const double truncated = std::trunc(value.RealValue());
        // Beyond the 64-bit range (or not a number) there is no value to give.
        if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            return static_cast<int64_t>(truncated);
    }
    throw EVariantError("Not a 64-bit variant");
}
