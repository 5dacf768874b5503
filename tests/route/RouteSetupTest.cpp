/*
 * Tests route set-up against station and route tables written to a temporary folder, using a fake
 * link host and a recording dialer in place of a real line. They check how a route text becomes a
 * route word and which station fields come from each table. They also check which route kinds
 * dial, when a connected line is reused, when it is hung up first, and what a failed dial leaves
 * behind. The link's Modem settings are shared: set-up writes the number and device into them, and
 * the dialer reads those and writes ModemState.
 */
#include "route/Chanels.h"

#include "FakeLink.h"
#include "StationFixtures.h"
#include "TraceCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The part of the link host that route set-up uses: the database folder,
// the modem settings and the flags it clears.
class TRouteLink : public TFakeLink {
public:
    QString Folder;
    TModemSettings Modem;
    int ReceiverResets = 0;

    // Starts with abort raised so tests can see set-up clear it; ModemOrDevice lets routes that
    // need a line dial.
    TRouteLink() {
        abort = true;
        dialUp = TDialUp::ModemOrDevice;
    }
    void GetPathCollection(TPathCollection& paths) override { paths.ConfigDB = Folder; }
    TModemSettings* GetModemSettings() override { return &Modem; }
    // Counts only calls that clear the receiver.
    void SetReceiver(TPacketReceiver receiver) override { ReceiverResets += receiver ? 0 : 1; }
};

// Records each call with the dial-out route it was made for; a dial
// connects when told to.
class TRecordingDialer : public ILineDialer {
public:
    // Holds the link's Modem by reference, so each call records the number and device set-up left
    // there.
    explicit TRecordingDialer(TModemSettings& modem) : modem_(modem) {}
    struct TCall {
        char what;  // 'D' dial, 'H' hang up
        QString telefon;
        uint16_t dgi;
        bool operator==(const TCall&) const = default;
    };
    std::vector<TCall> Calls;
    bool Connects = true;

    void Dial() override {
        Calls.push_back({'D', modem_.Telefon, modem_.Dgi});
        modem_.ModemState = Connects ? msConnected : msIdle;
    }
    void HangUp() override { Calls.push_back({'H', modem_.Telefon, modem_.Dgi}); }

private:
    TModemSettings& modem_;
};

TPathRow Route(int32_t id, int32_t station, int32_t kind, const char* path, const char* telefon = "",
               const char* dgi = "", bool label = true) {
    return {id,
            station,
            kind,
            QStringLiteral("route"),
            QString::fromUtf8(path),
            QString::fromUtf8(telefon),
            QString::fromUtf8(dgi),
            QStringLiteral("ATX3"),
            label};
}

class RouteSetup : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TRouteLink link;
    TRecordingDialer dialer{link.Modem};
    TChanelsObject chanels{link, &dialer};

    void SetUp() override {
        link.Folder = dir.path();
        TStationFixture f;
        // Stations 1 to 6 minus 5; row 2 has type 4, the rest type 10.
        f.Stations = {{1, 1, 101, QStringLiteral("Прямая"), 10, 0, 0, false},
                      {2, 2, 102, QStringLiteral("Девятая"), 4, 0, 0, false},
                      {3, 3, 103, QStringLiteral("Модемная"), 10, 0, 0, false},
                      {4, 4, 104, QStringLiteral("Без маршрута"), 10, 0, 0, false},
                      {6, 6, 106, QStringLiteral("Через устройство"), 10, 0, 0, false}};
        // Kinds 1 and 9 are direct, kind 10 dials by number, and kind 11 dials through device
        // "21", which becomes 0x21AA. Route 4's label is false.
        f.Routes = {Route(1, 1, 1, "12"),
                    Route(2, 2, 9, "b3"),
                    Route(3, 3, 10, "3", "84951112233"),
                    Route(4, 4, 1, "4", "", "", false),
                    Route(5, 5, 1, "5"),  // station 5 is not in the station table
                    Route(6, 6, 11, "6", "84951112233", "21")};
        WriteStationFixture(link.Folder, f);
    }

    TStancDescription Station(int32_t id) {
        TStancDescription station;
        station.Id = id;
        return station;
    }
};

// Digits fill the word from the top and "A" pads the rest: "12" gives 0x12AA. Separators are
// skipped, a leading "Ф" is ignored, and "0" equals the empty text. "g" or a ninth digit gives 0.
TEST(ParseRouteText, BuildsTheRouteWord) {
    struct Case {
        const char16_t* text;
        int word;
    } cases[] = {
        {u"12", 0x12AA},      {u"b3", 0xB3AA},
        {u"", 0xAAAA},        {u"0", 0xAAAA},
        {u"1g", 0},           {u"1G", 0},
        {u"1 0-2.3", 0x123A}, {u"Ф1", 0x1AAA},
        {u"1234", 0x1234},    {u"12345678", 0x12345678},
        {u"123456789", 0},    {u"AAAAAAAA", static_cast<int>(0xAAAAAAAA)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRouteText(QString::fromUtf16(c.text)), c.word) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(RouteSetup, ADirectRouteFillsTheStationFromBothTables) {
    auto station = Station(1);
    EXPECT_TRUE(chanels.OpenRoute(station));
    EXPECT_EQ(station.Address, 0x12AA);
    EXPECT_EQ(station.Num, 101);
    EXPECT_EQ(station.Typ, 10);
    EXPECT_EQ(link.Modem.Dgi, 0xAAAA);
    EXPECT_EQ(link.Modem.InitStr, QStringLiteral("ATX3"));
    EXPECT_TRUE(dialer.Calls.empty());
}

TEST_F(RouteSetup, KindNineIsDirectAndKindTenNeedsALine) {
    auto ninth = Station(2);
    EXPECT_TRUE(chanels.OpenRoute(ninth));
    EXPECT_EQ(ninth.Typ, 4);
    EXPECT_TRUE(dialer.Calls.empty());

    // Without a dialer, kind 10 fails, yet set-up still leaves the line idle and the abort flag
    // clear.
    TChanelsObject withoutDialUp(link);
    auto tenth = Station(3);
    EXPECT_FALSE(withoutDialUp.OpenRoute(tenth));
    EXPECT_EQ(link.Modem.ModemState, msIdle);
    EXPECT_FALSE(link.abort);
}

// Each failure says why in the developer trace.
TEST_F(RouteSetup, NoRouteOrNoStationRowOrNoTablesFail) {
    TTraceCapture trace;
    const struct {
        int32_t id;
        const char* reason;
    } cases[] = {{4, "none chosen in Path.db"}, {5, "no longer in Stanc.db"}, {99, "none chosen in Path.db"}};
    for (const auto& c : cases) {
        trace.Clear();
        auto station = Station(c.id);
        EXPECT_FALSE(chanels.OpenRoute(station)) << c.id;
        EXPECT_TRUE(trace.Says("desk.link", c.reason)) << c.id << trace.Lines("desk.link").join('\n').toStdString();
    }
    // An unreadable folder fails before any dial.
    link.Folder = dir.filePath(QStringLiteral("missing"));
    auto station = Station(1);
    EXPECT_FALSE(chanels.OpenRoute(station));
    EXPECT_TRUE(trace.Says("desk.link", "the tables cannot be read"));
    EXPECT_TRUE(dialer.Calls.empty());
}

// A second request with the same number and device dials nothing; the line's number is remembered.
TEST_F(RouteSetup, AConnectedLineIsReusedForTheSameNumberAndRoute) {
    auto first = Station(3);
    EXPECT_TRUE(chanels.OpenRoute(first));
    auto second = Station(3);
    EXPECT_TRUE(chanels.OpenRoute(second));
    EXPECT_EQ(dialer.Calls, (std::vector<TRecordingDialer::TCall>{{'D', "84951112233", 0xAAAA}}));
    EXPECT_EQ(chanels.LineTelefon, QStringLiteral("84951112233"));
}

// Moving to device 0x21AA hangs up with the old route's number and device before dialling the new
// one.
TEST_F(RouteSetup, ADifferentDialOutRouteHangsUpWithTheOldOneFirst) {
    auto modem = Station(3);
    ASSERT_TRUE(chanels.OpenRoute(modem));
    auto device = Station(6);
    EXPECT_TRUE(chanels.OpenRoute(device));
    EXPECT_EQ(dialer.Calls,
              (std::vector<TRecordingDialer::TCall>{
                  {'D', "84951112233", 0xAAAA}, {'H', "84951112233", 0xAAAA}, {'D', "84951112233", 0x21AA}}));
    EXPECT_EQ(chanels.LineDgi, 0x21AA);
}

// Hang-up runs with the connected device's Dgi; afterwards Dgi is the direct route's 0xAAAA and
// the line idle.
TEST_F(RouteSetup, ADirectRouteHangsUpAConnectedLineWithItsOwnProcedure) {
    auto device = Station(6);
    ASSERT_TRUE(chanels.OpenRoute(device));
    auto direct = Station(1);
    EXPECT_TRUE(chanels.OpenRoute(direct));
    ASSERT_EQ(dialer.Calls.size(), 2u);
    EXPECT_EQ(dialer.Calls[1].what, 'H');
    EXPECT_EQ(dialer.Calls[1].dgi, 0x21AA);  // the device's procedure, not the direct route's
    EXPECT_EQ(link.Modem.Dgi, 0xAAAA);
    EXPECT_EQ(link.Modem.ModemState, msIdle);
}

// A failed dial clears abort, the modem reply and the remembered number, and resets the receiver
// at least once.
TEST_F(RouteSetup, AFailedDialLeavesTheLineIdleAndTheAbortFlagClear) {
    dialer.Connects = false;
    link.Modem.ModemReply = QStringLiteral("NO CARRIER");
    auto station = Station(3);
    EXPECT_FALSE(chanels.OpenRoute(station));
    EXPECT_EQ(link.Modem.ModemState, msIdle);
    EXPECT_FALSE(link.abort);
    EXPECT_TRUE(link.Modem.ModemReply.isEmpty());
    EXPECT_GE(link.ReceiverResets, 1);
    EXPECT_TRUE(chanels.LineTelefon.isEmpty());
}

// Closing with a connected line makes one hang-up call and leaves the state idle.
TEST_F(RouteSetup, CloseRouteHangsUp) {
    link.Modem.ModemState = msConnected;
    chanels.CloseRoute();
    EXPECT_EQ(link.Modem.ModemState, msIdle);
    EXPECT_EQ(dialer.Calls.size(), 1u);
}

}  // namespace
