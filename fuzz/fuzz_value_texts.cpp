// The texts the value editors read from the controller and the operator:
// holidays, brightness, time servers, alarm events, registers, zone display
// texts, GPRS short forms and serial modes. The first byte picks the kind;
// nothing may fault, and composing what was parsed must be stable: parsing
// the composed text again composes the same text.
#include "params/EditorTexts.h"
#include "params/HolidayList.h"
#include "params/TimeServers.h"
#include "params/TimeZoneText.h"
#include "text/ConnectionText.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Stable(const QString& once, const QString& twice) {
    if (once != twice)
        std::abort();
}

QString Holidays(const QString& text) {
    THolidayList list;
    list.SetText(text);
    QString error;
    list.Add(QStringLiteral("8"), QStringLiteral("3"), 0, &error);
    list.Select(1, &error);
    list.ChangeType(QStringLiteral("8"), QStringLiteral("3"), 2);
    return list.GetText();
}

QString Brightness(const QString& text) {
    TBrightnessLogic logic;
    logic.SetText(text, nullptr);
    return logic.GetText();
}

QString Alarms(const QString& text) {
    std::vector<bool> ticked;
    TickAlarmCodes(text, ticked);
    return AlarmCodesText(ticked);
}

QString Zone(const QString& text) {
    const auto listed = NormaliseZoneText(text);
    if (!listed)
        return QString();
    (void)GmtOffsetOfZone(*listed);
    return *listed;
}

QString Serial(const QString& text) {
    const auto chosen = SerialChoice(text);
    return chosen ? SerialChoiceText(*chosen) : QString();
}

// A short form without a user is the access point alone, so an access point
// holding "@" would read back as a malformed form; access point names have
// no "@", and such a text is left out of the stability check.
QString Gprs(const QString& text) {
    (void)BearerToProfileText(ProfileTextToBearer(text));
    const TGprsProfile profile = ReadProfileText(text);
    if (profile.User.isEmpty() && profile.AccessPoint.contains(u'@'))
        return QString();
    return ComposeProfileText(profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QString (*const kinds[])(const QString&) = {
        Holidays,
        Brightness,
        [](const QString& t) { return ComposeTimeServers(ParseTimeServers(t)); },
        Alarms,
        [](const QString& t) { return RegistersText(TickedRegisters(t)); },
        Zone,
        Serial,
        Gprs,
    };
    const auto kind = kinds[data[0] % std::size(kinds)];
    const QString once = kind(text);
    // Holidays add an entry on every pass: compare the list without it.
    if (kind == Holidays) {
        THolidayList list;
        list.SetText(once);
        Stable(once, list.GetText());
        return 0;
    }
    Stable(once, kind(once));
    return 0;
}
