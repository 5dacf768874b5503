/*
 * Splits a type word into its three low nibbles and turns them into a button list, an icon, a
 * default index and an Escape result. It also maps each result to its Russian caption.
 */
#include "core/MessageBoxType.h"

namespace orb {

std::optional<TBoxLayout> DecodeBoxType(uint32_t type) {
    static const std::vector<int32_t> kButtonSets[] = {
        {kIdOk},         {kIdOk, kIdCancel},    {kIdAbort, kIdRetry, kIdIgnore},       {kIdYes, kIdNo, kIdCancel},
        {kIdYes, kIdNo}, {kIdRetry, kIdCancel}, {kIdCancel, kIdTryAgain, kIdContinue},
    };
    static constexpr TBoxIcon kIcons[] = {TBoxIcon::None, TBoxIcon::Error, TBoxIcon::Question, TBoxIcon::Warning,
                                          TBoxIcon::Information};
    // E.g. 0x123 gives Yes, No, Cancel with the question icon, No as default and Cancel on Escape.
    // 0x304 gives Yes, No with the first as default, since 3 is past the last button, and no
    // Escape.
    const uint32_t set = type & 0xFU;
    const uint32_t icon = (type >> 4) & 0xFU;
    const uint32_t defaultButton = (type >> 8) & 0xFU;
    if (set >= std::size(kButtonSets) || icon >= std::size(kIcons) || defaultButton > 3)
        return std::nullopt;
    TBoxLayout layout;
    layout.buttons = kButtonSets[set];
    layout.icon = kIcons[icon];
    layout.defaultButton = defaultButton < layout.buttons.size() ? defaultButton : 0;
    // Escape answers as Cancel where there is one, and closes a lone OK.
    for (const int32_t button : layout.buttons)
        if (button == kIdCancel)
            layout.escape = kIdCancel;
    if (set == kBoxOk)
        layout.escape = kIdOk;
    return layout;
}

const char* ButtonText(int32_t result) {
    switch (result) {
    case kIdOk: return "ОК";
    case kIdCancel: return "Отмена";
    case kIdAbort: return "Прервать";
    case kIdRetry: return "Повторить";
    case kIdIgnore: return "Пропустить";
    case kIdYes: return "Да";
    case kIdNo: return "Нет";
    case kIdTryAgain: return "Повторить попытку";
    case kIdContinue: return "Продолжить";
    // The empty caption is also what kBoxNotShown and any unknown result get.
    default: return "";
    }
}

}  // namespace orb
