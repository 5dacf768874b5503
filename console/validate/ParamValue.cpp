/*
 * Converts a parameter value to a 64-bit integer, a 32-bit integer or text, and raises
 * EVariantError when its kind does not fit. VarToInt32 accepts only integer kinds. It then reuses
 * VarToInt64 and checks the range.
 */
#include "validate/ParamValue.h"

#include <cmath>
#include <limits>

namespace {
bool IsIntegerKind(const TParamValue& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}
}  // namespace

int64_t VarToInt64(const TParamValue& value)
{
    if (value.isNull())
        return 0;
    // ULongLong is handled before the general integer path because toLongLong would wrap values
    // above INT64_MAX. For example, 2^63 raises instead of turning negative.
    if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong wide = value.toULongLong();
        if (wide > static_cast<qulonglong>(std::numeric_limits<int64_t>::max()))
            throw EVariantError("Not a 64-bit variant");
        return static_cast<int64_t>(wide);
    }
    if (IsIntegerKind(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double real = std::trunc(value.toDouble());
        // The negated comparison also rejects NaN and infinities. The 9.2e18 bound stays below
        // INT64_MAX (about 9.22e18), so the cast cannot overflow.
        if (!(std::fabs(real) < 9.2e18))
            throw EVariantError("Not a 64-bit variant");
        return static_cast<int64_t>(real);
    }
    throw EVariantError("Not a 64-bit variant");
}

int32_t VarToInt32(const TParamValue& value)
{
    if (!IsIntegerKind(value))
        throw EVariantError("Not an integer variant");
    const int64_t wide = VarToInt64(value);
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        throw EVariantError("Integer out of range");
    return static_cast<int32_t>(wide);
}

QString VarToText(const TParamValue& value)
{
    if (value.typeId() != QMetaType::QString)
        throw EVariantError("Not a string variant");
    return value.toString();
}
