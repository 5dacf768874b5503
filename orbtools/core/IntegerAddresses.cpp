#include "core/IntegerAddresses.h"

namespace orb {

int32_t TIntegerAddressTable::Add(std::u32string text) {
    std::lock_guard<std::mutex> lock(lock_);
    // Ids count up and skip 0 and ids still in use, so a freed id stays
    // unknown until the counter has gone all the way round.
    for (uint64_t tries = 0; tries <= UINT32_MAX; ++tries) {
        const int32_t id = static_cast<int32_t>(++lastId_);
        if (id != 0 && texts_.find(id) == texts_.end()) {
            texts_.emplace(id, std::move(text));
            return id;
        }
    }
    return 0;
}

}  // namespace orb
