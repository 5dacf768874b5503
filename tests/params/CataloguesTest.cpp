// The two catalogues the editors read from outside: the Windows zones (from
// CLDR's windowsZones.xml, offsets from the time-zone data) checked against
// Python's zoneinfo over the same file, and the time-server catalogue
// checked against Python's xml.etree, with the files it must refuse.
#include "params/TimeServers.h"
#include "params/TimeZoneText.h"

#include "TimeZoneCatalogue.h"

#include "DebianPython.h"
#include "TestFiles.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

const char* kZoneOracle = R"(
import sys, datetime, zoneinfo, xml.etree.ElementTree as ET
year = int(sys.argv[2])
for zone in ET.parse(sys.argv[1]).iter('mapZone'):
    if zone.get('territory') != '001':
        continue
    tz = zoneinfo.ZoneInfo(zone.get('type'))
    offsets = [datetime.datetime(year, month, 1, tzinfo=datetime.timezone.utc).astimezone(tz).utcoffset()
               for month in (1, 7)]
    print(zone.get('other') + '\t' + str(int(min(offsets).total_seconds())))
)";

// The oracle's output becomes a map from Windows id to standard offset in seconds, and so does the
// catalogue's, so a lost, extra or shifted id shows up as a difference between the two maps.
TEST(ZoneCatalogue, AgreesWithPythonZoneinfoOverTheSameFile) {
    // One year feeds both the oracle and WindowsTimeZones, so both sides apply the same
    // daylight-saving rules.
    const int year = QDate::currentDate().year();
    std::map<QString, int> expected;
    // Each oracle line is "id<TAB>seconds": section 0 is the id and section 1 onward is the
    // number, and a repeated id keeps the last value.
    for (const QString& line :
         QString::fromUtf8(
             RunDebianPython(kZoneOracle, {U("/usr/share/unicode/cldr/common/supplemental/windowsZones.xml"),
                                           QString::number(year)}))
             .split(u'\n', Qt::SkipEmptyParts))
        expected[line.section(u'\t', 0, 0)] = line.section(u'\t', 1).toInt();
    // Guards against an oracle that printed nothing, for instance when it cannot read the file,
    // which would leave no real comparison to make.
    ASSERT_GT(expected.size(), 100u);
    std::map<QString, int> ours;
    for (const TWindowsZone& zone : WindowsTimeZones(year))
        ours[zone.WindowsId] = zone.OffsetSeconds;
    EXPECT_EQ(ours, expected) << "every Windows id, none lost on the way";

    // GmtOffsetOfZone is compared with hours times 3600000, so it yields milliseconds, and the
    // list must run from −12:00 at the first entry to +14:00 at the last.
    const QStringList listed = LoadTimeZones(year);
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(GmtOffsetOfZone(listed.first()), -12 * 3600000);
    EXPECT_EQ(GmtOffsetOfZone(listed.last()), 14 * 3600000);
    // Quarter-hour and half-hour offsets, zero and +03:00 must each appear as the ZoneOffsetText
    // of at least one entry.
    for (const char* offset : {"GMT+12:45", "GMT+05:45", "GMT-09:30", "GMT+00:00", "GMT+03:00"})
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const QString& zone) {
            return ZoneOffsetText(zone) == U(offset);
        })) << offset;
    // The list is ordered by offset first, and entries with the same offset are ordered by name.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const QString& a, const QString& b) {
        return GmtOffsetOfZone(a) < GmtOffsetOfZone(b) || (GmtOffsetOfZone(a) == GmtOffsetOfZone(b) && a < b);
    }));
}

TEST(ZoneCatalogue, StandardOffsetIsTheSmallerOfJanuaryAndJuly) {
    // Each case is a zone and its expected standard offset in seconds. For Sydney, January gives
    // +11 h and July +10 h, so the smaller value, 36000, is taken; 20700 is 5 h 45 min and 45900
    // is 12 h 45 min.
    struct TCase {
        const char* zone;
        int seconds;
    } cases[] = {
        {"Europe/Dublin", 0},  // the data calls its winter time the summer one
        {"Europe/London", 0},      {"Australia/Sydney", 36000}, {"America/New_York", -18000},
        {"Asia/Kathmandu", 20700}, {"Pacific/Chatham", 45900},  {"Europe/Moscow", 10800},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(StandardOffsetSeconds(QTimeZone(c.zone), 2025), c.seconds);
    }
    // UtcOffsetText takes seconds and writes a sign, two-digit hours and minutes: 20700 s is 345
    // min, which gives +05:45.
    EXPECT_EQ(UtcOffsetText(-12 * 3600), U("-12:00"));
    EXPECT_EQ(UtcOffsetText(20700), U("+05:45"));
}

// The catalogue as Python's xml.etree reads it with the same rules: the
// Where the time-zone data knows a zone only by its offset, the list must
// still tell the zones apart: an entry named like universal time at +03:00
// would send the operator to the wrong zone.
TEST(ZoneCatalogue, EachNameBelongsToOneOffsetAndOnlyUniversalTimeIsCalledSo) {
    // This is the only name allowed for zones whose offset is zero.
    const QString universal = U("Всемирное координированное время");
    // the year the zone dialog lists, and one fixed
    for (const int year : {QDate::currentDate().year(), 2026}) {
        SCOPED_TRACE(year);
        // offsetsByName gathers every offset that carries a given name, and names maps each
        // Windows id to its name for the spot checks below.
        std::map<QString, std::set<int>> offsetsByName;
        std::map<QString, QString> names;
        for (const TWindowsZone& zone : WindowsTimeZones(year)) {
            offsetsByName[zone.Name].insert(zone.OffsetSeconds);
            names[zone.WindowsId] = zone.Name;
            EXPECT_FALSE(zone.Name.isEmpty()) << zone.WindowsId.toStdString();
            // Names carry no GMT or UTC prefix; the only names with UTC in them, such as "Время
            // UTC+12", begin with another word.
            EXPECT_FALSE(zone.Name.startsWith(U("GMT")) || zone.Name.startsWith(U("UTC")))
                << zone.DisplayText.toStdString();
            if (zone.OffsetSeconds != 0) {
                EXPECT_NE(zone.Name, universal) << zone.DisplayText.toStdString();
            }
        }
        // A name shared by two offsets would fail here, because the operator could no longer tell
        // the zones apart.
        for (const auto& [name, offsets] : offsetsByName)
            EXPECT_EQ(offsets.size(), 1u) << name.toStdString();
        // These ids have fixed names; the UTC±nn ids get "Время UTC±nn". Reading names[U(id)]
        // inserts an empty name for an absent id, so a lost id fails as a mismatch.
        const std::pair<const char*, const char*> named[] = {
            {"UTC", "Всемирное координированное время"},
            {"Turkey Standard Time", "Стамбул"},
            {"Saratov Standard Time", "Саратов"},
            {"Morocco Standard Time", "Касабланка"},
            {"UTC+12", "Время UTC+12"},
            {"UTC-02", "Время UTC-02"},
        };
        for (const auto& [id, name] : named)
            EXPECT_EQ(names[U(id)], U(name)) << id;
    }
}

// root "serverlist", regions and servers by name in any case, a region
// needs "name", a server "name" and "host".
const char* kCatalogueOracle = R"(
import sys, json, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
regions = []
for region in root:
    if not isinstance(region.tag, str) or region.tag.lower() != 'region' or 'name' not in region.attrib:
        continue
    servers = [[s.get('name'), s.get('host')] for s in region
               if isinstance(s.tag, str) and s.tag.lower() == 'server' and 'name' in s.attrib and 'host' in s.attrib]
    regions.append({'name': region.get('name'), 'servers': servers})
print(json.dumps({'recommended': root.get('recommended', ''), 'regions': regions}))
)";

// Writes the loaded hierarchy in the oracle's JSON shape: the recommended string plus regions in
// load order, each with its name and a list of [name, host] pairs. One QJsonObject comparison then
// checks everything, order included.
QJsonObject OursAsJson(const THostsHierarchy& hierarchy) {
    QJsonArray regions;
    for (int i = 0; i < hierarchy.Count(); ++i) {
        QJsonArray servers;
        for (int j = 0; j < hierarchy.Items(i)->Count(); ++j)
            servers.append(QJsonArray{hierarchy.Items(i)->Items(j)->Name, hierarchy.Items(i)->Items(j)->Host});
        regions.append(QJsonObject{{"name", hierarchy.Items(i)->Name}, {"servers", servers}});
    }
    return QJsonObject{{"recommended", hierarchy.Recommended}, {"regions", regions}};
}

// Each test gets its own temporary folder. Write always uses the same file name, replacing the
// previous fixture, so refusal messages can be checked for that name.
class ServerCatalogue : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("sntp-servers.xml"));
        WriteFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ServerCatalogue, ReadsAsPythonsXmlEtreeDoes) {
    // The first fixture mixes tag case, servers lacking a name or host, an unknown element, a
    // region without a name, a comment, a processing instruction, stray text, a nested server and
    // a host that repeats another only in case. The others are an empty root after a declaration,
    // and an empty name and host.
    const QByteArray fixtures[] = {
        "<serverlist recommended=\"sntp:a;sntp:b\"><REGION name=\"Один\"><Server name=\"A\" host=\"a\"/>"
        "<server host=\"no-name\"/><server name=\"no host\"/><other name=\"x\" host=\"y\"/></REGION>"
        "<region><server name=\"skipped\" host=\"z\"/></region><!-- comment --><?pi x?>"
        "<region name=\"Два\">text<server name=\"B\" host=\"b\"><server name=\"inner\" host=\"i\"/></server>"
        "<server name=\"A again\" host=\"A\"/></region></serverlist>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serverlist/>",
        "<serverlist><region name=\"\"/><region name=\"E\"><server name=\"\" host=\"\"/></region></serverlist>",
    };
    for (const QByteArray& fixture : fixtures) {
        SCOPED_TRACE(fixture.toStdString());
        const QString path = Write(fixture);
        THostsHierarchy hierarchy;
        // std::nullopt means the file was read without refusal.
        EXPECT_EQ(LoadServerCatalogue(hierarchy, path), std::nullopt);
        // Python keeps servers whose host is empty, so the oracle's result is filtered to match
        // the loader before comparing.
        QJsonObject expected = QJsonDocument::fromJson(RunDebianPython(kCatalogueOracle, {path})).object();
        // an empty host cannot stand in the list: the loader leaves it out
        QJsonArray regions;
        for (const auto region : expected.value("regions").toArray()) {
            QJsonArray servers;
            for (const auto server : region.toObject().value("servers").toArray())
                if (!server.toArray().at(1).toString().isEmpty())
                    servers.append(server);
            regions.append(QJsonObject{{"name", region.toObject().value("name")}, {"servers", servers}});
        }
        expected["regions"] = regions;
        EXPECT_EQ(OursAsJson(hierarchy), expected);
    }
    THostsHierarchy hierarchy;
    LoadServerCatalogue(hierarchy, Write(fixtures[0]));
    // Host "a" of server "A" in region "Один" matches "A" before host "A" of "A again" does, so
    // the lookup ignores case and returns the first match.
    EXPECT_EQ(hierarchy.HostDescription(U("A")), U("A")) << "the first region's, case ignored";
    EXPECT_EQ(hierarchy.HostDescription(U("nowhere")), QString());
    // Fixture 0 loads two regions, and an index beyond them gives nullptr instead of failing.
    EXPECT_EQ(hierarchy.Items(5), nullptr);
}

TEST_F(ServerCatalogue, RefusedFilesSayWhyAndLeaveNothing) {
    // An external entity points at this file, and the refusal text must never quote its content.
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    WriteFile(secret, "TOP-SECRET-CONTENT");
    QByteArray huge = "<serverlist><region name=\"r\">";
    // Server lines are added until the text is larger than kLargestServerCatalogue, so the size
    // cap must refuse it, and the message names "1 МБ".
    while (huge.size() <= kLargestServerCatalogue)
        huge += "<server name=\"n\" host=\"h\"/>\n";
    huge += "</region></serverlist>";
    // Each case gives a description, the file bytes and a fragment the refusal must contain: a
    // line number, the wrong root name in quotes, or the size cap.
    struct TCase {
        const char* what;
        QByteArray bytes;
        const char* line;
    } cases[] = {
        {"document type", "<!DOCTYPE serverlist [<!ENTITY x \"y\">]>\n<serverlist recommended=\"&x;\"/>", "строка 1"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE s [<!ENTITY e SYSTEM \"file://" + secret.toUtf8() +
             "\">]>\n<serverlist><region name=\"&e;\"/></serverlist>",
         "строка 2"},
        {"another root", "<servers><region name=\"r\"/></servers>", "«servers»"},
        {"not well-formed", "<serverlist>\n<region name=\"r\">\n<server name=\"a\" host=\"b\">\n</serverlist>",
         "строка 4"},
        {"over the cap", huge, "1 МБ"},
        {"empty", "", "строка 1"},
        {"undeclared entity", "<serverlist recommended=\"&x;\"/>", "строка 1"},
        {"text after the root", "<serverlist/><more/>", "строка 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        THostsHierarchy hierarchy;
        // A stale region is added first, so the test also shows that a refusal empties the
        // hierarchy and clears Recommended.
        hierarchy.AddRegion(U("stale"));
        const auto refusal = LoadServerCatalogue(hierarchy, Write(c.bytes));
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(U("sntp-servers.xml"))) << refusal->toStdString();
        EXPECT_TRUE(refusal->contains(U(c.line))) << refusal->toStdString();
        EXPECT_FALSE(refusal->contains(U("TOP-SECRET"))) << refusal->toStdString();
        EXPECT_EQ(hierarchy.Count(), 0);
        EXPECT_EQ(hierarchy.Recommended, QString());
    }
    THostsHierarchy hierarchy;
    // A missing file is not an error: the result is std::nullopt and no message.
    EXPECT_EQ(LoadServerCatalogue(hierarchy, dir.filePath(U("missing.xml"))), std::nullopt) << "silent";
    // a server whose host would split the value is skipped, its region kept
    EXPECT_EQ(LoadServerCatalogue(hierarchy, Write("<serverlist><region name=\"r\"><server name=\"a\" host=\"a;b\"/>"
                                                   "<server name=\"c\" host=\"c d\"/><server name=\"e\" host=\"e\"/>"
                                                   "</region></serverlist>")),
              std::nullopt);
    // Hosts "a;b" and "c d" are dropped, so only the server with host "e" remains.
    ASSERT_EQ(hierarchy.Count(), 1);
    ASSERT_EQ(hierarchy.Items(0)->Count(), 1);
    EXPECT_EQ(hierarchy.Items(0)->Items(0)->Host, U("e"));
}

TEST(ShippedCatalogue, IsWellFormedAndLoads) {
    // The catalogue that ships with the program is found through DESK_SOURCE_DIR. It must pass
    // xmllint, with up to 60 s allowed, and the loader.
    const QString path = qEnvironmentVariable("DESK_SOURCE_DIR") + QStringLiteral("/console/app/sntp-servers.xml");
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    THostsHierarchy hierarchy;
    EXPECT_EQ(LoadServerCatalogue(hierarchy, path), std::nullopt);
    EXPECT_GE(hierarchy.Count(), 2);
    // Recommended is read as a time-server list, and every host in it must have a non-empty
    // description in the catalogue.
    const auto recommended = ParseTimeServers(hierarchy.Recommended);
    EXPECT_GE(recommended.size(), 3u) << "the controller wants at least three";
    for (const TTimeServerEntry& entry : recommended)
        EXPECT_FALSE(hierarchy.HostDescription(entry.Host).isEmpty()) << entry.Host.toStdString();
}

}  // namespace
