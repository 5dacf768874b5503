// Kept apart from the rest of the host so that a program (or test) that
// scripts its own exchanges links without the protocol engine.
#include "LinkHost.h"

#include "protocol/SimpleProtocol.h"

TSimpleProtocolObject& TLinkHost::CreateProtocolObject() {
    protocol_ = std::make_unique<TSimpleProtocolObject>(*this, env_);
    exchangeStep_ = [this](const TStancDescription& station, const TSimpleOrbelineQuery& query,
                           TDataReceiv& answer) { protocol_->Exchange(station, query, answer); };
    return *protocol_;
}
