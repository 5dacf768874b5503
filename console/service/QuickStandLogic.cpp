#include "service/QuickStandLogic.h"

#include "messages/TC65.h"

namespace {

// The parameters written, in order: the address range of each port and the
// controller's own address take the stand address; the active-client and
// no-receipt switches of both ports are turned on.
enum TStandParam : uint8_t {
    spPort2MaxAddress = 0x53,
    spPort2MinAddress = 0x52,
    spPort1MaxAddress = 0x49,
    spPort1MinAddress = 0x48,
    spOwnAddress = 0x0A,
    spPort1ActiveClient = 0x4B,
    spPort1NoReceipts = 0x4C,
    spPort2ActiveClient = 0x55,
    spPort2NoReceipts = 0x56,
};
constexpr TStandParam kAddressParams[] = {spPort2MaxAddress, spPort2MinAddress, spPort1MaxAddress, spPort1MinAddress,
                                          spOwnAddress};
constexpr TStandParam kSwitchParams[] = {spPort1ActiveClient, spPort1NoReceipts, spPort2ActiveClient,
                                         spPort2NoReceipts};

QString Hex4(uint32_t address) { return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

uint32_t NextStandAddress(uint32_t address) {
    do
        ++address;
    while (Hex4(address).contains(QLatin1Char('0')));
    return address;
}

std::vector<TStandButton> StandButtons() {
    std::vector<TStandButton> buttons;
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
    for (const TStandParam id : kAddressParams) {
        request.AddByte(id);
        request.AddDWord(address);
    }
    for (const TStandParam id : kSwitchParams) {
        request.AddByte(id);
        request.AddBoolean(true);
    }
    const auto response = request.Execute(link, state);
    if (ResponseAccepted(response.get()))
        return true;
    ShowResponseError(messages, response.get());
    return false;
}

void TQuickStandLogic::Write(uint32_t address) {
    writing_ = true;
    const bool written = WriteStandAddress(link_, state_, address, messages_);
    writing_ = false;
    if (written)
        messages_.ShowInfo(QStringLiteral("Данные записаны."));
}
