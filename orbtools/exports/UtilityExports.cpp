// Exports of the string, file, validation, version and date-text utilities.
#include "Cp866.h"
#include "OrbTools.h"
#include "core/Bits.h"
#include "core/FamilyDateTime.h"
#include "core/FileRoutines.h"
#include "core/NumberTexts.h"
#include "core/TextRoutines.h"
#include "core/Utf8Text.h"
#include "exports/CConventions.h"

#include <cstdio>
#include <cstring>

using namespace orb;

namespace {

// The text routine's result as a text export: -1, an empty text, for a
// text argument that is not UTF-8.
template <typename F>
int32_t TextToText(const char* s, char* text, int32_t size, F routine) {
    // TextIn yields the validated UTF-8 view, or nothing for invalid input. The routine's
    // std::string result goes through TextOut, so the return is the needed size including the NUL.
    return Guarded(-1, [&] {
        const auto in = TextIn(s);
        return in ? TextOut(routine(*in), text, size) : TextRefused(text, size);
    });
}

template <typename F>
int32_t CharactersToText(const char* s, char* text, int32_t size, F routine) {
    return Guarded(-1, [&] {
        // CharactersIn decodes to code points, so starts and widths count characters: "Да" is 2
        // characters but 4 bytes. The u32string result is encoded back to UTF-8 before output.
        const auto in = CharactersIn(s);
        return in ? TextOut(EncodeUtf8(routine(*in)), text, size) : TextRefused(text, size);
    });
}

int32_t DateTextOut(std::optional<std::string> (*format)(TDateTime), double value, char* text, int32_t size) {
    return Guarded(-1, [&] {
        // format gives nothing for a date-time it cannot write, and that becomes a refused text.
        const auto formatted = format(value);
        return formatted ? TextOut(*formatted, text, size) : TextRefused(text, size);
    });
}

bool DateTextIn(std::optional<TDateTime> (*parse)(std::string_view), const char* s, double* value) {
    // *value is written only when parsing succeeded and value is non-NULL. A valid text with a
    // NULL value still returns false.
    const auto in = TextIn(s);
    const auto parsed = in ? parse(*in) : std::nullopt;
    if (parsed && value)
        *value = *parsed;
    return parsed && value;
}

// The separator test first: a text without the separator is no date or time.
bool IsValidDateText(const char* s, char separator, std::optional<TDateTime> (*parse)(std::string_view)) {
    const auto in = TextIn(s);
    // A NULL s reads as the empty text, which has no separator, so parse is never reached for it.
    return in && in->find(separator) != std::string_view::npos && parse(*in).has_value();
}

uint64_t StatusWord(const TTaskValueRec& rec) {
    uint64_t status = 0;
    // The eight bytes are read one at a time from the packed record, last byte first, building a
    // little-endian word: bytes 01 02 00 00 00 00 00 00 give 0x0201. This works whatever the host
    // byte order and whatever the alignment of offset 26.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rec) + kTaskValueStatusOffset;
    for (int i = 7; i >= 0; --i)
        status = status << 8 | bytes[i];
    return status;
}

void SetStatusWord(TTaskValueRec& rec, uint64_t status) {
    auto* bytes = reinterpret_cast<uint8_t*>(&rec) + kTaskValueStatusOffset;
    // The low byte is written first, the inverse of StatusWord, so reading and writing back an
    // unchanged word leaves the bytes as they were.
    for (int i = 0; i < 8; ++i, status >>= 8)
        bytes[i] = static_cast<uint8_t>(status);
}

// Each entry pairs a file key with a pointer to a TVersionInfo array member. One table then
// supplies both the names to look up and the destinations to copy into.
struct TVersionField {
    const char* name;
    char (TVersionInfo::*text)[kVersionTextSize];
};

constexpr TVersionField kVersionFields[] = {
    {"CompanyName", &TVersionInfo::CompanyName},           {"LegalTrademarks", &TVersionInfo::LegalTrademarks},
    {"LegalCopyright", &TVersionInfo::LegalCopyright},     {"ProductName", &TVersionInfo::ProductName},
    {"ProductVersion", &TVersionInfo::ProductVersion},     {"FileDescription", &TVersionInfo::FileDescription},
    {"FileVersion", &TVersionInfo::FileVersion},           {"InternalName", &TVersionInfo::InternalName},
    {"OriginalFilename", &TVersionInfo::OriginalFilename}, {"Comments", &TVersionInfo::Comments},
};

void SetVersionDefaults(TVersionInfo& info) {
    // Zeroing makes every field an empty NUL-terminated text before the two version defaults are
    // set. Because this runs before the file is read, a false result still leaves the defaults in
    // place.
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.ProductVersion, "1.0.0.0");
    std::strcpy(info.FileVersion, "1.0.0.0");
}

}  // namespace

extern "C" {

ORB_API int32_t BackPos(const char* sub, const char* text) noexcept {
    return Guarded(-1, [&] {
        const auto needle = CharactersIn(sub);
        const auto haystack = CharactersIn(text);
        // Both texts are decoded, so positions count characters. A text that fails to decode gives
        // -1, which cannot be mistaken for 0, meaning not found.
        return needle && haystack ? orb::BackPos(*needle, *haystack) : -1;
    });
}

ORB_API int32_t LeadingPos(const char* sub, const char* text, const char* const* others, int32_t otherCount) noexcept {
    return Guarded(-1, [&] {
        const auto needle = CharactersIn(sub);
        const auto haystack = CharactersIn(text);
        // The otherCount texts are decoded as one list. If the list cannot be decoded, the result
        // is -1 like a bad sub or text.
        const auto list = CharacterListIn(others, otherCount);
        return needle && haystack && list ? orb::LeadingPos(*needle, *haystack, *list) : -1;
    });
}

ORB_API int32_t BooleanToStr(bool flag, char* text, int32_t size) noexcept {
    // Both literals are UTF-8. The return is the size needed, NUL included: 5 for "Да" and 7 for
    // "Нет".
    return TextOut(flag ? "Да" : "Нет", text, size);
}

ORB_API int32_t CopyToEnd(const char* s, int32_t start, char* text, int32_t size) noexcept {
    return CharactersToText(s, text, size, [start](const std::u32string& in) { return orb::CopyToEnd(in, start); });
}

ORB_API int32_t DOS2Win(const uint8_t* bytes, int32_t count, char* text, int32_t size) noexcept {
    return Guarded(-1, [&] {
        // The export refuses a negative count, a NULL buffer with a non-zero count, and any NUL
        // among the count bytes, since the UTF-8 result is a NUL-terminated text. count 0 with
        // NULL bytes gives the empty text.
        if (count < 0 || (count > 0 && !bytes) || (count > 0 && std::memchr(bytes, 0, static_cast<size_t>(count))))
            return TextRefused(text, size);
        const QByteArray cp866(reinterpret_cast<const char*>(bytes), count);
        return TextOut(DecodeCp866(cp866).toStdString(), text, size);
    });
}

ORB_API int32_t Win2DOS(const char* s, uint8_t* bytes, int32_t size) noexcept {
    return Guarded(-1, [&] {
        const auto in = TextIn(s);
        // This is empty for a text that is not UTF-8 and for a character with no CP866 form. In
        // both cases the result is -1 without writing the caller's buffer.
        const auto cp866 =
            in ? EncodeCp866(QString::fromUtf8(in->data(), static_cast<qsizetype>(in->size()))) : std::nullopt;
        // BytesOut follows the text rule without a terminating NUL.
        return cp866 ? BytesOut(std::string_view(cp866->constData(), static_cast<size_t>(cp866->size())), bytes, size)
                     : -1;
    });
}

ORB_API int32_t ExtractOnlyName(const char* path, char* text, int32_t size) noexcept {
    return TextToText(path, text, size, orb::ExtractOnlyName);
}

ORB_API bool GetAppVersion(TVersionInfo* info) noexcept {
    return Guarded(false, [&] {
        if (!info)
            return false;
        SetVersionDefaults(*info);
        std::vector<std::string> names;
        for (const TVersionField& field : kVersionFields)
            names.emplace_back(field.name);
        // Only the listed names are looked up. Nothing comes back when the version file cannot be
        // read, and the defaults then stay.
        const auto entries = ReadVersionFile(ProgramVersionFilePath(), names);
        if (!entries)
            return false;
        // An entry too long for its field keeps its default: whole or not at all.
        for (const TVersionField& field : kVersionFields) {
            const auto entry = entries->find(field.name);
            // The test is size < 256 so that 255 bytes plus the NUL fit; a 256-byte entry keeps
            // its default. The copy of size + 1 bytes takes the NUL along.
            if (entry != entries->end() && entry->second.size() < kVersionTextSize)
                std::memcpy(info->*field.text, entry->second.c_str(), entry->second.size() + 1);
        }
        return true;
    });
}

ORB_API int64_t GetFileSize(const char* path) noexcept {
    const auto in = TextIn(path);
    // The empty text, including a NULL path, is -1 without looking at the file system. A missing
    // size from RegularFileSize is -1 too.
    return in && !in->empty() ? RegularFileSize(in->data()).value_or(-1) : -1;
}

ORB_API bool GetStatusInfo(const TTaskValueRec* rec, uint8_t bit) noexcept {
    // The bit is tested in the whole 64-bit word, and a NULL record tests false.
    return rec && TestBit(bit, StatusWord(*rec));
}

ORB_API bool SetStatusInfo(TTaskValueRec* rec, uint8_t bit, bool flag) noexcept {
    uint64_t status = rec ? StatusWord(*rec) : 0;
    // The record is written back only when ChangeBit accepts the bit, so a refused bit leaves the
    // record untouched.
    if (!rec || !ChangeBit(bit, &status, flag))
        return false;
    SetStatusWord(*rec, status);
    return true;
}

ORB_API bool IsFileAttr(int32_t attr) noexcept { return IsFileAttribute(attr); }

ORB_API bool IsFolderAttr(int32_t attr) noexcept { return IsFolderAttribute(attr); }

// A date needs '.', and a time (below) needs ':'.
ORB_API bool IsValidDate(const char* s) noexcept { return IsValidDateText(s, '.', ParseDate); }

ORB_API bool IsValidInteger(const char* s) noexcept {
    const auto in = TextIn(s);
    // The integer is parsed only to test it; the value is discarded.
    return in && ParseInteger(*in).has_value();
}

ORB_API bool IsValidNumber(const char* s) noexcept {
    return Guarded(false, [&] {
        const auto in = TextIn(s);
        return in && ParseNumber(*in).has_value();
    });
}

ORB_API bool IsValidTime(const char* s) noexcept { return IsValidDateText(s, ':', ParseTime); }

ORB_API int32_t LastKey(const char* path, char* text, int32_t size) noexcept {
    return TextToText(path, text, size, orb::LastKey);
}

ORB_API int32_t LeadingZeros(const char* s, uint8_t width, char* text, int32_t size) noexcept {
    // width counts characters of the decoded text, not bytes.
    return CharactersToText(s, text, size, [width](const std::u32string& in) { return orb::LeadingZeros(in, width); });
}

ORB_API int32_t ORXDateTimeToStr(double value, char* text, int32_t size) noexcept {
    return DateTextOut(DateTimeText, value, text, size);
}

ORB_API int32_t ORXDateToStr(double value, char* text, int32_t size) noexcept {
    return DateTextOut(DateText, value, text, size);
}

ORB_API bool ORXStrToDate(const char* s, double* value) noexcept { return DateTextIn(ParseDate, s, value); }

ORB_API bool ORXStrToDateTime(const char* s, double* value) noexcept { return DateTextIn(ParseDateTime, s, value); }

ORB_API bool ORXStrToTime(const char* s, double* value) noexcept { return DateTextIn(ParseTime, s, value); }

ORB_API int32_t ORXTimeToStr(double value, char* text, int32_t size) noexcept {
    return DateTextOut(TimeText, value, text, size);
}

ORB_API int32_t RemoveSpaces(const char* s, char* text, int32_t size) noexcept {
    return TextToText(s, text, size, orb::RemoveSpaces);
}

ORB_API int32_t TrimEOL(const char* s, char* text, int32_t size) noexcept { return TextToText(s, text, size, TrimEol); }

ORB_API bool AppInstanceExists(const char* name) noexcept {
    return Guarded(false, [&] {
        const auto in = TextIn(name);
        // InstanceNameTaken gives nothing when the name cannot be held at all. That case is
        // reported on standard error and answered false, the same as a free name. %.*s is used
        // because the view need not end in a NUL.
        const auto taken = in ? InstanceNameTaken(*in) : std::nullopt;
        if (in && !taken)
            std::fprintf(stderr, "liborbtools: AppInstanceExists cannot hold the name \"%.*s\"\n",
                         static_cast<int>(in->size()), in->data());
        return taken.value_or(false);
    });
}

ORB_API int32_t SlashedPath(const char* path, char* text, int32_t size) noexcept {
    // The path goes through the core routine as text; a non-UTF-8 path is refused with -1.
    return TextToText(path, text, size, orb::SlashedPath);
}

}  // extern "C"
