/* The packet, route, bit, string, number and integer-address exports. */
#define _POSIX_C_SOURCE 200809L

#include "OrbCheck.h"

#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* A record filled with a pattern, so that bytes an export must not touch
 * are seen to stay. */
static TPacketRec PatternRecord(int32_t len) {
    /* Every one of the 256 data bytes gets a value of its own, so a stray write or move shows in a
       whole-record compare; Len is set as given, even outside the valid range, for the refusal
       cases. */
    TPacketRec packet;
    for (int i = 0; i < 256; ++i)
        packet.Data[i] = (uint8_t)(0xC3 ^ i);
    packet.Len = len;
    return packet;
}

/* len must lie in 0..256; bytes after the copied ones keep the pattern. */
static TPacketRec RecordOf(const uint8_t* bytes, int32_t len) {
    TPacketRec packet = PatternRecord(len);
    memcpy(packet.Data, bytes, (size_t)len);
    return packet;
}

/* Compares Len and all 256 data bytes at once. */
static bool SameRecord(const TPacketRec* a, const TPacketRec* b) { return memcmp(a, b, sizeof *a) == 0; }

/* The link's request frame with three data bytes, STX to ETX. */
static const uint8_t kLinkFrame[] = {0x02, 0x1A, 0xAA, 0x82, 0x81, 0x80, 0x81, 0x82, 0x83, 0x80, 0xBF, 0xD9, 0x03};

/* The text convention of the exports: the return is the byte count with the NUL; a buffer too
   short gets an empty text but still learns the size; NULL with size 0 asks for the size alone; a
   negative size or NULL with a size is refused with -1. */
void CheckTextConventions(void) {
    TTextBox box;
    const struct {
        int32_t size;
        int32_t returned;
        const char* text; /* what the buffer holds after the call */
    } sizes[] = {
        {7, 7, "абв"}, /* three two-byte letters and the NUL: exactly full */
        {6, 7, ""},    /* one short: an empty text, and the size needed */
        {1, 7, ""},
    };
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        BoxInit(&box, sizes[i].size);
        const int32_t returned = CopyStr("абв", box.bytes, box.size);
        CHECK(returned == sizes[i].returned, "CopyStr into %d bytes returned %d", (int)box.size, (int)returned);
        CHECK(strcmp(box.bytes, sizes[i].text) == 0 && BoxIntact(&box), "CopyStr into %d bytes", (int)box.size);
    }
    CHECK(CopyStr("абв", NULL, 0) == 7, "a NULL buffer of size 0 asks for the size");
    BoxInit(&box, 16);
    CHECK(CopyStr("абв", box.bytes, -1) == -1 && BoxIntact(&box), "a negative size is refused");
    CHECK(CopyStr("абв", NULL, 16) == -1, "a NULL buffer with a size is refused");
    BoxInit(&box, 16);
    /* A NULL source counts as the empty text, so the call returns 1 and writes a NUL. */
    ExpectText("CopyStr(NULL)", CopyStr(NULL, box.bytes, box.size), &box, "");

    static const char* const kNotUtf8[] = {
        "\xC3\x28",         /* a lead byte without its continuation */
        "\xC0\xAF",         /* an overlong "/" */
        "\xED\xA0\x80",     /* a surrogate */
        "\xF4\x90\x80\x80", /* above U+10FFFF */
        "\x80",             /* a lone continuation byte */
        "ab\xE2\x82",       /* cut short */
    };
    /* Each text-taking export refuses each bad text: CopyStr with -1 and an empty text,
       StringInString with false, StringToInteger with the default it was given (77). */
    for (size_t i = 0; i < sizeof kNotUtf8 / sizeof kNotUtf8[0]; ++i) {
        BoxInit(&box, 16);
        ExpectRefused("CopyStr(not UTF-8)", CopyStr(kNotUtf8[i], box.bytes, box.size), &box);
        CHECK(!StringInString("a", kNotUtf8[i]), "StringInString refuses text %zu", i);
        CHECK(StringToInteger(kNotUtf8[i], 77) == 77, "StringToInteger refuses text %zu", i);
    }
}

/* Packing and unpacking, the two frame checks, byte shifting, command framing, file reads and the
   byte-to-number exports. */
void CheckPacketCodec(void) {
    static const struct {
        int32_t len;
        uint8_t data[8];
        int32_t packedLen;
        uint8_t packed[10];
    } kPacks[] = {
        {3, {0x00, 0x80, 0xFF}, 4, {0x80, 0x80, 0xFF, 0xB0}},
        {0, {0}, 0, {0}},
        {1, {0x7F}, 2, {0xFF, 0x80}},
        {8, {1, 2, 3, 4, 5, 6, 7, 0x88}, 10, {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x80, 0x88, 0xC0}},
    };
    for (size_t i = 0; i < sizeof kPacks / sizeof kPacks[0]; ++i) {
        const TPacketRec original = RecordOf(kPacks[i].data, kPacks[i].len);
        TPacketRec expected = RecordOf(kPacks[i].packed, kPacks[i].packedLen);
        /* Bytes past the packed length keep the original's pattern, so PackPacket is seen not to
           touch them. */
        memcpy(expected.Data + kPacks[i].packedLen, original.Data + kPacks[i].packedLen,
               (size_t)(256 - kPacks[i].packedLen));
        TPacketRec packet = original;
        CHECK(PackPacket(&packet) && SameRecord(&packet, &expected), "PackPacket case %zu", i);
        TPacketRec restored = original;
        memcpy(restored.Data + kPacks[i].len, expected.Data + kPacks[i].len, (size_t)(256 - kPacks[i].len));
        /* Unpacking the packed record gives back the original Len and its first Len bytes; bytes
           past Len are not compared. */
        CHECK(UnPackPacket(&packet) && packet.Len == original.Len &&
                  memcmp(packet.Data, original.Data, (size_t)original.Len) == 0,
              "UnPackPacket case %zu", i);
    }
    TPacketRec longest = PatternRecord(223);
    /* 223 is the longest record that packs: its packed form takes 255 bytes, and 224 is refused
       below. */
    CHECK(PackPacket(&longest) && longest.Len == 255, "223 bytes pack into 255");

    static const struct {
        bool pack;
        int32_t len;
    } kRefusals[] = {{true, -1}, {true, 224}, {true, 100000}, {false, -1}, {false, 257}, {false, INT32_MIN}};
    /* Pack refuses Len -1, 224 and 100000; unpack refuses -1, 257 and INT32_MIN, and every refused
       record stays byte for byte. */
    for (size_t i = 0; i < sizeof kRefusals / sizeof kRefusals[0]; ++i) {
        const TPacketRec original = PatternRecord(kRefusals[i].len);
        TPacketRec packet = original;
        const bool done = kRefusals[i].pack ? PackPacket(&packet) : UnPackPacket(&packet);
        CHECK(!done && SameRecord(&packet, &original), "%s refuses Len %d",
              kRefusals[i].pack ? "PackPacket" : "UnPackPacket", (int)kRefusals[i].len);
    }
    CHECK(!PackPacket(NULL) && !UnPackPacket(NULL), "a NULL record is refused");

    const TPacketRec frame = RecordOf(kLinkFrame, (int32_t)sizeof kLinkFrame);
    const uint8_t abc[] = {'a', 'b', 'c'};
    const TPacketRec letters = RecordOf(abc, 3);
    const TPacketRec pattern = PatternRecord(0);
    static const struct {
        const char* what;
        bool crc;
        bool overLetters;
        uint8_t start;
        uint8_t count;
        uint16_t expected;
    } kChecks[] = {
        {"the link's frame check", true, false, 3, 7, 0xD9BF},
        {"no bytes", true, false, 0, 0, 0x8080},
        {"no bytes", false, false, 0, 0, 0x8080},
        {"sum of abc", false, true, 0, 3, 0x81A6},
        {"a range past byte 255", true, false, 251, 5, 0},
        {"a range past byte 255", false, false, 200, 100, 0},
        {"a count past byte 255", true, false, 1, 255, 0},
    };
    /* An empty range gives 0x8080 from both checks; a range that reaches past the first 255 bytes
       gives 0, as start 251 with count 5 does while start 250 with count 5 is checked. */
    for (size_t i = 0; i < sizeof kChecks / sizeof kChecks[0]; ++i) {
        const TPacketRec* source = kChecks[i].overLetters ? &letters : &frame;
        const uint16_t got = kChecks[i].crc ? Calc16Crc(source, kChecks[i].start, kChecks[i].count)
                                            : CalcSum2Crc(source, kChecks[i].start, kChecks[i].count);
        CHECK(got == kChecks[i].expected, "%s: 0x%04X, expected 0x%04X", kChecks[i].what, got, kChecks[i].expected);
    }
    /* The frame carries the check over its bytes 3..9 in bytes 10 and 11, low byte first. */
    CHECK(Calc16Crc(&frame, 3, 7) == (frame.Data[10] | frame.Data[11] << 8), "the frame carries its own check");
    CHECK((Calc16Crc(&pattern, 250, 5) & 0x8080) == 0x8080 && (CalcSum2Crc(&pattern, 250, 5) & 0x8080) == 0x8080,
          "a range ending at byte 255 is checked");
    CHECK(Calc16Crc(NULL, 0, 1) == 0 && CalcSum2Crc(NULL, 0, 1) == 0, "a NULL record has no check");

    const uint8_t five[] = {1, 2, 3, 4, 5};
    const uint8_t shifted[] = {1, 2, 3, 4, 5, 3, 4, 5};
    TPacketRec packet = RecordOf(five, 5);
    /* Position 2 with count 3 on {1,2,3,4,5}: the bytes from index 2 move up by 3 and Len grows
       from 5 to 8, while the gap keeps its old 3,4,5, giving {1,2,3,4,5,3,4,5}. */
    CHECK(ShiftBytesToRightInPacket(&packet, 2, 3) && packet.Len == 8 && memcmp(packet.Data, shifted, 8) == 0,
          "a gap of 3 after byte 2 (the gap keeps its old bytes)");
    /* Indices 8..254 hold the pattern once at 5..251, moved up by 3; index 255 is never written. */
    CHECK(memcmp(packet.Data + 8, RecordOf(five, 5).Data + 5, 247) == 0,
          "ShiftBytesToRightInPacket moves bytes up as far as byte 255 and never touches byte 256");
    static const struct {
        int32_t len;
        uint8_t position;
        uint8_t count;
        bool done;
        int32_t newLen;
    } kShifts[] = {
        {250, 10, 5, true, 255}, {250, 10, 6, false, 250}, {256, 0, 0, true, 256},  {256, 0, 1, false, 256},
        {-1, 0, 1, false, -1},   {0, 255, 255, true, 255}, {10, 200, 60, true, 70},
    };
    /* Len grows by count and must stay within 255 (250+5 passes, 250+6 is refused), except that a
       count of 0 passes even at Len 256; the position does not limit the shift: Len 10 at position
       200 with count 60 becomes 70. */
    for (size_t i = 0; i < sizeof kShifts / sizeof kShifts[0]; ++i) {
        TPacketRec record = PatternRecord(kShifts[i].len);
        const uint8_t last = record.Data[255];
        const TPacketRec before = record;
        const bool done = ShiftBytesToRightInPacket(&record, kShifts[i].position, kShifts[i].count);
        CHECK(done == kShifts[i].done && record.Len == kShifts[i].newLen && record.Data[255] == last,
              "ShiftBytesToRightInPacket case %zu", i);
        if (!kShifts[i].done)
            CHECK(SameRecord(&record, &before), "a refused shift leaves the record (case %zu)", i);
    }

    TPacketRec command = PatternRecord(0);
    const uint8_t ab[] = {0x02, 0x01, 0x02, 0x41, 0x42, 0x03};
    TPacketRec zeroes;
    memset(&zeroes, 0, sizeof zeroes);
    /* The frame is 0x02, the command high byte then low byte, the text, and 0x03, so Len is 4 plus
       the text's length; everything after it is cleared to zero. */
    CHECK(SetCommandInPacket(&command, 0x0102, "AB") && command.Len == 6 && memcmp(command.Data, ab, 6) == 0 &&
              memcmp(command.Data + 6, zeroes.Data + 6, 250) == 0,
          "SetCommandInPacket(0x0102, AB) clears the rest");
    char longestText[254];
    memset(longestText, 'x', 252);
    longestText[252] = '\0';
    /* 4 + 252 = 256, the whole record, with the closing 0x03 in the last byte; 253 bytes do not
       fit and are refused. */
    CHECK(SetCommandInPacket(&command, 0x0A0B, longestText) && command.Len == 256 && command.Data[255] == 0x03,
          "a text of 252 bytes ends at byte 256");
    longestText[252] = 'x';
    longestText[253] = '\0';
    const TPacketRec kept = command;
    CHECK(!SetCommandInPacket(&command, 1, longestText) && SameRecord(&command, &kept),
          "a text of 253 bytes is refused");
    CHECK(!SetCommandInPacket(&command, 1, "\xFF") && SameRecord(&command, &kept), "a text not UTF-8 is refused");
    /* A NULL text makes a frame of four bytes with nothing between the command and 0x03. */
    CHECK(SetCommandInPacket(&command, 0x0102, NULL) && command.Len == 4 && command.Data[3] == 0x03, "no text");

    FILE* file = tmpfile();
    uint8_t bytes[300];
    for (int i = 0; i < 300; ++i)
        bytes[i] = (uint8_t)(i * 7);
    CHECK(file != NULL && fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes && fflush(file) == 0,
          "300 bytes in a temporary file");
    /* The stdio buffer was flushed above, so a read on the descriptor sees all 300 bytes once it
       is back at the start. */
    lseek(fileno(file), 0, SEEK_SET);
    packet = PatternRecord(0);
    /* At most 255 bytes per call: 300 bytes come as 255, then 45, then a successful read of 0 at
       the end of the file. */
    CHECK(ReadFromFileToPacket(fileno(file), &packet) && packet.Len == 255 && memcmp(packet.Data, bytes, 255) == 0,
          "ReadFromFileToPacket reads 255 bytes");
    CHECK(ReadFromFileToPacket(fileno(file), &packet) && packet.Len == 45 && memcmp(packet.Data, bytes + 255, 45) == 0,
          "then the rest");
    CHECK(ReadFromFileToPacket(fileno(file), &packet) && packet.Len == 0, "then nothing");
    /* A duplicate that is closed at once gives a descriptor number that no longer names an open
       file. */
    const int closed = dup(fileno(file));
    close(closed);
    fclose(file);
    const TPacketRec unread = packet;
    CHECK(!ReadFromFileToPacket(closed, &packet) && !ReadFromFileToPacket(-1, &packet) && SameRecord(&packet, &unread),
          "a bad descriptor is refused");

    static const struct {
        uint8_t bytes[5];
        int32_t offset;
        double three;
    } kFloats[] = {
        {{0x00, 0x80, 0x41}, 0, 1.0},
        {{0x00, 0x80, 0xC2}, 0, -2.0},
        {{0x00, 0x00, 0x40}, 0, 0.0},
        {{0x99, 0x00, 0x40, 0x40}, 1, 0.25},
        {{0x00, 0x00, 0xC0, 0x7F}, 1, 0.75 * 9223372036854775808.0},
    };
    for (size_t i = 0; i < sizeof kFloats / sizeof kFloats[0]; ++i) {
        /* The offset counts bytes from the start of the array, so the cases with offset 1 leave
           their first byte out. */
        const double got = ThreeBytesToFloat(kFloats[i].bytes, kFloats[i].offset);
        CHECK(got == kFloats[i].three, "ThreeBytesToFloat case %zu: %g", i, got);
    }
    const uint8_t thousand[] = {0x00, 0xE8, 0x03, 0x00, 0x00};
    const uint8_t most[] = {0xFF, 0xFF, 0xFF, 0xFF};
    /* The four bytes after the offset are read low byte first and divided by 1000: E8 03 00 00 is
       1000, giving 1.0, and FF FF FF FF is 4294967295, giving 4294967.295. */
    CHECK(FourBytesToUnsignedFloat(thousand, 1) == 1.0 && FourBytesToUnsignedFloat(most, 0) == 4294967.295,
          "FourBytesToUnsignedFloat");
    CHECK(isnan(ThreeBytesToFloat(NULL, 0)) && isnan(ThreeBytesToFloat(thousand, -1)) &&
              isnan(FourBytesToUnsignedFloat(NULL, 0)) && isnan(FourBytesToUnsignedFloat(thousand, -1)),
          "NULL and negative offsets give NaN");
}

/* Bit and string exports, library unloading, fixed-width text fields, buffer exchange and number
   blocks in text. */
void CheckBitsAndStrings(void) {
    static const struct {
        uint8_t n;
        uint8_t value;
        bool isSet;
        uint8_t cleared;
        uint8_t set;
        bool done;
    } kBits[] = {
        {0, 0x01, true, 0x00, 0x01, true},   {7, 0x01, false, 0x01, 0x81, true},    {3, 0xFF, true, 0xF7, 0xFF, true},
        {8, 0xFF, false, 0xFF, 0xFF, false}, {255, 0x00, false, 0x00, 0x00, false},
    };
    /* Bits count from 0 at the lowest; a bit number of 8 or more reads as clear, and Clear and Set
       refuse it and leave the byte unchanged. */
    for (size_t i = 0; i < sizeof kBits / sizeof kBits[0]; ++i) {
        uint8_t cleared = kBits[i].value;
        uint8_t set = kBits[i].value;
        CHECK(IsBit(kBits[i].n, kBits[i].value) == kBits[i].isSet, "IsBit case %zu", i);
        CHECK(ClearBit(kBits[i].n, &cleared) == kBits[i].done && cleared == kBits[i].cleared, "ClearBit case %zu", i);
        CHECK(SetBit(kBits[i].n, &set) == kBits[i].done && set == kBits[i].set, "SetBit case %zu", i);
    }
    static const struct {
        uint8_t n;
        int64_t value;
        bool isSet;
        int64_t cleared;
        int64_t set;
    } kBits64[] = {
        {0, 1, true, 0, 1},
        {63, 0, false, 0, INT64_MIN},
        {63, -1, true, INT64_MAX, -1},
        {64, -1, false, -1, -1},
    };
    /* Bit 63 is the sign bit: setting it in 0 gives INT64_MIN, clearing it in -1 gives INT64_MAX;
       bit 64 is refused. */
    for (size_t i = 0; i < sizeof kBits64 / sizeof kBits64[0]; ++i) {
        int64_t cleared = kBits64[i].value;
        int64_t set = kBits64[i].value;
        const bool inRange = kBits64[i].n < 64;
        CHECK(IsBitInt64(kBits64[i].n, kBits64[i].value) == kBits64[i].isSet, "IsBitInt64 case %zu", i);
        CHECK(ClearBitInt64(kBits64[i].n, &cleared) == inRange && cleared == kBits64[i].cleared, "ClearBitInt64 %zu",
              i);
        CHECK(SetBitInt64(kBits64[i].n, &set) == inRange && set == kBits64[i].set, "SetBitInt64 case %zu", i);
    }
    CHECK(!ClearBit(0, NULL) && !SetBit(0, NULL) && !ClearBitInt64(0, NULL) && !SetBitInt64(0, NULL),
          "a NULL value is refused");

    void* library = dlopen("libm.so.6", RTLD_NOW);
    /* The handle is closed and the variable set to NULL; a NULL handle or a NULL pointer then
       gives false. */
    CHECK(library && FreeAndNilLibrary(&library) && library == NULL, "FreeAndNilLibrary unloads and clears");
    CHECK(!FreeAndNilLibrary(&library) && !FreeAndNilLibrary(NULL), "nothing to unload");

    static const struct {
        const char* sub;
        const char* text;
        bool found;
    } kFinds[] = {
        {"b", "abc", true},   {"x", "abc", false},   {"", "abc", false},
        {NULL, "abc", false}, {"вг", "ёабвг", true}, {"abcd", "abc", false},
    };
    /* An empty or NULL needle is never found, nor one longer than the text. */
    for (size_t i = 0; i < sizeof kFinds / sizeof kFinds[0]; ++i)
        CHECK(StringInString(kFinds[i].sub, kFinds[i].text) == kFinds[i].found, "StringInString case %zu", i);
    const char* const someFound[] = {"x", "", "c"};
    const char* const noneFound[] = {"x", NULL, ""};
    const char* const badText[] = {"c", "\xFF"};
    /* True when any of the count needles is in the text; empty and NULL needles never match, and a
       needle that is not UTF-8 makes the whole call false even though "c" before it matches. */
    CHECK(OneOfStringsInString(someFound, 3, "abc") && !OneOfStringsInString(noneFound, 3, "abc") &&
              !OneOfStringsInString(NULL, 0, "abc") && !OneOfStringsInString(badText, 2, "abc") &&
              !OneOfStringsInString(NULL, 1, "abc"),
          "OneOfStringsInString");

    TTextBox box;
    const uint8_t field[] = {'N', 'a', 'm', 'e', 0xD0, 0x96, 0, 0, 'x', 0xFF};
    static const struct {
        int32_t offset;
        int32_t count;
        const char* text; /* NULL: refused */
    } kFields[] = {
        {0, 8, "NameЖ"}, {1, 2, "am"}, {0, 0, ""}, {8, 1, "x"}, {8, 2, NULL}, {0, 5, NULL}, {-1, 2, NULL},
    };
    /* The field's bytes are "Name", a two-byte letter, two NULs, 'x' and 0xFF. NULs end the text,
       so 8 bytes give "NameЖ"; 5 bytes cut the letter in half and 'x' with 0xFF is not UTF-8, so
       both are refused, as is a negative offset. */
    for (size_t i = 0; i < sizeof kFields / sizeof kFields[0]; ++i) {
        BoxInit(&box, 32);
        const int32_t got = SixteenBytesToString(field, kFields[i].offset, kFields[i].count, box.bytes, box.size);
        if (kFields[i].text)
            ExpectText("SixteenBytesToString", got, &box, kFields[i].text);
        else
            ExpectRefused("SixteenBytesToString", got, &box);
    }

    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t b[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t a0[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t b0[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    CHECK(Wrap(a, b, 0) && memcmp(a, a0, 8) == 0 && memcmp(b, b0, 8) == 0, "Wrap of 0 bytes changes nothing");
    /* Wrap exchanges count bytes between the two buffers in place. */
    CHECK(Wrap(a, b, 8) && memcmp(a, b0, 8) == 0 && memcmp(b, a0, 8) == 0, "Wrap of 8 bytes exchanges them");
    CHECK(!Wrap(NULL, b, 1) && Wrap(NULL, NULL, -5), "Wrap with a NULL buffer");

    static const struct {
        const char* text;
        int32_t index;
        uint8_t width;
        bool found;
        int32_t value;
    } kBlocks[] = {
        {"001002003", 2, 3, true, 2},
        {" 12 34", 2, 3, true, 34},
        {"1234567", 3, 3, true, 7},
        {"12a", 1, 3, false, 0},
        {"123", 0, 3, false, 0},
        {"123", 1, 0, false, 0},
        {"123", 2, 3, false, 0},
        {"жж-5", 2, 2, true, -5},
        {"2147483648", 1, 10, false, 0},
        {"\xFF"
         "12",
         1, 3, false, 0},
    };
    /* The text is cut into blocks of width characters, numbered from 1: block 2 of "001002003" is
       "002", giving 2. Width counts characters, not bytes ("жж-5" block 2 is "-5"); blanks around
       digits are allowed, a short last block counts ("1234567" block 3 is "7"), and on a refusal
       value stays -99. */
    for (size_t i = 0; i < sizeof kBlocks / sizeof kBlocks[0]; ++i) {
        int32_t value = -99;
        const bool found = CharBlockToInt(kBlocks[i].text, kBlocks[i].index, kBlocks[i].width, &value);
        CHECK(found == kBlocks[i].found && value == (found ? kBlocks[i].value : -99), "CharBlockToInt case %zu", i);
    }
    CHECK(!CharBlockToInt("1", 1, 1, NULL), "CharBlockToInt needs somewhere to put the value");
}

/* Route digit exports, the subscriber fields of a frame, and the text and byte forms of a record. */
void CheckRoutesAndPacketTexts(void) {
    static const struct {
        uint16_t route;
        bool digitsHigh;
        uint16_t padded;
    } kPads[] = {
        {5, true, 0x5AAA}, {5, false, 0xAAA5},     {0x12, true, 0x12AA},    {0x12, false, 0xAA12},
        {0, true, 0xAAAA}, {0x1A2B, true, 0x1A2B}, {0x1A2B, false, 0x1A2B},
    };
    /* The digits are placed high or low in the 16 bits and the unused nibbles filled with A: 5
       gives 0x5AAA or 0xAAA5; 0 counts as no digits, and four digits are left as they are. */
    for (size_t i = 0; i < sizeof kPads / sizeof kPads[0]; ++i)
        CHECK(PadRoute(kPads[i].route, kPads[i].digitsHigh) == kPads[i].padded, "PadRoute case %zu", i);
    static const struct {
        uint16_t route;
        uint16_t digit;
        bool below;
        uint16_t result;
    } kAdds[] = {
        {0x1, 0x2, false, 0x21}, {0x12, 0x3, false, 0x312},    {0x12, 0x3, true, 0x123},
        {0, 0x5, false, 0x5},    {0x1234, 0x5, false, 0x5234}, {0x1234, 0x5, true, 0x2345},
    };
    /* below false puts the digit above those there (0x12 gives 0x312), below true under them
       (0x123); on four digits the first replaces the top one (0x5234) and the second shifts it out
       (0x2345). */
    for (size_t i = 0; i < sizeof kAdds / sizeof kAdds[0]; ++i)
        CHECK(AddToRoute(kAdds[i].route, kAdds[i].digit, kAdds[i].below) == kAdds[i].result, "AddToRoute case %zu", i);
    /* MirrRoute reverses the order of the four nibbles; HalfByteMirr swaps the two of one byte. */
    CHECK(MirrRoute(0x1A2B) == 0xB2A1 && MirrRoute(0x1AAA) == 0xAAA1 && HalfByteMirr(0x1A) == 0xA1, "mirrors");
    uint32_t route = 0x12AA;
    static const struct {
        uint16_t digit;
        uint32_t left;
    } kTakes[] = {{1, 0x02AA}, {2, 0x00AA}, {0xA, 0x000A}, {0xA, 0}, {0, 0}};
    /* From 0x12AA each call returns the highest nonzero nibble and clears it in place: 1, then 2,
       then A twice, leaving 0, after which 0 comes back. */
    for (size_t i = 0; i < sizeof kTakes / sizeof kTakes[0]; ++i)
        CHECK(Extract1stDigitInRoute(&route) == kTakes[i].digit && route == kTakes[i].left,
              "Extract1stDigitInRoute step %zu", i);
    CHECK(Extract1stDigitInRoute(NULL) == 0, "no route");

    const TPacketRec frame = RecordOf(kLinkFrame, (int32_t)sizeof kLinkFrame);
    const TPacketRec shortFrame = RecordOf(kLinkFrame, 4);
    /* The two readings of one frame are nibble mirrors of each other, as MirrRoute(0x1AAA) ==
       0xAAA1 above. */
    CHECK(GetAbonentFromTxPacket(&frame) == 0xAAA1 && GetAbonentFromRxPacket(&frame) == 0x1AAA,
          "the subscriber of the link's frame");
    CHECK(GetAbonentFromTxPacket(&shortFrame) == 0 && GetAbonentFromRxPacket(&shortFrame) == 0 &&
              GetAbonentFromTxPacket(NULL) == 0,
          "a frame of 4 bytes has none");

    TTextBox box;
    const uint8_t pair[] = {0x02, 0x1A};
    TPacketRec packet = RecordOf(pair, 2);
    BoxInit(&box, 16);
    /* Each byte becomes two hex digits and an underscore: two bytes need 6 characters plus the
       NUL, 7. */
    ExpectText("PacketToString", PacketToString(&packet, box.bytes, box.size), &box, "02_1A_");
    packet.Len = 0;
    BoxInit(&box, 16);
    ExpectText("PacketToString(Len 0)", PacketToString(&packet, box.bytes, box.size), &box, "");
    packet.Len = 256;
    BoxInit(&box, 768);
    /* 256 bytes need 256 × 3 + 1 = 769; a buffer of 768 is one short, so it gets an empty text and
       the size needed. */
    CHECK(PacketToString(&packet, box.bytes, 768) == 769 && box.bytes[0] == '\0' && BoxIntact(&box),
          "256 bytes need 769");
    const int32_t refusedLens[] = {-1, 257, INT32_MAX};
    for (size_t i = 0; i < sizeof refusedLens / sizeof refusedLens[0]; ++i) {
        packet.Len = refusedLens[i];
        BoxInit(&box, 16);
        ExpectRefused("PacketToString(Len outside)", PacketToString(&packet, box.bytes, box.size), &box);
    }

    static const struct {
        const char* text;
        int32_t len;
        uint8_t data[3];
    } kHex[] = {
        {"02_1A_", 2, {0x02, 0x1A}},  {"ABC", 2, {0xAB, 0x0C}}, {"", 0, {0}},
        {"zz 0x1f", 2, {0x01, 0x0F}}, {"ж7", 1, {0x07}},
    };
    /* Non-hex characters are skipped and digits taken in pairs, a last lone digit making a byte of
       its own: "ABC" gives AB 0C, and "zz 0x1f" gives 01 0F because the 0 of 0x counts. Bytes past
       the new Len keep the pattern. */
    for (size_t i = 0; i < sizeof kHex / sizeof kHex[0]; ++i) {
        TPacketRec read = PatternRecord(99);
        TPacketRec expected = PatternRecord(kHex[i].len);
        memcpy(expected.Data, kHex[i].data, (size_t)kHex[i].len);
        CHECK(StringToPacket(kHex[i].text, &read) && SameRecord(&read, &expected), "StringToPacket case %zu", i);
    }
    char digits[514];
    memset(digits, 'f', 512);
    digits[512] = '\0';
    packet = PatternRecord(0);
    CHECK(StringToPacket(digits, &packet) && packet.Len == 256 && packet.Data[255] == 0xFF,
          "512 digits fill 256 bytes");
    digits[512] = '1';
    digits[513] = '\0';
    const TPacketRec before = PatternRecord(3);
    packet = before;
    /* 513 digits would need a 257th byte, so the call is refused and the record kept. */
    CHECK(!StringToPacket(digits, &packet) && SameRecord(&packet, &before), "513 digits are refused");
    CHECK(!StringToPacket("\xC0\x80", &packet) && SameRecord(&packet, &before) && !StringToPacket("1", NULL),
          "refused texts and records");

    uint8_t copy[260 + kCanarySize];
    memset(copy, 0x5A, sizeof copy);
    packet = PatternRecord(17);
    /* The return is the 260 bytes a whole record needs, Len included; with 259 nothing is written. */
    CHECK(PacketToOleString(&packet, copy, 259) == 260 && copy[0] == 0x5A, "259 bytes are too few for a record");
    CHECK(PacketToOleString(&packet, copy, 260) == 260 && memcmp(copy, &packet, 260) == 0 && copy[260] == 0x5A,
          "PacketToOleString copies the 260 bytes, Len included");
    TPacketRec back = PatternRecord(0);
    CHECK(OleStringToPacket(copy, 260, &back, (int32_t)sizeof back) && SameRecord(&back, &packet), "and back");
    const TPacketRec untouched = back;
    /* 261 bytes do not fit a 260-byte destination, so nothing is copied. */
    CHECK(!OleStringToPacket(copy, 261, &back, (int32_t)sizeof back) && SameRecord(&back, &untouched),
          "a longer string than the destination is refused");
    /* NULL with length 0 is accepted as an empty copy; a negative length, NULL with a length, or a
       NULL record is refused. */
    CHECK(OleStringToPacket(NULL, 0, &back, 0) && !OleStringToPacket(copy, -1, &back, 260) &&
              !OleStringToPacket(NULL, 5, &back, 260) && PacketToOleString(NULL, copy, 260) == -1,
          "OleStringToPacket and PacketToOleString refusals");

    uint8_t queue[8 + kCanarySize];
    memset(queue, 0x5A, sizeof queue);
    int32_t length = 0;
    const uint8_t first[] = {1, 2, 3, 4, 5};
    uint8_t taken[4] = {0};
    /* Bytes are appended behind those queued while the total stays within the capacity of 8: 5
       fit, 4 more would make 9 and are refused, 3 more fill it; queue[8] stays canary. */
    CHECK(DataToLIFOString(first, 5, queue, &length, 8) && length == 5, "five bytes queued");
    CHECK(!DataToLIFOString(first, 4, queue, &length, 8) && length == 5 && queue[8] == 0x5A,
          "bytes that do not fit are refused");
    CHECK(DataToLIFOString(first, 3, queue, &length, 8) && length == 8 && queue[8] == 0x5A, "three more fill it");
    /* Bytes come out from the front and the rest move down: {1,2,3,4,5,1,2,3} gives 1 and 2 and
       leaves {3,4,5,1,2,3}, 6 bytes. */
    CHECK(DataFromLIFOString(taken, 2, queue, &length) && length == 6 && taken[0] == 1 && taken[1] == 2 &&
              queue[0] == 3 && queue[5] == 3,
          "the first two bytes come out");
    CHECK(!DataFromLIFOString(taken, 7, queue, &length) && length == 6, "more than queued is refused");
    CHECK(!DataToLIFOString(first, 1, queue, NULL, 8) && !DataFromLIFOString(taken, 1, NULL, &length) &&
              !DataToLIFOString(first, -1, queue, &length, 8),
          "byte queue refusals");
}

void CheckNumbersAndAddresses(void) {
    static const struct {
        const char* text;
        int32_t value;
    } kIntegers[] = {
        {" 42 ", 42}, {"-7", -7},         {"+7", 7},
        {"\t5\n", 5}, {"12a", -1},        {"", -1},
        {NULL, -1},   {"2147483648", -1}, {"-2147483648", INT32_MIN},
        {"1 2", -1},  {"0x10", -1},
    };
    /* Blanks around the number and a sign are allowed; any other character, an inner blank, a 0x
       prefix or a value outside int32 gives the default, here -1, while INT32_MIN itself is read. */
    for (size_t i = 0; i < sizeof kIntegers / sizeof kIntegers[0]; ++i)
        CHECK(StringToInteger(kIntegers[i].text, -1) == kIntegers[i].value, "StringToInteger case %zu", i);

    static const struct {
        int32_t n;
        const char* text;
    } kNouns[] = {
        {1, "1 год"},     {3, "3 года"}, {12, "12 лет"},  {21, "21 год"}, {11, "11 лет"},
        {111, "111 лет"}, {0, "0 лет"},  {22, "22 года"}, {-1, "-1 лет"}, {1001, "1001 год"},
    };
    TTextBox box;
    /* The three words go by the number's ending: 1, 21 and 1001 take the first; 3 and 22 the
       second; 0, 11, 12, 111 and -1 the third. */
    for (size_t i = 0; i < sizeof kNouns / sizeof kNouns[0]; ++i) {
        BoxInit(&box, 32);
        ExpectText("IntToStrWithText", IntToStrWithText(kNouns[i].n, "год", "года", "лет", box.bytes, box.size), &box,
                   kNouns[i].text);
    }
    BoxInit(&box, 32);
    ExpectRefused("IntToStrWithText(not UTF-8)", IntToStrWithText(2, "a", "\xFF", "c", box.bytes, box.size), &box);

    static const struct {
        int32_t n;
        int32_t bcd;
    } kBcd[] = {{25, 0x25}, {0, 0}, {99999999, (int32_t)0x99999999u}, {100000000, -1}, {-1, -1}, {INT32_MIN, -1}};
    /* Each decimal digit becomes one nibble, 25 giving 0x25; eight digits are the most, so
       99999999 gives a negative int32, while 100000000 and any negative number give -1. */
    for (size_t i = 0; i < sizeof kBcd / sizeof kBcd[0]; ++i)
        CHECK(IntToBCD(kBcd[i].n) == kBcd[i].bcd, "IntToBCD case %zu", i);

    BoxInit(&box, 32);
    /* The index picks one of the addresses the name resolves to; a literal address has one, so
       index 1 is refused. */
    ExpectText("IP_AddressByHost", IP_AddressByHost(0, "127.0.0.1", box.bytes, box.size), &box, "127.0.0.1");
    BoxInit(&box, 32);
    ExpectRefused("IP_AddressByHost(index past)", IP_AddressByHost(1, "127.0.0.1", box.bytes, box.size), &box);
    BoxInit(&box, 32);
    ExpectRefused("IP_AddressByHost(no name)", IP_AddressByHost(0, "", box.bytes, box.size), &box);
    const uint8_t address[] = {9, 192, 168, 1, 10};
    BoxInit(&box, 32);
    /* count bytes from the offset, joined by dots: offset 1 skips the leading 9. Count 0 gives an
       empty text even with NULL bytes. */
    ExpectText("IP_Ord", IP_Ord(address, 1, 4, box.bytes, box.size), &box, "192.168.1.10");
    BoxInit(&box, 32);
    ExpectText("IP_Ord(count 0)", IP_Ord(NULL, 0, 0, box.bytes, box.size), &box, "");
    BoxInit(&box, 32);
    ExpectRefused("IP_Ord(NULL)", IP_Ord(NULL, 0, 2, box.bytes, box.size), &box);

    /* An integer-address text through extracts and inserts. */
    const int32_t id = StringToIntegerAddress("Привет, мир");
    int32_t needed = 0;
    CHECK(id != 0, "StringToIntegerAddress gives an id");
    BoxInit(&box, 32);
    /* Extracting removes the characters from the stored text: "Привет" needs 12 bytes plus the
       NUL, 13, and ", мир" remains. */
    CHECK(ExtractStringFromIntegerAddress(id, 1, 6, box.bytes, box.size, &needed) && strcmp(box.bytes, "Привет") == 0 &&
              needed == 13 && BoxIntact(&box),
          "six characters taken from the start");
    /* The text becomes "Здравствуй, мир", and the next insert, past the end, makes it "Здравствуй,
       мир!". */
    CHECK(InsertStringToIntegerAddress("Здравствуй", id, 1), "inserted at the start");
    CHECK(InsertStringToIntegerAddress("!", id, 1000), "a position past the end appends");
    BoxInit(&box, 4);
    /* Characters 11 on are ", мир!", 9 bytes plus the NUL, so 10; a 4-byte box takes nothing and
       the text is left whole. */
    CHECK(!ExtractStringFromIntegerAddress(id, 11, 100, box.bytes, box.size, &needed) && needed == 10 &&
              box.bytes[0] == '\0' && BoxIntact(&box),
          "a result that does not fit takes nothing");
    BoxInit(&box, 32);
    /* Only 6 of the 100 characters asked for exist, so the call returns false although it takes
       them, leaving "Здравствуй". */
    CHECK(
        !ExtractStringFromIntegerAddress(id, 11, 100, box.bytes, box.size, &needed) && strcmp(box.bytes, ", мир!") == 0,
        "fewer characters than asked are taken, and the export says so");
    CHECK(!ExtractStringFromIntegerAddress(id, 0, 1, box.bytes, box.size, NULL), "position 0 is refused");
    BoxInit(&box, 4);
    /* "Здравствуй" needs ten two-byte letters plus the NUL, 21; with a box too small the id keeps
       its text. */
    CHECK(!IntegerAddressToString(id, box.bytes, box.size, &needed) && needed == 21, "too small: the text stays");
    BoxInit(&box, 32);
    CHECK(IntegerAddressToString(id, box.bytes, box.size, &needed) && strcmp(box.bytes, "Здравствуй") == 0,
          "the whole text, and the id is freed");
    BoxInit(&box, 32);
    /* After the whole text is read the id is freed, so the same call now reports -1 and an empty
       text. */
    CHECK(!IntegerAddressToString(id, box.bytes, box.size, &needed) && needed == -1 && box.bytes[0] == '\0',
          "a freed id is unknown");
    CHECK(!InsertStringToIntegerAddress("x", id, 1) && !ExtractStringFromIntegerAddress(id, 1, 1, NULL, 0, NULL) &&
              !InsertStringToIntegerAddress("x", 0, 1) && !InsertStringToIntegerAddress("x", -12345, 1),
          "unknown ids are refused");
    /* A text that is not UTF-8 gets id 0, the value StringToIntegerAddress gives for no id. */
    CHECK(StringToIntegerAddress("\xFF") == 0, "a text not UTF-8 gets no id");
    CHECK(GetAllTotalValuesCount() == 0 && GetScriptReadyValuesCount(1) == 0 && GetJWLTotalValuesCount(1, 2) == 0,
          "no values counted in a C host");
}
