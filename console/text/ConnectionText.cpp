/*
 * Converts the controller's GPRS bearer string and serial settings string to and from the short
 * forms shown in the parameter rows. Short forms are read with regular expressions. Writing back
 * either composes a whole new string or, when the device already has one, splits it into TConnPair
 * items, changes only keys whose values differ and rejoins them. The device text comes back
 * untouched when nothing changed, and the mask functions let a shown form hide its password
 * without losing it on save.
 */
#include "text/ConnectionText.h"

#include "text/ConnParams.h"

#include <QRegularExpression>

namespace {

const QString kAccessPoint = QStringLiteral("access_point");
const QString kUserName = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kBearerType = QStringLiteral("bearer_type");

QString ValueOr(const std::vector<TConnPair>& pairs, const QString& name) {
    return FindConnPair(pairs, name).value_or(QString());
}

// Sets the key only when its value really differs, so that an unchanged
// field keeps the device's spelling.
void SetIfChanged(std::vector<TConnPair>& pairs, const QString& name, const QString& value,
                  Qt::CaseSensitivity sensitivity) {
    // Profile fields are compared case-sensitively and serial fields are not, so a device
    // "parity=NONE" survives a short form that reads "none".
    const auto old = FindConnPair(pairs, name);
    if (!old || old->compare(value, sensitivity) != 0)
        SetConnPair(pairs, name, value);
}

// Nothing changed gives the device's string exactly as it came, odd
// spacing and empty fragments included.
QString JoinKeepingUnchanged(const std::vector<TConnPair>& pairs, const QString& device) {
    const QString joined = JoinConnPairs(pairs);
    // The device text goes through the same split and join, so dropped empty fragments alone never
    // count as a change.
    return joined == JoinConnPairs(SplitConnPairs(device)) ? device : joined;
}

struct TSerialShort {
    QString Rate;
    QString DataBits;
    QString StopBits;
    QString Parity;  // "odd", "even" or "none"
};

std::optional<TSerialShort> ReadSerialShort(const QString& shortText) {
    // The text is upper-cased first, so "9600 8n1" is accepted. The groups are rate, data bits,
    // parity letter and stop bits, and only one stop bit matches.
    static const QRegularExpression form(QStringLiteral("^(%1)\\s([78])([OEN])([1])$").arg(kSerialRates));
    const auto match = form.match(shortText.toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    const QChar letter = match.captured(3).at(0);
    // Only "O" reaches the last branch, which gives "odd".
    const QString parity = letter == u'E'   ? QStringLiteral("even")
                           : letter == u'N' ? QStringLiteral("none")
                                            : QStringLiteral("odd");
    return TSerialShort{match.captured(1), match.captured(2), match.captured(4), parity};
}

}  // namespace

QString ComposeProfileText(const TGprsProfile& profile) {
    if (profile.User.isEmpty())
        return profile.AccessPoint;
    return QStringLiteral("%1:%2@%3").arg(profile.User, profile.Password, profile.AccessPoint);
}

QString ComposeBearerText(const TGprsProfile& profile) {
    if (profile.User.isEmpty())
        return QStringLiteral("bearer_type=gprs;access_point=") + profile.AccessPoint;
    return QStringLiteral("bearer_type=gprs;access_point=%1;username=%2;password=%3")
        .arg(profile.AccessPoint, profile.User, profile.Password);
}

std::optional<TGprsProfile> SplitProfileText(const QString& text) {
    // The user group is greedy, so "a:b:c@apn" gives user "a:b" and password "c"; an empty user or
    // an empty password still matches.
    static const QRegularExpression form(QStringLiteral("^(\\S*)\\:(\\S*)\\@(\\S+)$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return TGprsProfile{match.captured(1), match.captured(2), match.captured(3)};
}

TGprsProfile ReadProfileText(const QString& text) {
    // A text such as "user@apn", with "@" but no ":", does not split and gives an all-empty
    // profile.
    if (!text.contains(u'@'))
        return TGprsProfile{QString(), QString(), text};
    return SplitProfileText(text).value_or(TGprsProfile{});
}

QString BearerToProfileText(const QString& device) {
    const auto pairs = SplitConnPairs(device);
    return ComposeProfileText(
        TGprsProfile{ValueOr(pairs, kUserName), ValueOr(pairs, kPassword), ValueOr(pairs, kAccessPoint)});
}

QString ProfileTextToBearer(const QString& shortText) { return ComposeBearerText(ReadProfileText(shortText)); }

QString MergeProfileIntoBearer(const QString& shortText, const QString& device) {
    if (device.isEmpty())
        return ProfileTextToBearer(shortText);
    const TGprsProfile wanted = ReadProfileText(shortText);
    auto pairs = SplitConnPairs(device);
    // A device string lacking bearer_type gets it as its first pair.
    if (!FindConnPair(pairs, kBearerType))
        pairs.insert(pairs.begin(), TConnPair{kBearerType, QStringLiteral("gprs")});
    SetIfChanged(pairs, kAccessPoint, wanted.AccessPoint, Qt::CaseSensitive);
    // Example: device "bearer_type=gprs;access_point=a;username=u;password=p;dns=x" with short
    // form "b" gives "bearer_type=gprs;access_point=b;dns=x".
    if (wanted.User.isEmpty()) {
        // Without a user the short form cannot show a password either: keep
        // the device's pair unless the operator removed a user.
        if (!ValueOr(pairs, kUserName).isEmpty()) {
            RemoveConnPair(pairs, kUserName);
            RemoveConnPair(pairs, kPassword);
        }
    } else {
        SetIfChanged(pairs, kUserName, wanted.User, Qt::CaseSensitive);
        SetIfChanged(pairs, kPassword, wanted.Password, Qt::CaseSensitive);
    }
    return JoinKeepingUnchanged(pairs, device);
}

QString MaskProfilePassword(const QString& shortText) {
    auto profile = SplitProfileText(shortText);
    // Texts not in the user:password@apn shape, or with an empty password, come back as they were;
    // "u:secret@apn" becomes "u:********@apn".
    if (!profile || profile->Password.isEmpty())
        return shortText;
    profile->Password = kPasswordMask;
    return ComposeProfileText(*profile);
}

QString UnmaskProfilePassword(const QString& typed, const QString& current) {
    auto profile = SplitProfileText(typed);
    // Example: typed "u:********@apn2" with current "u:secret@apn" gives "u:secret@apn2". A
    // current text that does not split leaves the password empty.
    if (!profile || profile->Password != kPasswordMask)
        return typed;
    const auto known = SplitProfileText(current);
    profile->Password = known ? known->Password : QString();
    return ComposeProfileText(*profile);
}

QString SerialShortToDevice(const QString& shortText) {
    const auto form = ReadSerialShort(shortText);
    if (!form)
        return QString();
    return QStringLiteral("baudrate=%1;bitsperchar=%2;stopbits=%3;parity=%4;autocts=off;autorts=off")
        .arg(form->Rate, form->DataBits, form->StopBits, form->Parity);
}

std::optional<QString> SerialDeviceToShort(const QString& device) {
    static const QRegularExpression form(
        QStringLiteral("^baudrate=(%1);bitsperchar=([78]);stopbits=([1]);parity=(odd|even|none)").arg(kSerialRates));
    // The match is anchored only at the start, so later keys are ignored. The short form puts
    // parity before stop bits: "baudrate=9600;bitsperchar=8;stopbits=1;parity=none" gives "9600
    // 8N1".
    const auto match = form.match(device.toLower());
    if (!match.hasMatch())
        return std::nullopt;
    return QStringLiteral("%1 %2%3%4")
        .arg(match.captured(1), match.captured(2), match.captured(4).left(1).toUpper(), match.captured(3));
}

QString MergeSerialIntoDevice(const QString& shortText, const QString& device) {
    // The short form is checked first, so a bad one gives an empty result even when the device
    // already has a string.
    const auto form = ReadSerialShort(shortText);
    if (!form)
        return QString();
    if (device.isEmpty())
        return SerialShortToDevice(shortText);
    auto pairs = SplitConnPairs(device);
    SetIfChanged(pairs, QStringLiteral("baudrate"), form->Rate, Qt::CaseInsensitive);
    SetIfChanged(pairs, QStringLiteral("bitsperchar"), form->DataBits, Qt::CaseInsensitive);
    SetIfChanged(pairs, QStringLiteral("stopbits"), form->StopBits, Qt::CaseInsensitive);
    SetIfChanged(pairs, QStringLiteral("parity"), form->Parity, Qt::CaseInsensitive);
    return JoinKeepingUnchanged(pairs, device);
}
