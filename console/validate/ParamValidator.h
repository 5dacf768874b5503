// Whether a value is acceptable for a controller parameter before it is
// written. A failed check returns false and leaves its reason in the one
// shared last-error text.
#pragma once

#include "messages/ParamValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>

// The per-id check; ids without a rule pass. A value of the wrong kind for an
// integer or duration rule raises EVariantError.
bool ValidateParamValue(uint8_t id, const TParamValue& value);

QString ValidationError();
void SetValidationError(const QString& text);

// Asked before a port rate below 2400 is accepted; true when the operator
// agrees. Without a question installed such a rate is refused.
using TLowRateQuestion = std::function<bool(const QString& text)>;
void SetLowRateQuestion(TLowRateQuestion question);

inline constexpr int64_t kNoUpperBound = std::numeric_limits<int64_t>::max();

bool CheckIntRange(int64_t value, int64_t min, int64_t max);
bool CheckDurationRange(int64_t value, int64_t min, int64_t max);
bool CheckDeviceAddress(int64_t value);
bool CheckDeviceAddressOrZero(int64_t value);
bool CheckGprsConnection(const QString& text);
bool CheckSerialConnection(const QString& text);
bool CheckTimeServerList(const QString& text);
bool CheckRegisterMask(int64_t mask, int count);
bool CheckEventCodeList(const QString& text);
bool CheckPhoneList(const QString& text);
bool CheckIpAddress(const QString& text);

// The low-rate question as shown to the operator.
QString LowRateQuestionText();
