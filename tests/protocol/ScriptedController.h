// The controller at the far end of the fake line: it answers every request
// packet with a receipt and the last one with its scripted answer, each after
// a delay on the fake clock. Tests change the script to make faults.
#pragma once

#include "FakeLinkHost.h"

struct TScriptedController {
    TScriptedController(TFakeLinkHost& host, TFakeLinkEnvironment& env) : env(env) {
        host.onTransmit = [this](const TLinkPacket& packet) { OnRequest(packet); };
    }

    TFakeLinkEnvironment& env;
    bool sendsReceipts = true;
    uint32_t receiptDelayMs = 5;
    uint32_t answerDelayMs = 20;
    std::vector<TBytes> answer{{0x00, 0x00, 0x05}};  // data of each answer packet; none: silence
    // When set, replaces the frames built from answer (route and number are the request's).
    std::function<TBytes(uint16_t answerRoute, uint8_t requestNo)> answerBytes;

    void OnRequest(const TLinkPacket& packet) {
        if (sendsReceipts)
            env.Arrive(receiptDelayMs, {0x06});
        if (!packet.Last)
            return;
        const uint16_t route = ReverseAddressDigits(packet.Route);
        if (answerBytes)
            env.Arrive(answerDelayMs, answerBytes(route, packet.RequestNo));
        else if (!answer.empty())
            env.Arrive(answerDelayMs, AnswerStream(route, packet.RequestNo, answer));
    }
};
