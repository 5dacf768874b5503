// Texts that travel between the family's programs as 32-bit integers. The
// integer is an id in this locked table, never a memory address, so an
// unknown or freed id is refused and nothing is read through it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orb {

class TIntegerAddressTable {
public:
    // The new text's id; 0 (never an id) when no id is free.
    int32_t Add(std::u32string text);
    // Runs change on the text of the id under the table's lock; the id is
    // freed when change returns TAfterChange::Free. False for an unknown id.
    enum class TAfterChange { Keep, Free };
    template <typename F>
    bool Change(int32_t id, F change) {
        std::lock_guard<std::mutex> lock(lock_);
        const auto found = texts_.find(id);
        if (found == texts_.end())
            return false;
        if (change(found->second) == TAfterChange::Free)
            texts_.erase(found);
        return true;
    }

private:
    std::mutex lock_;
    std::unordered_map<int32_t, std::u32string> texts_;
    uint32_t lastId_ = 0;
};

}  // namespace orb
