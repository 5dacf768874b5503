/* The plain C exports of liborbtools.so, the family helper library, and the
 * records they exchange. Valid C11 and C++; the exports that take the
 * host's task and logger objects are in OrbToolsHost.h (C++ only).
 *
 * Conventions of every export:
 * - The platform's C calling convention. An argument the export changes is a
 *   pointer; NULL where an object or record is needed is refused.
 * - Texts in are UTF-8, NUL-terminated; NULL is the empty text. A text that
 *   is not UTF-8 is refused.
 * - Texts out go to the caller's (char* text, int32_t size): written whole
 *   with their NUL or not at all. A text that does not fit leaves an empty
 *   text (when size > 0) and the export fails. An export whose only result
 *   is the text returns the size it needs, NUL included (the text was
 *   written when that is at most size), or -1 for refused input; other
 *   exports return their failure value and give the size through an
 *   optional last int32_t* (NULL when not wanted). text may be NULL with
 *   size 0 to ask for the size alone.
 * - Byte strings (packet copies, the byte queue, CP866) are pointer and
 *   length; queues changed in place add their capacity. Byte results follow
 *   the text rule without a NUL.
 * - Positions and lengths of texts count characters, not bytes.
 * - No exception leaves an export; memory is the one C heap, and no export
 *   hands out memory for the caller to free except where it says so.
 */
#ifndef ORBTOOLS_H
#define ORBTOOLS_H

#include <assert.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__GNUC__)
#define ORB_API __attribute__((visibility("default")))
#else
#define ORB_API
#endif

#ifdef __cplusplus
#define ORB_NOEXCEPT noexcept
extern "C" {
#else
#define ORB_NOEXCEPT
#endif

/* ---- Records ---------------------------------------------------------- */

/* A link packet: Len bytes used of Data (Data[0] is the first byte, the
 * frame's position 1). Copied whole as its 260 bytes. */
typedef struct TPacketRec {
    int32_t Len;
    uint8_t Data[256];
} TPacketRec;
static_assert(sizeof(TPacketRec) == 260, "a packet record is 260 bytes");

#pragma pack(push, 1)
/* One value of a task item, 43 bytes without padding. */
typedef struct TTaskValueRec {
    uint8_t Flags;        /* bit 0 cleared when the value is added; bit 1: in modify */
    double TimeStamp;     /* days since 1899-12-30, the time of day as fraction */
    uint8_t HostData[16]; /* the host's */
    uint8_t Ready;        /* non-zero: ready to be passed on */
    uint8_t HostTail[17]; /* the host's; its first eight bytes hold the status word */
} TTaskValueRec;
#pragma pack(pop)
static_assert(sizeof(TTaskValueRec) == 43, "a task value record is 43 bytes");

/* Where GetStatusInfo and SetStatusInfo find the 64-bit status word
 * (little-endian) in a TTaskValueRec: the first eight of its last 17 bytes. */
enum { kTaskValueStatusOffset = 26 };
static_assert(offsetof(TTaskValueRec, HostTail) == kTaskValueStatusOffset, "status word place");

/* The host program's version texts (GetAppVersion), each whole with its NUL. */
enum { kVersionTextSize = 256 };
typedef struct TVersionInfo {
    char CompanyName[kVersionTextSize];
    char LegalTrademarks[kVersionTextSize];
    char LegalCopyright[kVersionTextSize];
    char ProductName[kVersionTextSize];
    char ProductVersion[kVersionTextSize];
    char FileDescription[kVersionTextSize];
    char FileVersion[kVersionTextSize];
    char InternalName[kVersionTextSize];
    char OriginalFilename[kVersionTextSize];
    char Comments[kVersionTextSize];
} TVersionInfo;

/* ---- Values counts (the task-taking ones are in OrbToolsHost.h) -------- */

/* Remove a JWL group with its tasks, a script with everything below it, or
 * everything; a group or script left without children goes too. */
ORB_API void DeleteJWLValuesCount(int32_t script, int32_t jwl) ORB_NOEXCEPT;
ORB_API void DeleteScriptValuesCount(int32_t script) ORB_NOEXCEPT;
ORB_API void DeleteAllValuesCount(void) ORB_NOEXCEPT;
/* Sums of expected (total) and ready values; 0 for a node that is not there. */
ORB_API int32_t GetAllReadyValuesCount(void) ORB_NOEXCEPT;
ORB_API int32_t GetAllTotalValuesCount(void) ORB_NOEXCEPT;
ORB_API int32_t GetScriptReadyValuesCount(int32_t script) ORB_NOEXCEPT;
ORB_API int32_t GetScriptTotalValuesCount(int32_t script) ORB_NOEXCEPT;
ORB_API int32_t GetJWLReadyValuesCount(int32_t script, int32_t jwl) ORB_NOEXCEPT;
ORB_API int32_t GetJWLTotalValuesCount(int32_t script, int32_t jwl) ORB_NOEXCEPT;

/* ---- Numbers, packet texts, routes, addresses, byte strings ----------- */

/* The whole number in s, blanks around it removed (optional sign, decimal
 * digits, 32-bit range); def when s holds none. */
ORB_API int32_t StringToInteger(const char* s, int32_t def) ORB_NOEXCEPT;
/* "<n> <noun>" with the noun's Russian form: one (1, 21, ...), few (2-4,
 * 22-24, ...) or many (the rest, 11-19 of every hundred, negative n). */
ORB_API int32_t IntToStrWithText(int32_t n, const char* one, const char* few, const char* many, char* text,
                                 int32_t size) ORB_NOEXCEPT;
/* The decimal digits of n read as hexadecimal (25 gives 0x25); -1 for a
 * negative n or one of more than eight digits. */
ORB_API int32_t IntToBCD(int32_t n) ORB_NOEXCEPT;
/* Data[0 .. Len-1] as "02_1A_"; empty for Len 0; -1 for Len outside 0..256. */
ORB_API int32_t PacketToString(const TPacketRec* packet, char* text, int32_t size) ORB_NOEXCEPT;
/* The hexadecimal digits of s, everything else dropped, as bytes (an odd
 * last digit is a byte of its own); false, the record unchanged, for more
 * digits than 256 bytes hold. */
ORB_API bool StringToPacket(const char* s, TPacketRec* packet) ORB_NOEXCEPT;
/* IPv4 address number index (from 0) of host as dotted text; -1 when the
 * name does not resolve or has fewer addresses. */
ORB_API int32_t IP_AddressByHost(uint8_t index, const char* host, char* text, int32_t size) ORB_NOEXCEPT;
/* The count bytes from buf + offset as decimal numbers joined by "."; empty
 * for count <= 0. */
ORB_API int32_t IP_Ord(const uint8_t* buf, int32_t offset, int32_t count, char* text, int32_t size) ORB_NOEXCEPT;
/* The subscriber of a request frame (its route word mirrored) or the route
 * word of an answer frame; 0 for Len <= 4. */
ORB_API uint16_t GetAbonentFromTxPacket(const TPacketRec* packet) ORB_NOEXCEPT;
ORB_API uint16_t GetAbonentFromRxPacket(const TPacketRec* packet) ORB_NOEXCEPT;
ORB_API uint8_t HalfByteMirr(uint8_t b) ORB_NOEXCEPT;
/* Route words: up to four digits (1-9, 0xA), one per nibble, the first
 * digit in the highest used nibble; 0xA fills empty places. */
ORB_API uint16_t PadRoute(uint16_t route, bool digitsHigh) ORB_NOEXCEPT;
ORB_API uint16_t MirrRoute(uint16_t route) ORB_NOEXCEPT;
ORB_API uint16_t AddToRoute(uint16_t route, uint16_t digit, bool below) ORB_NOEXCEPT;
/* Takes the first digit (the highest non-zero nibble of the low 16 bits)
 * out of *route and returns it; 0 for an empty route. */
ORB_API uint16_t Extract1stDigitInRoute(uint32_t* route) ORB_NOEXCEPT;
/* Copies the count bytes to dest; false when they exceed destSize (a whole
 * packet record needs 260). */
ORB_API bool OleStringToPacket(const uint8_t* bytes, int32_t count, void* dest, int32_t destSize) ORB_NOEXCEPT;
/* The 260 bytes of the record; returns 260, or -1 for a NULL record. */
ORB_API int32_t PacketToOleString(const TPacketRec* packet, uint8_t* bytes, int32_t size) ORB_NOEXCEPT;
/* A text kept in the library under a 32-bit id (0: refused). The id is
 * valid until IntegerAddressToString; an unknown id is refused. */
ORB_API int32_t StringToIntegerAddress(const char* s) ORB_NOEXCEPT;
/* Takes count characters from position from (1-based) out of the text;
 * true when count characters were taken. A result that does not fit
 * changes nothing. */
ORB_API bool ExtractStringFromIntegerAddress(int32_t id, int32_t from, int32_t count, char* text, int32_t size,
                                             int32_t* needed) ORB_NOEXCEPT;
/* Inserts s at position (1-based; before 1 means 1, past the end appends). */
ORB_API bool InsertStringToIntegerAddress(const char* s, int32_t id, int32_t position) ORB_NOEXCEPT;
/* The whole text; the id is freed unless the text did not fit. */
ORB_API bool IntegerAddressToString(int32_t id, char* text, int32_t size, int32_t* needed) ORB_NOEXCEPT;
/* A byte queue in the caller's buffer s of *length bytes used out of
 * capacity: append count bytes (false when they do not fit), or take the
 * first count out into data (false when fewer are queued). */
ORB_API bool DataToLIFOString(const uint8_t* data, int32_t count, uint8_t* s, int32_t* length,
                              int32_t capacity) ORB_NOEXCEPT;
ORB_API bool DataFromLIFOString(uint8_t* data, int32_t count, uint8_t* s, int32_t* length) ORB_NOEXCEPT;

/* ---- Bits, packet codec, byte conversions, strings -------------------- */

/* Bit n (from 0) of a byte or a 64-bit value; a bit past the width leaves
 * the value unchanged and tests false. */
ORB_API bool ClearBit(uint8_t n, uint8_t* b) ORB_NOEXCEPT;
ORB_API bool SetBit(uint8_t n, uint8_t* b) ORB_NOEXCEPT;
ORB_API bool IsBit(uint8_t n, uint8_t b) ORB_NOEXCEPT;
ORB_API bool ClearBitInt64(uint8_t n, int64_t* v) ORB_NOEXCEPT;
ORB_API bool SetBitInt64(uint8_t n, int64_t* v) ORB_NOEXCEPT;
ORB_API bool IsBitInt64(uint8_t n, int64_t v) ORB_NOEXCEPT;
/* Unloads a library opened with dlopen; *handle is cleared only when that
 * succeeded. False when nothing was unloaded. */
ORB_API bool FreeAndNilLibrary(void** handle) ORB_NOEXCEPT;
/* The link's seven-bit packing in place. Pack refuses Len outside 0..223
 * (the packed block must end by byte 255), unpack Len outside 0..256; a
 * refused record is unchanged. */
ORB_API bool PackPacket(TPacketRec* packet) ORB_NOEXCEPT;
ORB_API bool UnPackPacket(TPacketRec* packet) ORB_NOEXCEPT;
/* CRC-16 or 16-bit sum of Data[start .. start+count-1] with bits 15 and 7
 * set (0x8080 for count 0); 0 when start + count passes 255. */
ORB_API uint16_t Calc16Crc(const TPacketRec* packet, uint8_t start, uint8_t count) ORB_NOEXCEPT;
ORB_API uint16_t CalcSum2Crc(const TPacketRec* packet, uint8_t start, uint8_t count) ORB_NOEXCEPT;
/* Opens a gap of count bytes after frame position `position` (Data[position-1])
 * and adds count to Len; false, unchanged, when data would pass byte 255. */
ORB_API bool ShiftBytesToRightInPacket(TPacketRec* packet, uint8_t position, uint8_t count) ORB_NOEXCEPT;
/* Sets the bytes of a command frame to 02, command (high, low), text, 03;
 * false, unchanged, for a text over 252 bytes. */
ORB_API bool SetCommandInPacket(TPacketRec* packet, uint16_t command, const char* text) ORB_NOEXCEPT;
/* Reads at most 255 bytes from the file descriptor; false, unchanged, when
 * the read fails. */
ORB_API bool ReadFromFileToPacket(int32_t fd, TPacketRec* packet) ORB_NOEXCEPT;
/* Numbers read from raw bytes at buf + offset; NaN for NULL or a negative offset. */
ORB_API double ThreeBytesToFloat(const uint8_t* buf, int32_t offset) ORB_NOEXCEPT;
ORB_API double FourBytesToUnsignedFloat(const uint8_t* buf, int32_t offset) ORB_NOEXCEPT;
/* Whether sub (never the empty text) occurs in s; whether any of count subs does. */
ORB_API bool StringInString(const char* sub, const char* s) ORB_NOEXCEPT;
ORB_API bool OneOfStringsInString(const char* const* subs, int32_t count, const char* s) ORB_NOEXCEPT;
ORB_API int32_t CopyStr(const char* s, char* text, int32_t size) ORB_NOEXCEPT;
/* The count bytes at buf + offset as a text, up to a NUL among them; -1 when
 * they are not UTF-8. */
ORB_API int32_t SixteenBytesToString(const uint8_t* buf, int32_t offset, int32_t count, char* text,
                                     int32_t size) ORB_NOEXCEPT;
/* Exchanges the first n bytes of a and b; nothing for n <= 0. */
ORB_API bool Wrap(void* a, void* b, int32_t n) ORB_NOEXCEPT;
/* The whole number in block index (from 1) of s cut into blocks of width
 * characters; false, *value unchanged, when the block holds none. */
ORB_API bool CharBlockToInt(const char* s, int32_t index, uint8_t width, int32_t* value) ORB_NOEXCEPT;

/* ---- Time steps, calendar, tick timers and zone time ------------------ */

/* A time step, 6 bytes without padding. Kind: 0 year, 1 quarter, 2 month,
 * 3 day, 4 hour, 5 minute, 6 second, 7 fixed date, 8 millisecond; any other
 * kind steps by nothing. Fixed non-zero: CorrectDateForDiscret leaves D. */
#pragma pack(push, 1)
typedef struct TTimeDiscret {
    uint8_t Kind;
    int32_t Count;
    uint8_t Fixed;
} TTimeDiscret;
#pragma pack(pop)
static_assert(sizeof(TTimeDiscret) == 6, "a time step is 6 bytes");

/* Date-times are days since 1899-12-30, the time of day as fraction, of the
 * years 1..9999; each is first rounded to the millisecond. An export that
 * changes *d returns false and leaves it for a date-time outside those
 * years, a result outside them, or a NULL argument. Those returning a
 * date-time give NaN, those returning a calendar part 0, for one outside. */

/* D + N days, seconds; years and months with the day cut to the target
 * month's length and the time of day kept; IncQuarter 3 x N months;
 * IncMinute adds N minutes, then rounds as RoundDateTime. */
ORB_API double AddSeconds(int32_t n, double d) ORB_NOEXCEPT;
ORB_API bool IncSeconds(double* d, int32_t n) ORB_NOEXCEPT;
ORB_API bool IncDay(double* d, int32_t n) ORB_NOEXCEPT;
ORB_API bool IncMinute(double* d, int32_t n) ORB_NOEXCEPT;
ORB_API bool IncMonth(double* d, int32_t n) ORB_NOEXCEPT;
ORB_API bool IncQuarter(double* d, int32_t n) ORB_NOEXCEPT;
ORB_API bool IncYear(double* d, int32_t n) ORB_NOEXCEPT;
/* One step of s forward or back (Count 0: hours and minutes still cut D to
 * whole seconds); the fixed-date kind and unknown kinds leave D. */
ORB_API bool IncDiscret(double* d, const TTimeDiscret* s) ORB_NOEXCEPT;
ORB_API bool DecDiscret(double* d, const TTimeDiscret* s) ORB_NOEXCEPT;

/* The integer part (toward zero); rounded to hundredths of a second (halves
 * to even), then cut to whole seconds; D x 86400 rounded, halves to even
 * (INT64_MIN outside the years); D x 86400 as it is. */
ORB_API double CutTime(double d) ORB_NOEXCEPT;
ORB_API double RoundDateTime(double d) ORB_NOEXCEPT;
ORB_API int64_t DateTimeToSeconds(double d) ORB_NOEXCEPT;
ORB_API double DateTimeToDoubleSeconds(double d) ORB_NOEXCEPT;
/* The first day at 00:00 of D's month, of the month before it, of its
 * quarter, of its year. */
ORB_API bool SetFirstDayOfMonth(double* d) ORB_NOEXCEPT;
ORB_API bool SetFirstDayOfPrevMonth(double* d) ORB_NOEXCEPT;
ORB_API bool SetFirstDayOfFirstMonthOfQuarter(double* d) ORB_NOEXCEPT;
ORB_API bool SetFirstDayOfYear(double* d) ORB_NOEXCEPT;
ORB_API uint16_t GetYear(double d) ORB_NOEXCEPT;
ORB_API uint16_t GetMonth(double d) ORB_NOEXCEPT;
ORB_API uint16_t ExtractMonth(double d) ORB_NOEXCEPT;
ORB_API uint16_t GetQuarter(double d) ORB_NOEXCEPT;
ORB_API uint16_t GetDay(double d) ORB_NOEXCEPT;
/* (m - 1) / 3 + 1, the division toward zero. */
ORB_API int32_t QuarterForMonth(int32_t m) ORB_NOEXCEPT;
ORB_API bool DateIsCorrect(uint16_t year, uint16_t month, uint16_t day) ORB_NOEXCEPT;
ORB_API bool TimeIsCorrect(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond) ORB_NOEXCEPT;

/* D down to the grid of n seconds within its minute, n minutes within its
 * hour, n days within its month (a day below 1 counts back into the month
 * before), n months, quarters or years; with up, n further when anything was
 * cut off. False, D unchanged, for n = 0. */
ORB_API bool CorrectDateForSeconds(double* d, int32_t n, bool up) ORB_NOEXCEPT;
ORB_API bool CorrectDateForMinutes(double* d, int32_t n, bool up) ORB_NOEXCEPT;
ORB_API bool CorrectDateForDays(double* d, int32_t n, bool up) ORB_NOEXCEPT;
ORB_API bool CorrectDateForMonths(double* d, int32_t n, bool up) ORB_NOEXCEPT;
ORB_API bool CorrectDateForQuarters(double* d, int32_t n, bool up) ORB_NOEXCEPT;
ORB_API bool CorrectDateForYears(double* d, int32_t n, bool up) ORB_NOEXCEPT;
/* By the step's kind (hours: 60 x Count minutes; milliseconds within the
 * second). Fixed, or Count 0: D unchanged; kind 7: 2.0 (1900-01-01). */
ORB_API bool CorrectDateForDiscret(double* d, const TTimeDiscret* s, bool up) ORB_NOEXCEPT;
/* Whole steps of s from one date-time to the other, toward zero; the
 * calendar kinds count by year, quarter and month numbers, the others whole
 * milliseconds apart. False, *count unchanged, for Count 0 or a number past
 * 32 bits. */
ORB_API bool DiscretsInInterval(const TTimeDiscret* s, double from, double to, int32_t* count) ORB_NOEXCEPT;
/* One step's length as a date-time from 1899-12-30, by the low 16 bits of
 * Count (a month step of 1 is 31.0). */
ORB_API double DiscretToDateTime(const TTimeDiscret* s) ORB_NOEXCEPT;

/* The six-byte device date-time: BCD bytes hour, minute, second, day, month,
 * year of the current century. BCDTOInt reads 0x59 as 59. Each export is
 * false, its results unchanged, for a byte with a digit above 9 or a
 * negative position or length. EncodeSixBytesDateTime decodes bytes pos ..
 * pos + 5 (from 0) and writes only the fields whose byte there is.
 * SixBytesToDateTime decodes the len bytes from pos (fewer at the end): the
 * time of day when it is one, plus the date when it is one. */
ORB_API bool BCDTOInt(uint8_t b, int32_t* value) ORB_NOEXCEPT;
ORB_API bool EncodeSixBytesDateTime(const uint8_t* bytes, int32_t count, int32_t pos, uint16_t* day, uint16_t* month,
                                    uint16_t* year, uint16_t* hour, uint16_t* minute, uint16_t* second) ORB_NOEXCEPT;
ORB_API bool SixBytesToDateTime(const uint8_t* bytes, int32_t count, int32_t pos, int32_t len,
                                double* value) ORB_NOEXCEPT;
/* "yymmdd" of the current century, with "hhnnss" after it when s has 12
 * characters or more (the rest is ignored); -1.0 for fewer than 6. False,
 * *value unchanged, for fields that are no two digits or no real date or
 * time. */
ORB_API bool StringToDateTime(const char* s, double* value) ORB_NOEXCEPT;
/* Whether (now - start) x 86400 >= seconds. */
ORB_API bool ItIsTimeout(int32_t seconds, double start) ORB_NOEXCEPT;

/* "hh:nn:ss.zzz"; the whole days and the Russian noun ("2 дня"); with
 * asPeriod that and the time ("2 дня 12:00:00"), else the long date and the
 * time ("31 декабря 2024 г. 13:45:00"), under one day the time alone
 * ("H:mm:ss"). -1 outside the years 1..9999. */
ORB_API int32_t DateTimeToStrWithMilliSec(double d, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t DatePeriodToText(double d, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t DateTimeToText(double d, bool asPeriod, char* text, int32_t size) ORB_NOEXCEPT;

/* An interval timer over the system's 32-bit millisecond tick counter; it
 * counts across the counter's wrap when read at least once per wrap period
 * (about 49.7 days). Every reading writes the record. */
typedef struct TTickTimer {
    int32_t Wraps;
    uint32_t LastTick;
    uint32_t StartTick;
} TTickTimer;
static_assert(sizeof(TTickTimer) == 12, "a tick timer is 12 bytes");

ORB_API bool InitializeTickTimer(TTickTimer* timer) ORB_NOEXCEPT;
/* A started timer from the C heap (NULL when there is no memory); Destroy
 * sets *timer to NULL, then frees it. */
ORB_API TTickTimer* CreateTickTimer(void) ORB_NOEXCEPT;
ORB_API void DestroyTickTimer(TTickTimer** timer) ORB_NOEXCEPT;
/* Milliseconds since the start (-1 for NULL), as a date-time (NaN for NULL),
 * and whether they have reached seconds x 1000 (false for NULL). */
ORB_API int64_t GetTickTimerElapsedMilliSeconds(TTickTimer* timer) ORB_NOEXCEPT;
ORB_API double GetTickTimerElapsedTime(TTickTimer* timer) ORB_NOEXCEPT;
ORB_API bool ItIsTickTimerTimeout(TTickTimer* timer, uint32_t seconds) ORB_NOEXCEPT;
/* Blocks the calling thread for ms milliseconds of the tick counter. */
ORB_API void ThreadWaiting(int32_t ms) ORB_NOEXCEPT;

/* The system time zone (TZ honoured; a TZ naming no zone is universal time)
 * as its record of this year: standard time the smaller of the January and
 * July offsets, daylight time the rest, the changes as yearly rules. Zone 1
 * is daylight time, 0 standard time. GetSystemZone: 1 when the wall-clock
 * date-time d lies in the daylight period of its year. GetDatetimeByZone:
 * d + (zone2 - zone1) x the daylight bias (minus the minutes daylight time
 * is ahead), cut to whole seconds, in a zone with daylight saving; else, or
 * outside the years, d itself. */
ORB_API int32_t GetSystemZone(double d) ORB_NOEXCEPT;
ORB_API double GetDatetimeByZone(int32_t zone1, int32_t zone2, double d) ORB_NOEXCEPT;

/* ---- Strings, files, validation, version, date texts ------------------ */

/* Position of the last character of the last occurrence of sub (counted
 * without overlap from the left), or of sub, in text; 0 when none; -1 for
 * refused input. LeadingPos is 0 also when any of the others occurs earlier. */
ORB_API int32_t BackPos(const char* sub, const char* text) ORB_NOEXCEPT;
ORB_API int32_t LeadingPos(const char* sub, const char* text, const char* const* others,
                           int32_t otherCount) ORB_NOEXCEPT;
/* "Да" or "Нет". */
ORB_API int32_t BooleanToStr(bool flag, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t CopyToEnd(const char* s, int32_t start, char* text, int32_t size) ORB_NOEXCEPT;
/* CP866 bytes to UTF-8 (a NUL byte is refused), and back (a character
 * without a CP866 form is refused). */
ORB_API int32_t DOS2Win(const uint8_t* bytes, int32_t count, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t Win2DOS(const char* s, uint8_t* bytes, int32_t size) ORB_NOEXCEPT;
/* The file name without folder and last extension. */
ORB_API int32_t ExtractOnlyName(const char* path, char* text, int32_t size) ORB_NOEXCEPT;
/* Version texts of the running program from "<program>.version" beside it
 * (section [StringFileInfo\041904E3]); entries it lacks keep their
 * defaults (ProductVersion and FileVersion "1.0.0.0", the rest empty).
 * False when there is no readable version file. */
ORB_API bool GetAppVersion(TVersionInfo* info) ORB_NOEXCEPT;
/* Size in bytes; -1 for a missing file and for anything but a regular file. */
ORB_API int64_t GetFileSize(const char* path) ORB_NOEXCEPT;
/* A bit of the record's status word (kTaskValueStatusOffset). */
ORB_API bool GetStatusInfo(const TTaskValueRec* rec, uint8_t bit) ORB_NOEXCEPT;
ORB_API bool SetStatusInfo(TTaskValueRec* rec, uint8_t bit, bool flag) ORB_NOEXCEPT;
/* The family's attribute values of plain files and of folders. */
ORB_API bool IsFileAttr(int32_t attr) ORB_NOEXCEPT;
ORB_API bool IsFolderAttr(int32_t attr) ORB_NOEXCEPT;
/* IsValidInteger: sign and decimal digits, 32-bit. IsValidNumber: a decimal
 * number with "." or "," and an optional exponent. IsValidDate and
 * IsValidTime: what ORXStrToDate and ORXStrToTime accept. */
ORB_API bool IsValidDate(const char* s) ORB_NOEXCEPT;
ORB_API bool IsValidInteger(const char* s) ORB_NOEXCEPT;
ORB_API bool IsValidNumber(const char* s) ORB_NOEXCEPT;
ORB_API bool IsValidTime(const char* s) ORB_NOEXCEPT;
/* The part after the last backslash of a registry path. */
ORB_API int32_t LastKey(const char* path, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t LeadingZeros(const char* s, uint8_t width, char* text, int32_t size) ORB_NOEXCEPT;
/* "dd.mm.yyyy hh:nn:ss" (the time left out at midnight), "dd.mm.yyyy",
 * "hh:nn:ss", rounded to the millisecond first; -1 outside years 1..9999. */
ORB_API int32_t ORXDateTimeToStr(double value, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t ORXDateToStr(double value, char* text, int32_t size) ORB_NOEXCEPT;
/* Texts to date-times: "d.m.yyyy", "h:n", "h:n:s" or "h:n:s.z", and a date
 * followed by blanks and a time; blanks around are allowed. False, *value
 * unchanged, for anything else. */
ORB_API bool ORXStrToDate(const char* s, double* value) ORB_NOEXCEPT;
ORB_API bool ORXStrToDateTime(const char* s, double* value) ORB_NOEXCEPT;
ORB_API bool ORXStrToTime(const char* s, double* value) ORB_NOEXCEPT;
ORB_API int32_t ORXTimeToStr(double value, char* text, int32_t size) ORB_NOEXCEPT;
/* Every space removed; carriage returns and line feeds removed at both ends. */
ORB_API int32_t RemoveSpaces(const char* s, char* text, int32_t size) ORB_NOEXCEPT;
ORB_API int32_t TrimEOL(const char* s, char* text, int32_t size) ORB_NOEXCEPT;
/* True when another holder, in this process or another, has the name; the
 * first call holds it for the life of the process. */
ORB_API bool AppInstanceExists(const char* name) ORB_NOEXCEPT;
/* The path with "/" appended unless it ends with one; empty stays empty. */
ORB_API int32_t SlashedPath(const char* path, char* text, int32_t size) ORB_NOEXCEPT;

/* ---- Registry configuration, server control, message boxes, layouts,
 *      help pages, pickers, About box --------------------------------- */

/* A list of texts as the family's programs pass them: Count lines, each a
 * malloc'd UTF-8 text with an object slot (an integer or a pointer of the
 * caller's). The list and its lines live on the one C heap: make, append
 * and free them with these functions, on either side of the library. */
typedef struct TOrbStringItem {
    char* Text;
    intptr_t Object;
} TOrbStringItem;
typedef struct TOrbStringList {
    int32_t Count;
    int32_t Capacity;
    TOrbStringItem* Items;
} TOrbStringList;

/* An empty list; NULL when memory runs out. */
static inline TOrbStringList* OrbStringListMake(void) {
    TOrbStringList* list = (TOrbStringList*)malloc(sizeof(TOrbStringList));
    if (list) {
        list->Count = 0;
        list->Capacity = 0;
        list->Items = NULL;
    }
    return list;
}
/* Appends a copy of text (NULL: the empty text); false when memory runs out. */
static inline bool OrbStringListAppend(TOrbStringList* list, const char* text, intptr_t object) {
    if (!list || list->Count == INT32_MAX)
        return false;
    if (list->Count == list->Capacity) {
        const int32_t capacity =
            list->Capacity < 8 ? 8 : (list->Capacity > INT32_MAX / 2 ? INT32_MAX : list->Capacity * 2);
        TOrbStringItem* items = (TOrbStringItem*)realloc(list->Items, (size_t)capacity * sizeof(TOrbStringItem));
        if (!items)
            return false;
        list->Items = items;
        list->Capacity = capacity;
    }
    const size_t length = text ? strlen(text) : 0;
    char* copy = (char*)malloc(length + 1);
    if (!copy)
        return false;
    if (length)
        memcpy(copy, text, length);
    copy[length] = '\0';
    list->Items[list->Count].Text = copy;
    list->Items[list->Count].Object = object;
    ++list->Count;
    return true;
}
/* Frees the lines and keeps the (empty) list. */
static inline void OrbStringListClear(TOrbStringList* list) {
    if (!list)
        return;
    for (int32_t i = 0; i < list->Count; ++i)
        free(list->Items[i].Text);
    free(list->Items);
    list->Count = 0;
    list->Capacity = 0;
    list->Items = NULL;
}
/* Frees the lines and the list; NULL is allowed. */
static inline void OrbStringListFree(TOrbStringList* list) {
    OrbStringListClear(list);
    free(list);
}

/* The family's configuration lives in the registry store under
 * HKEY_LOCAL_MACHINE "Software\K&V\Orbeline2000" (an INI file: see the
 * README). Missing keys give the defaults, with no message. */

/* The text stored under the value named by the decimal text of id (exactly:
 * "07" is not 7); false, the buffer untouched, when there is none. */
ORB_API bool ParIdIndexOf(int32_t id, char* text, int32_t size, int32_t* needed) ORB_NOEXCEPT;
/* "ORXSupportsICR!" of "Config"; true when absent. */
ORB_API bool ThereIsICRSupport(void) ORB_NOEXCEPT;
/* Replaces the lines with "name=library" of each usable driver of "BLD",
 * its id in the object slot; false, the list as it was, when there is no
 * "BLD" key or the list is NULL. */
ORB_API bool FillBLDList(TOrbStringList* list) ORB_NOEXCEPT;
/* *list (made when NULL, else cleared) := the port settings of
 * "ComServer\Ports" in the numeric order of their names. */
ORB_API bool CreateAndReadPortList(TOrbStringList** list) ORB_NOEXCEPT;
/* Stores the lines as the port list "0", "1", ... in one rewrite, then frees
 * the list and sets *list to NULL whatever happened. False when the list
 * was not stored (the old list stays): a line break in a line, an
 * unwritable store. */
ORB_API bool WriteAndFreePortList(TOrbStringList** list) ORB_NOEXCEPT;
/* The next of the cyclic numbers 129..255 (as signed bytes -127..-1). */
ORB_API uint8_t GetBLDMaket(void) ORB_NOEXCEPT;
/* Appends the texts of the set status bits (bit 0 first); a bit without
 * text gets format (or the stored absent-bit format when format is empty)
 * with its number. Only one integer directive and "%%" are filled in: the
 * rest of a format is plain text. With no bit set and addValidWhenNone,
 * the valid text. 0, or 0x80070057 for a NULL list or a format that is not
 * UTF-8. */
enum { kOrbInvalidArgument = (int32_t)0x80070057 };
ORB_API int32_t ORXStatusToStringList(int32_t reserved, TOrbStringList* list, bool addValidWhenNone, uint64_t status,
                                      const char* format) ORB_NOEXCEPT;

/* The family's COM server: running while a process holds a write lock on
 * the file "{5A3C7E10-2B4D-4F61-9C8E-7D1A2B3C4D5E}" in the user's run-time
 * folder ($XDG_RUNTIME_DIR). Its program is the default value of
 * HKEY_CLASSES_ROOT "CLSID\{...}\LocalServer32", a command line. */
/* The command line; false, the buffer untouched, when the key is missing. */
ORB_API bool GetOrbelineComServerFileName(char* text, int32_t size, int32_t* needed) ORB_NOEXCEPT;
/* The running server's process id; 0 when none runs. */
ORB_API int32_t IsOrbelineComServerRunning(void) ORB_NOEXCEPT;
/* Asks a running server to end (SIGTERM) and waits at most 30 s for it,
 * serving the caller's Qt events when the caller's thread has its
 * application; then starts the program (its arguments from the command
 * line, never a shell) in its own folder. False when the old server did
 * not end (nothing started), there is no program, or it did not start. */
ORB_API bool RestartOrbelineComServer(void) ORB_NOEXCEPT;
/* The database server: running while 127.0.0.1 accepts TCP at its port,
 * "ServerPort" of HKEY_LOCAL_MACHINE
 * "Software\Borland\InterBase\CurrentVersion" or 3050. */
ORB_API bool IsIBServerRunning(void) ORB_NOEXCEPT;
/* Starts "ibserver -a" from that key's "ServerDirectory", then pauses
 * 1000 ms whatever the outcome; true when the process started. */
ORB_API bool StartIbServer(void) ORB_NOEXCEPT;

/* Windows from the library. A window is shown on the thread of the host's
 * QApplication (a caller on another thread waits for it); a host without
 * one, on its main thread with a display, gets the library's own
 * application; otherwise nothing is shown: message boxes return 0 and write
 * caption and text to standard error, pickers return false. Owners are
 * native window ids (0: none). */

/* The message box of a box type: buttons (low four bits) 0 OK, 1 OK
 * Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel,
 * 6 Cancel Try-again Continue; icon 0x10 error, 0x20 question, 0x30
 * warning, 0x40 information; default button 0x000..0x300. Returns the
 * button: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 10 Try
 * again, 11 Continue; 0 when nothing was shown or the type is not one of
 * these. */
ORB_API int32_t ORXMessageBox(uintptr_t owner, const char* caption, const char* text, uint32_t type) ORB_NOEXCEPT;
/* "Подтверждение" with Yes, No (and Cancel when withCancel) and the
 * question icon; "Ошибка" with OK and the error icon; "Предупреждение"
 * with OK and the warning icon. */
ORB_API int32_t ORXConfirmBox(uintptr_t owner, const char* text, uint8_t withCancel) ORB_NOEXCEPT;
ORB_API int32_t ORXErrorBox(uintptr_t owner, const char* text) ORB_NOEXCEPT;
ORB_API int32_t ORXWarningBox(uintptr_t owner, const char* text) ORB_NOEXCEPT;
/* Opens page ".htm" (and "#anchor") of the help file beside the program:
 * the archive is unpacked once per process into the user's cache folder
 * (entries whose names would leave it are skipped) and the page handed to
 * the desktop's opener. Nothing is reported. */
ORB_API void ShowHelpPage(const char* helpFile, const char* page, const char* anchor) ORB_NOEXCEPT;
/* A folder dialog preselecting *folder; the chosen path goes to the
 * caller's buffer. False when cancelled or nothing was shown. */
ORB_API bool SelectFolder(const char* title, char* folder, int32_t size, int32_t* needed) ORB_NOEXCEPT;
/* A host-name dialog, preselected with this process's last choice. */
ORB_API bool SelectComp(const char* title, char* computer, int32_t size, int32_t* needed) ORB_NOEXCEPT;
/* The modal About box of the host program (its version file, its file
 * time, its window icon). instance is unused: the host is the running
 * program. */
ORB_API void ShowAbout(void* instance, uintptr_t parent) ORB_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
