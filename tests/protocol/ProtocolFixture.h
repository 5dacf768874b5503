// One protocol object over the fake host and environment, with a scripted
// controller on the line and the station of the worked frames (route 0x1AAA,
// answers on 0xAAA1; a fresh object numbers its first request 0x82).
#pragma once

#include "FakeLinkHost.h"
#include "ScriptedController.h"
#include "protocol/SimpleProtocol.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class ProtocolFixture : public ::testing::Test {
protected:
    static constexpr uint16_t kAnswerRoute = 0xAAA1;
    static constexpr uint8_t kFirstRequestNo = 0x82;

    ProtocolFixture() {
        station.Address = 0x1AAA;
        station.NetId = 0;
        station.Typ = 10;
        station.Name = QStringLiteral("Насосная 3");
        query.Data = {0x01, 0x02, 0x03};
        query.AnswerExpected = true;
        query.SinglePacketAnswer = true;
        host.timeouts.ReceiptTimeout = 500;
        host.timeouts.DataTimeout = 3000;
        host.timeouts.ReceiptSends = 3;
    }

    TDataReceiv Run() {
        TDataReceiv answer;
        startTicks = env.ticks;
        protocol.Exchange(station, query, answer);
        return answer;
    }
    uint32_t Elapsed() const { return env.ticks - startTicks; }

    // Receipts off, as on TCP and the virtual port as client.
    void WithoutReceipts() {
        host.timeouts.ReceiptSends = -1;
        host.timeouts.ReceiptTimeout = 0;
        controller.sendsReceipts = false;
    }

    QString Logged(const QString& text) const { return DateTimeToLogText(env.now) + text; }
    QString LastStatus() const { return host.statusTexts.isEmpty() ? QString() : host.statusTexts.last(); }

    // Whatever happened, an exchange leaves no trace behind.
    void ExpectCleanEnd() const {
        EXPECT_FALSE(host.busy);
        EXPECT_FALSE(host.HasReceiver());
        EXPECT_EQ(protocol.State(), psIdle);
    }

    TFakeLinkHost host;
    TFakeLinkEnvironment env{host};
    TSimpleProtocolObject protocol{host, env};
    TScriptedController controller{host, env};
    TStancDescription station;
    TSimpleOrbelineQuery query;
    uint32_t startTicks = 0;
};
