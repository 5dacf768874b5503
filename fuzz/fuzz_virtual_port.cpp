// One pipe message from the program at the other end of the virtual port,
// through the port's record walk and the link host's handling of records
// (receipts, route bytes, the line watch) into the protocol's receiver.
// Every record that arrives is in the receiver's form; no read goes past a
// record; a message no exchange takes may ask for the receipt echo.
#include "../tests/common/RecordingLinkUi.h"

#include "LineBytes.h"
#include "host/LinkHost.h"
#include "host/VirtualPortTransport.h"
#include "protocol/SimpleProtocol.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>

namespace {

void CheckReceived(const TLinkPacket& packet) {
    if (packet.Count < 0 || packet.Count > int32_t(TLinkPacket::kBytesSize))
        std::abort();
    if (packet.Kind == lpkReceipt && (packet.Count != 1 || packet.Bytes[0] != line::kReceipt))
        std::abort();
    const bool frame = (packet.Kind == lpkReceived || packet.Kind == lpkReceived2) && packet.Count > 9 &&
                       packet.Bytes[0] == line::kStx;
    if (frame && (packet.Bytes[1] != (packet.Route >> 8) || packet.Bytes[2] != (packet.Route & 0xFF)))
        std::abort();
}

struct TRig {
    TRig() {
        // A pipe name nobody serves: the port stays unconnected.
        host.PortSettings().PortType = TPortType::VirtualClient;
        host.PortSettings().Virtual.PortNumber = -7;
        host.PortSettings().Virtual.PoolNumber = getpid();
        host.OpenPort();
    }
    TVirtualPort& Port() { return *static_cast<TVirtualPortTransport&>(host.Transport()).Port(); }

    TRecordingUi ui;
    TQtLinkEnvironment env;
    TLinkHost host{ui, env};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_virtual_port";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static TRig rig;
    if (size < 1)
        return 0;
    // The first byte chooses whether an exchange is running. A receipt the
    // receiver sends finds no peer; the abort flag spares it the 11 s wait.
    rig.host.State().LinkAbort = true;
    TSimpleProtocolObject& protocol = rig.host.CreateProtocolObject();
    if (data[0] & 1)
        rig.host.SetReceiver([&protocol](const TLinkPacket& packet) {
            CheckReceived(packet);
            protocol.ReceivePacket(packet);
        });
    else
        rig.host.SetReceiver(nullptr);
    rig.Port().Receive(data + 1, static_cast<int32_t>(size - 1));
    rig.host.SetReceiver(nullptr);
    QCoreApplication::sendPostedEvents();
    rig.ui = TRecordingUi();  // what it recorded would pile up over the run
    return 0;
}
