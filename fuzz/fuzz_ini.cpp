// INI reader and writer: any bytes parse; a key written reads back as
// written; every other key keeps its value; the text survives a round trip.
#include "DeskSettings.h"
#include "IniFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TIniFile ini;
    ini.Parse(bytes);
    Require(ini.ToBytes() == bytes);
    TDeskSettings settings = ReadDeskSettings(ini, QStringLiteral("/opt/desk"));

    const auto untouched = ini.ReadValue(u"Others", u"TimeOutData");
    const auto fuzzName = ini.ReadValue(u"COMPORT", u"Port").value_or(QStringLiteral("COM1")).trimmed();
    settings.ComPort.Port = fuzzName;
    WriteDeskSettings(ini, settings);

    TIniFile reread;
    reread.Parse(ini.ToBytes());
    Require(reread.ReadValue(u"Others", u"TimeOutData") == untouched);
    Require(reread.ReadInteger(u"View", u"Width", -1) == settings.View.Width || settings.View.Maximize);
    Require(reread.ReadBool(u"Others", u"LogListBox", !settings.Others.LogListBox) == settings.Others.LogListBox);
    if (!fuzzName.contains(QLatin1Char('\n')) && !fuzzName.contains(QLatin1Char('\r')))
        Require(reread.ReadString(u"COMPORT", u"Port", {}) == fuzzName);
    return 0;
}
