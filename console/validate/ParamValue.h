// Conversions of a parameter value (integer, 64-bit integer, string,
// date-time or Boolean; null when a row's text does not convert) to the
// forms the checks and the wire need. A value of the wrong kind raises.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <stdexcept>

using TParamValue = QVariant;

class EVariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Null gives 0; integers are widened, floating values truncated toward zero.
// Any other kind raises "Not a 64-bit variant".
int64_t VarToInt64(const TParamValue& value);
// The 32-bit integer of an integer value; raises for any other kind and for
// a value outside the 32-bit range.
int32_t VarToInt32(const TParamValue& value);
// The text of a string value; raises for any other kind.
QString VarToText(const TParamValue& value);
