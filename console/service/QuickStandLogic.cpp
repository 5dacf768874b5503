/*
 * Computes the stand's address table and writes one address set. Addresses start at 0x1111 and
 * step through the values whose four hexadecimal digits are all non-zero, one per button, port by
 * port. A write is one request that sets five address parameters to the address and turns four
 * switches on; errors are reported through the message boxes.
 */
#include "service/QuickStandLogic.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"
#include "messages/TC65Params.h"

namespace {

// The parameters written, in order: the address range of each port and the
// controller's own address take the stand address; the active-client and
// no-receipt switches of both ports are turned on.
constexpr TParamId kAddressParams[] = {piPort2MaxAddress, piPort2MinAddress, piPort1MaxAddress, piPort1MinAddress,
                                       piOwnAddress};
constexpr TParamId kSwitchParams[] = {piPort1ActiveClient, piPort1NoReceipts, piPort2ActiveClient, piPort2NoReceipts};

// Zero-padded to four upper-case hexadecimal digits: 0x1111 gives "1111". A value above 0xFFFF
// gives more digits.
QString Hex4(uint32_t address) { return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

uint32_t NextStandAddress(uint32_t address) {
    // Example: 0x1119 is followed by 0x111A. After 0x111F, 0x1120 holds a 0 and is skipped, giving
    // 0x1121.
    do
        ++address;
    while (Hex4(address).contains(QLatin1Char('0')));
    return address;
}

std::vector<TStandButton> StandButtons() {
    std::vector<TStandButton> buttons;
    // That makes 8 × 30 = 240 buttons. The address advances after each one, so every button gets a
    // distinct address.
    uint32_t address = kFirstStandAddress;
    for (int port = 1; port <= kStandPorts; ++port) {
        for (int position = 1; position <= kStandPositions; ++position) {
            buttons.push_back(
                {port, position, address, Hex4(address), QStringLiteral("COM%1: №%2").arg(port).arg(position)});
            address = NextStandAddress(address);
        }
    }
    return buttons;
}

bool WriteStandAddress(IControllerLink& link, const TSelectedState& state, uint32_t address, IMessageBoxes& messages) {
    TC65Request request(tc65::kWriteParams);
    // Each parameter is its id byte followed by its value: a double word for the addresses, a
    // boolean for the switches.
    for (const TParamId id : kAddressParams) {
        request.AddByte(id);
        request.AddDWord(address);
    }
    for (const TParamId id : kSwitchParams) {
        request.AddByte(id);
        request.AddBoolean(true);
    }
    const auto response = request.Execute(link, state);
    // Only an accepted response gives true; otherwise the error is shown here, so callers show
    // nothing more.
    if (ResponseAccepted(response.get()))
        return true;
    ShowResponseError(messages, response.get());
    return false;
}

void TQuickStandLogic::Write(uint32_t address) {
    // writing_ brackets the request so that closeEvent can refuse to close while it runs.
    writing_ = true;
    const bool written = WriteStandAddress(link_, state_, address, messages_);
    writing_ = false;
    if (written)
        messages_.ShowInfo(QStringLiteral("Данные записаны."));
}
