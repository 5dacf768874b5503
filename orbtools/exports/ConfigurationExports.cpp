// Exports of the family's registry configuration: parameter texts, the ICR
// switch, the driver and port lists, request numbers and status texts.
#include "OrbTools.h"
#include "core/FamilyConfiguration.h"
#include "core/LibraryState.h"
#include "exports/CConventions.h"

#include <string>
#include <vector>

using namespace orb;

namespace {

// The system's "not enough memory" result.
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);

// Replaces the list's lines; false (the list partly filled) when memory
// runs out.
bool FillList(TOrbStringList* list, const std::vector<std::pair<std::string, intptr_t>>& lines) {
    // The list is cleared first so that it holds only these lines; a failed append leaves the
    // earlier lines in place.
    OrbStringListClear(list);
    for (const auto& [text, object] : lines)
        if (!OrbStringListAppend(list, text.c_str(), object))
            return false;
    return true;
}

}  // namespace

extern "C" {

ORB_API bool ParIdIndexOf(int32_t id, char* text, int32_t size, int32_t* needed) noexcept {
    // A missing parameter and a buffer too small both give false; *needed is set only when a
    // parameter text exists.
    return Guarded(false, [&] {
        const auto value = ParameterText(id);
        return value && TextOut(*value, text, size, needed);
    });
}

ORB_API bool ThereIsICRSupport(void) noexcept {
    // A thrown exception counts as support here, since the failure value given to Guarded is true.
    return Guarded(true, [] { return IcrSupported(); });
}

ORB_API bool FillBLDList(TOrbStringList* list) noexcept {
    return Guarded(false, [&] {
        if (!list)
            return false;
        const auto drivers = DriverList();
        return drivers && FillList(list, *drivers);
    });
}

ORB_API bool CreateAndReadPortList(TOrbStringList** list) noexcept {
    return Guarded(false, [&] {
        if (!list)
            return false;
        // A list the caller passes in is reused and refilled; only a NULL *list gets a new one,
        // which goes back through *list.
        if (!*list)
            *list = OrbStringListMake();
        if (!*list)
            return false;
        std::vector<std::pair<std::string, intptr_t>> lines;
        for (std::string& port : ReadPortList())
            lines.emplace_back(std::move(port), 0);
        return FillList(*list, lines);
    });
}

ORB_API bool WriteAndFreePortList(TOrbStringList** list) noexcept {
    // This check sits outside Guarded so that the list is freed on every other path, including a
    // throw or a line that is not UTF-8.
    if (!list || !*list)
        return false;
    const bool stored = Guarded(false, [&] {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < (*list)->Count; ++i) {
            const auto line = TextIn((*list)->Items[i].Text);
            if (!line)
                return false;
            lines.emplace_back(*line);
        }
        return WritePortList(lines);
    });
    // The list is freed and *list nulled even when storing failed, so the caller must not use the
    // list after this call.
    OrbStringListFree(*list);
    *list = nullptr;
    return stored;
}

ORB_API uint8_t GetBLDMaket(void) noexcept { return State().BLDMaket.Next(); }

ORB_API int32_t ORXStatusToStringList(int32_t /*reserved*/, TOrbStringList* list, bool addValidWhenNone,
                                      uint64_t status, const char* format) noexcept {
    // Lines are appended after whatever the list already holds. An append that fails stops with
    // the system out-of-memory code and leaves the lines added so far.
    return Guarded<int32_t>(kOrbInvalidArgument, [&]() -> int32_t {
        const auto pattern = TextIn(format);
        if (!list || !pattern)
            return kOrbInvalidArgument;
        for (const std::string& line : State().StatusTexts.Lines(status, *pattern, addValidWhenNone))
            if (!OrbStringListAppend(list, line.c_str(), 0))
                return kOutOfMemory;
        return 0;
    });
}

}  // extern "C"
