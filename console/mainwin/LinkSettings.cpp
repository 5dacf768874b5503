/*
 * Copies values between the loaded ini record and the link host's state and port settings:
 * ApplyLinkSettings fills the host at start, and CollectLinkSettings writes a subset back into the
 * same record at close. Keys that Collect leaves out keep whatever the record already holds.
 */
#include "LinkSettings.h"

void ApplyLinkSettings(const TDeskSettings& settings, TLinkState& state, TPortSettings& ports) {
    const auto& com = settings.ComPort;
    const auto& others = settings.Others;

    ports.Serial.Port = com.Port;
    ports.Serial.BaudRate = com.BaudRate;
    ports.Serial.Stopbits = com.Stopbits;
    ports.Serial.Parity = com.Parity;
    ports.Serial.Databits = com.Databits;
    ports.ReceiptsOff = com.CommTicketOff;
    // A number no port type stands for is kept as it is: the host has no line
    // for it, and it is written back unchanged.
    ports.PortType = static_cast<TPortType>(others.GlobalPortTyp);
    const auto& virt = settings.VirtualPort;
    ports.Virtual.PortNumber = virt.vPortNum;
    ports.Virtual.Role = virt.vPortTyp;
    ports.Virtual.PacketKind = virt.vPortPacketTyp;
    // The reserve goes from signed to unsigned here and back in CollectLinkSettings with the same
    // bits, so -1 is 0xFFFFFFFF to the host and -1 again in the record.
    ports.Virtual.Reserve = static_cast<uint32_t>(virt.vPortRezerv);
    const auto& server = settings.ComServer;
    ports.ComServer.MachineName = server.MashineName;
    ports.ComServer.PortNumber = server.COMPortNum;
    ports.ComServer.ClientLibrary = server.ClientLibrary;

    TModemSettings& modem = state.ModemSettings;
    modem.ModemIni = com.ModemIni;
    modem.bCarrierDetect = com.bCarrierDetect;
    modem.CDTimeout = com.CDTimeoutMs;
    modem.ATTimeout = com.ATTimeoutMs;
    modem.RingCount = others.RingCount;
    modem.DialTime = others.DialTimeMs;

    TProtocolSettings& protocol = state.ProtocolSettings;
    protocol.ReceiptTimeout = others.TimeOutTicketMs;
    protocol.DataTimeout = others.TimeOutDataMs;
    protocol.DataAttempts = others.NPovtorData;
    protocol.ReceiptSends = others.NPovtorTicket;

    state.SelectedState.RefreshAfterWrite = others.NRefreshSave;
    state.SelectedState.ErrorDialog = others.ErrorDialog;
    state.DevicePassword.Password = others.DefaultPassword;
    // Only the preset is taken; the password counts as not yet entered, whatever its value.
    state.DevicePassword.Entered = false;
    state.PathCollection.ConfigDB = settings.ConfigDB;
}

// Writes the serial keys, the modem string, carrier detect, port type, the virtual and COM-server
// port keys and the refresh flag. Time-outs, retries, ring count, dial time, the password, the
// error dialog flag, the client library and the database folder are not written.
void CollectLinkSettings(const TLinkState& state, const TPortSettings& ports, TDeskSettings& settings) {
    auto& com = settings.ComPort;
    com.Port = ports.Serial.Port;
    com.BaudRate = ports.Serial.BaudRate;
    com.Stopbits = ports.Serial.Stopbits;
    com.Parity = ports.Serial.Parity;
    com.Databits = ports.Serial.Databits;
    com.CommTicketOff = ports.ReceiptsOff;
    com.ModemIni = state.ModemSettings.ModemIni;
    com.bCarrierDetect = state.ModemSettings.bCarrierDetect;
    settings.Others.GlobalPortTyp = static_cast<uint8_t>(ports.PortType);
    auto& virt = settings.VirtualPort;
    virt.vPortNum = ports.Virtual.PortNumber;
    virt.vPortTyp = ports.Virtual.Role;
    virt.vPortPacketTyp = ports.Virtual.PacketKind;
    virt.vPortRezerv = static_cast<int32_t>(ports.Virtual.Reserve);
    settings.ComServer.MashineName = ports.ComServer.MachineName;
    settings.ComServer.COMPortNum = ports.ComServer.PortNumber;
    settings.Others.NRefreshSave = state.SelectedState.RefreshAfterWrite;
}
