// The text, number and date-text routines of liborbtools on arbitrary bytes
// (UTF-8 or not) with small buffers that carry canaries: every text result
// keeps the convention, a date text read is one that writes back, and an
// integer-address text keeps its length through inserts and extracts.
#include "OrbFuzzSupport.h"

namespace {

// Calls a one-text export into a fresh buffer of the size the input picks.
template <typename F>
void TextExport(TFuzzInput& in, F call) {
    // The buffer size is drawn from the input before the export runs, so the call inside the
    // lambda reads whatever input comes after that size.
    TCanaryBuffer out(in.Small());
    CheckTextResult(call(out.Data(), out.Size()), out);
}

void Numbers(TFuzzInput& in, const std::string& s) {
    (void)StringToInteger(s.c_str(), in.Int());
    (void)IsValidInteger(s.c_str());
    (void)IsValidNumber(s.c_str());
    // The 12345 preset shows whether a refused CharBlockToInt left its output alone.
    int32_t block = 12345;
    if (!CharBlockToInt(s.c_str(), in.Small(), in.Byte(), &block))
        Require(block == 12345);
    (void)IntToBCD(in.Int());
    // The Int for IntToStrWithText is drawn inside the lambda, which runs after TextExport has
    // drawn the buffer size.
    TextExport(in, [&](char* t, int32_t n) { return IntToStrWithText(in.Int(), s.c_str(), "few", "many", t, n); });
}

void Dates(TFuzzInput& in, const std::string& s) {
    using TReader = bool (*)(const char*, double*);
    for (TReader read : {ORXStrToDate, ORXStrToTime, ORXStrToDateTime}) {
        // The value -7 is a sentinel: a reader that refuses the text must not touch it.
        double value = -7;
        if (read(s.c_str(), &value)) {
            char text[32];
            // Any value one of the three readers accepts must format into 32 bytes with a positive
            // result.
            Require(ORXDateTimeToStr(value, text, sizeof text) > 0);  // what is read, writes
        } else {
            Require(value == -7);
        }
    }
    // A text accepted as a date must contain a '.', and one accepted as a time must contain a ':'.
    if (IsValidDate(s.c_str()))
        Require(s.find('.') != std::string::npos);
    if (IsValidTime(s.c_str()))
        Require(s.find(':') != std::string::npos);
    // One double is drawn so that all three formatters below get the same value.
    const double value = in.Double();
    TextExport(in, [&](char* t, int32_t n) { return ORXDateTimeToStr(value, t, n); });
    TextExport(in, [&](char* t, int32_t n) { return ORXDateToStr(value, t, n); });
    TextExport(in, [&](char* t, int32_t n) { return ORXTimeToStr(value, t, n); });
}

void Texts(TFuzzInput& in, const std::string& s, const std::string& sub) {
    // The start and width are drawn once, before any buffer size, so the lambdas below capture
    // fixed values.
    const int32_t start = in.Small();
    const uint8_t width = in.Byte();
    TextExport(in, [&](char* t, int32_t n) { return CopyStr(s.c_str(), t, n); });
    TextExport(in, [&](char* t, int32_t n) { return CopyToEnd(s.c_str(), start, t, n); });
    TextExport(in, [&](char* t, int32_t n) { return RemoveSpaces(s.c_str(), t, n); });
    TextExport(in, [&](char* t, int32_t n) { return TrimEOL(s.c_str(), t, n); });
    TextExport(in, [&](char* t, int32_t n) { return LeadingZeros(s.c_str(), width, t, n); });
    TextExport(in, [&](char* t, int32_t n) { return SlashedPath(s.c_str(), t, n); });
    TextExport(in, [&](char* t, int32_t n) { return ExtractOnlyName(s.c_str(), t, n); });
    TextExport(in, [&](char* t, int32_t n) { return LastKey(s.c_str(), t, n); });
    TextExport(in, [&](char* t, int32_t n) {
        return DOS2Win(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), t, n);
    });
    // Win2DOS is told only dosSize bytes; the kCanary extra bytes hold 0xA5, and the first of them
    // must be unchanged afterwards.
    std::vector<uint8_t> dos(Room(in.Small()) + TCanaryBuffer::kCanary, 0xA5);
    const int32_t dosSize = static_cast<int32_t>(dos.size() - TCanaryBuffer::kCanary);
    const int32_t written = Win2DOS(s.c_str(), dos.data(), dosSize);
    Require(written >= -1 && dos[static_cast<size_t>(dosSize)] == 0xA5);

    // Both searches return -1 when nothing is found, so no result may go below that.
    const int32_t back = BackPos(sub.c_str(), s.c_str());
    const char* const others[] = {sub.c_str(), s.c_str()};
    const int32_t leading = LeadingPos(sub.c_str(), s.c_str(), others, 2);
    Require(back >= -1 && leading >= -1);
    // With an empty needle, BackPos gives at most 0 and StringInString never reports a match.
    if (sub.empty())
        Require(back <= 0 && !StringInString(sub.c_str(), s.c_str()));
    (void)OneOfStringsInString(others, 2, s.c_str());
    TextExport(in, [&](char* t, int32_t n) {
        return SixteenBytesToString(reinterpret_cast<const uint8_t*>(s.data()), 0, static_cast<int32_t>(s.size()), t,
                                    n);
    });
}

// An integer-address text through inserts and extracts, then freed.
void IntegerAddress(TFuzzInput& in, const std::string& s, const std::string& sub) {
    // An id of 0 means the text gave no address, so there is nothing to insert into or free.
    const int32_t id = StringToIntegerAddress(s.c_str());
    if (id == 0)
        return;
    for (int round = 0; round < 4; ++round) {
        // An insert must succeed exactly when CopyStr reports a positive length for sub.
        Require(InsertStringToIntegerAddress(sub.c_str(), id, in.Small()) == (CopyStr(sub.c_str(), nullptr, 0) > 0));
        TCanaryBuffer out(in.Small());
        int32_t needed = 0;
        (void)ExtractStringFromIntegerAddress(id, in.Small(), in.Small(), out.Data(), out.Size(), &needed);
        Require(out.CanaryIntact() && needed >= -1);
    }
    std::vector<char> whole(64 * 1024);
    int32_t needed = 0;
    // A 64 KiB buffer is assumed to hold the whole text; the second call on the same id must fail,
    // because the first frees it.
    Require(IntegerAddressToString(id, whole.data(), static_cast<int32_t>(whole.size()), &needed));
    Require(!IntegerAddressToString(id, whole.data(), static_cast<int32_t>(whole.size()), &needed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    // The needle is at most 7 bytes and the main text at most 255.
    const std::string sub = in.Text(in.Byte() % 8);
    const std::string s = in.Text(in.Byte());
    Numbers(in, s);
    Dates(in, s);
    Texts(in, s, sub);
    IntegerAddress(in, s, sub);
    const std::string rest = in.Rest();
    // The rest of the input is checked as text, with s as the substring to look for.
    Texts(in, rest, s);
    return 0;
}
