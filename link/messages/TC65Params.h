// The controller's parameters the program asks for by name, declared once:
// the clock, the password, the module and userware facts, the port settings
// the quick stand writes, the exact-time source's exchange, the lighting
// cabinet. Every other id is only a row of the descriptor table, found by
// its number.
#pragma once

#include <cstdint>

enum TParamId : uint8_t {
    piDateTime = 0,
    piOwnAddress = 10,
    piPassword = 31,
    piModuleModel = 33,
    piFirmware = 34,
    piUserwareVersion = 35,
    piUserwareBuildTime = 36,
    piSummerTimeAllowed = 68,  // summer-time switching is enabled
    piSummerTimeNow = 69,      // the clock is on summer time now
    piPort1MinAddress = 72,
    piPort1MaxAddress = 73,
    piPort1ActiveClient = 75,
    piPort1NoReceipts = 76,
    piPort2MinAddress = 82,
    piPort2MaxAddress = 83,
    piPort2ActiveClient = 85,
    piPort2NoReceipts = 86,
    piItvTime = 104,          // the source's time at the last exchange
    piItvExchangeTime = 105,  // the controller's time at the last exchange
    piScheduleControl = 123,  // the first of the lighting parameters
    piCabinetType = 125,      // lighting cabinet: its number of contactors; the last lighting parameter
};
