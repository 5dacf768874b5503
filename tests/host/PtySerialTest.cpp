// The host's serial transport over a pseudo-terminal pair: the host holds
// the terminal side as its port, the test plays the controller on the
// master side. A pseudo-terminal refuses DTR, RTS, parity and data bits.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

class PtySerialTest : public ::testing::Test, private TCoreApplicationFirst {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &terminal_, name, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        terminalPath_ = QString::fromLocal8Bit(name);

        TPortSettings& ports = host.PortSettings();
        ports.PortType = TPortType::Serial;
        ports.Serial.Port = QStringLiteral("COM2");
        ports.Serial.DeviceMap = {{QStringLiteral("COM2"), terminalPath_}};
        ports.Serial.BaudRate = 19200;
        ports.Serial.Databits = 7;
        ports.Serial.Parity = 1;
        ports.Serial.Stopbits = 1;
        host.SetReceiver([this](const TLinkPacket& packet) { received += PacketBytes(packet); });
    }

    void TearDown() override {
        host.ClosePort();
        ::close(terminal_);
        ::close(master_);
    }

    QByteArray ReadFromHost(qsizetype count) {
        QByteArray data;
        WaitUntil([&] {
            char buffer[512];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                data.append(buffer, n);
            return data.size() >= count;
        });
        return data;
    }

    void WriteToHost(const QByteArray& bytes) {
        ASSERT_EQ(::write(master_, bytes.constData(), bytes.size()), bytes.size());
    }

    TRecordingUi ui;
    TTestEnvironment env;
    TLinkHost host{ui, env};
    QByteArray received;
    int master_ = -1;
    int terminal_ = -1;
    QString terminalPath_;
};

TEST_F(PtySerialTest, OpensDespiteRefusedControlsAndShowsTheConfiguredSettings) {
    ASSERT_TRUE(host.OpenPort());
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(ui.portText, QStringLiteral("COM2:19200,7,O,1,5"));
    EXPECT_TRUE(ui.readyVisible);
}

TEST_F(PtySerialTest, FramesGoOutAndComeInRaw) {
    // Route digits and line-end bytes must cross untouched: no XON/XOFF, no CR/LF mapping.
    const QByteArray frame = Bytes({0x02, 0x11, 0x13, 0x82, 0x81, 0x0D, 0x0A, 0x7F, 0xFF, 0x03});
    TLinkPacket packet = PacketOf(frame);
    ASSERT_TRUE(host.TransmitPacket(packet));
    EXPECT_EQ(ReadFromHost(frame.size()), frame);

    const QByteArray answer = Bytes({0x02, 0x13, 0x11, 0x0D, 0x03, 0x0A, 0x00, 0x80});
    WriteToHost(answer);
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= answer.size(); }));
    EXPECT_EQ(received, answer);
}

TEST_F(PtySerialTest, ReceiptGoesOutOnTheLine) {
    ASSERT_TRUE(host.OpenPort());  // the line its frame came on
    TLinkPacket frame = PacketOf(Bytes({0x02, 0x03}));
    ASSERT_TRUE(host.TransmitTicket(&frame));
    EXPECT_EQ(ReadFromHost(1), QByteArray("\x06", 1));
}

}  // namespace
