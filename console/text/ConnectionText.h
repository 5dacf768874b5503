// The short forms in which the parameter rows show the controller's GPRS and
// serial connection strings, and their way back into the device's string.
#pragma once

#include <QString>

#include <optional>

// Shown in place of a password; a password equal to it counts as unchanged.
inline const QString kPasswordMask = QStringLiteral("********");

struct TGprsProfile {
    QString User;
    QString Password;
    QString AccessPoint;
};

// "user:password@apn", or the access point alone without a user.
QString ComposeProfileText(const TGprsProfile& profile);
// "bearer_type=gprs;access_point=...;username=...;password=...", or without
// a user "bearer_type=gprs;access_point=...".
QString ComposeBearerText(const TGprsProfile& profile);
// "^(\S*):(\S*)@(\S+)$"; nothing when the text does not match.
std::optional<TGprsProfile> SplitProfileText(const QString& text);
// With "@" the three parts (all empty when they do not match), without it
// the access point alone.
TGprsProfile ReadProfileText(const QString& text);
QString BearerToProfileText(const QString& device);
QString ProfileTextToBearer(const QString& shortText);

// The device string with only the fields that differ from the short form
// changed; every other key (dns, timeout, keys unknown here) is kept. An
// empty device string gives ProfileTextToBearer.
QString MergeProfileIntoBearer(const QString& shortText, const QString& device);

// The short form with its password replaced by the mask.
QString MaskProfilePassword(const QString& shortText);
// A typed short form whose password is the mask takes the password of the
// current short form.
QString UnmaskProfilePassword(const QString& typed, const QString& current);

// "9600 8N1" to "baudrate=9600;bitsperchar=8;stopbits=1;parity=none;
// autocts=off;autorts=off"; empty when the text is not a serial short form.
QString SerialShortToDevice(const QString& shortText);
// The device's string to "9600 8N1"; nothing when its first four keys are
// not baudrate, bitsperchar, stopbits and parity with valid values.
std::optional<QString> SerialDeviceToShort(const QString& device);
// The device string with only rate, data bits, stop bits and parity set from
// the short form (blocking, autocts, autorts and unknown keys kept); empty
// when the short form does not match, SerialShortToDevice for an empty device.
QString MergeSerialIntoDevice(const QString& shortText, const QString& device);

// The rates the controller's ports accept, as a regular-expression group.
inline const QString kSerialRates =
    QStringLiteral("300|600|1200|2400|4800|9600|14400|19200|28800|38400|57600|115200|230400|460800");
