/* The string, file, validation, version and date-text utilities. */
#define _POSIX_C_SOURCE 200809L

#include "OrbCheck.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Day counts of a few dates on the family's scale (day 0 = 1899-12-30). */
static const double kMarch1st2015 = 42064.0;
/* Milliseconds per day, to turn a clock time into the fractional part of a day count. */
static const double kMsPerDay = 86400000.0;

/* Hour, minute and second are combined in int; the * 1000.0 moves the sum to double before the
   milliseconds are added. For example, At(42064, 23, 59, 59, 999) = 42064 + 86399999 / 86400000. */
static double At(double day, int hour, int minute, int second, int millisecond) {
    return day + (((hour * 60 + minute) * 60 + second) * 1000.0 + millisecond) / kMsPerDay;
}

/* Counts every entry, "." and ".." included, and gives -1 when the folder cannot be opened.
   Callers use only the difference between two counts. */
static int EntriesIn(const char* folder) {
    DIR* dir = opendir(folder);
    int count = 0;
    if (!dir)
        return -1;
    while (readdir(dir))
        ++count;
    closedir(dir);
    return count;
}

/* Removes the files of a folder and then the folder. */
static void RemoveFolder(const char* folder) {
    DIR* dir = opendir(folder);
    struct dirent* entry;
    char path[512];
    while (dir && (entry = readdir(dir)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        /* snprintf truncates a path longer than 511 bytes. The unlink of such a path then misses
           the file. */
        snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        unlink(path);
    }
    if (dir)
        closedir(dir);
    rmdir(folder);
}

/* The box is set up again before each call because ExpectText judges both the result and the box's
   bytes. */
void CheckTextUtilities(void) {
    static const struct {
        const char* sub;
        const char* text;
        int32_t back;
        /* Position LeadingPos should give for sub when the others list is "x", NULL and "c". */
        int32_t leading; /* with the others "x" and "c" */
    } kPositions[] = {
        {".", "a.b.c", 4, 2}, {"ab", "xabyab", 6, 0}, {"x", "abc", 0, 0},  {"aa", "aaa", 2, 1},
        {"", "abc", 0, 0},    {"в", "абвгв", 5, 3},   {"b", "abcb", 4, 2}, {"\xFF", "abc", -1, -1},
    };
    const char* const others[] = {"x", NULL, "c"};
    for (size_t i = 0; i < sizeof kPositions / sizeof kPositions[0]; ++i) {
        CHECK(BackPos(kPositions[i].sub, kPositions[i].text) == kPositions[i].back, "BackPos case %zu", i);
        CHECK(LeadingPos(kPositions[i].sub, kPositions[i].text, others, 3) == kPositions[i].leading,
              "LeadingPos case %zu", i);
    }
    /* With no others list, a count of 0 is accepted, but a count of 1 with a NULL list is refused
       with -1. */
    CHECK(LeadingPos("b", "abc", NULL, 0) == 2 && LeadingPos("b", "abc", NULL, 1) == -1, "LeadingPos without others");

    TTextBox box;
    static const struct {
        const char* text;
        int32_t start;
        const char* rest;
    } kRests[] = {{"абвгд", 3, "вгд"}, {"abc", 1, "abc"}, {"abc", 3, "c"}, {"abc", 4, ""}, {"abc", 0, ""}, {"", 1, ""}};
    for (size_t i = 0; i < sizeof kRests / sizeof kRests[0]; ++i) {
        BoxInit(&box, 32);
        ExpectText("CopyToEnd", CopyToEnd(kRests[i].text, kRests[i].start, box.bytes, box.size), &box, kRests[i].rest);
    }

    static const struct {
        const char* text;
        const char* noSpaces;
        const char* noLineEnds;
    } kTrims[] = {
        {" a b\tc ", "ab\tc", " a b\tc "},
        {"\r\nline\r\nnext\n", "\r\nline\r\nnext\n", "line\r\nnext"},
        {"\n\n", "\n\n", ""},
        {"\r x \r", "\rx\r", " x "},
    };
    for (size_t i = 0; i < sizeof kTrims / sizeof kTrims[0]; ++i) {
        BoxInit(&box, 32);
        ExpectText("RemoveSpaces", RemoveSpaces(kTrims[i].text, box.bytes, box.size), &box, kTrims[i].noSpaces);
        BoxInit(&box, 32);
        ExpectText("TrimEOL", TrimEOL(kTrims[i].text, box.bytes, box.size), &box, kTrims[i].noLineEnds);
    }

    static const struct {
        const char* text;
        uint8_t width;
        const char* padded;
    } kPads[] = {{"7", 3, "007"}, {"98765", 3, "98765"}, {"ж", 3, "00ж"}, {"", 2, "00"}, {"12", 0, "12"}};
    for (size_t i = 0; i < sizeof kPads / sizeof kPads[0]; ++i) {
        BoxInit(&box, 32);
        ExpectText("LeadingZeros", LeadingZeros(kPads[i].text, kPads[i].width, box.bytes, box.size), &box,
                   kPads[i].padded);
    }
    BoxInit(&box, 32);
    ExpectText("BooleanToStr(true)", BooleanToStr(true, box.bytes, box.size), &box, "Да");
    BoxInit(&box, 32);
    ExpectText("BooleanToStr(false)", BooleanToStr(false, box.bytes, box.size), &box, "Нет");

    /* Nine single-byte CP866 codes, one per character of the expected text. */
    const uint8_t cp866[] = {0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, 0x20, 0xF1, 0x41};
    BoxInit(&box, 32);
    ExpectText("DOS2Win", DOS2Win(cp866, (int32_t)sizeof cp866, box.bytes, box.size), &box, "Привет ёA");
    const uint8_t withNul[] = {0x41, 0x00, 0x42};
    BoxInit(&box, 32);
    /* A NUL byte inside the given length is refused, not taken as the end of the text. */
    ExpectRefused("DOS2Win(a NUL byte)", DOS2Win(withNul, 3, box.bytes, box.size), &box);
    /* The buffer holds 16 bytes plus a canary area filled with 0x5A. Only 16 is passed, so dos[16]
       must keep 0x5A. */
    uint8_t dos[16 + kCanarySize];
    memset(dos, 0x5A, sizeof dos);
    CHECK(Win2DOS("Привет ёA", dos, 16) == (int32_t)sizeof cp866 && memcmp(dos, cp866, sizeof cp866) == 0 &&
              dos[16] == 0x5A,
          "Win2DOS");
    memset(dos, 0x5A, sizeof dos);
    /* With room for 8, the result is still the 9 bytes the text needs, and dos[0] shows that
       nothing was written. */
    CHECK(Win2DOS("Привет ёA", dos, 8) == 9 && dos[0] == 0x5A, "Win2DOS into too small a buffer writes nothing");
    CHECK(Win2DOS("€", dos, 16) == -1 && Win2DOS("\xFF", dos, 16) == -1, "no CP866 form, not UTF-8");

    static const struct {
        const char* path;
        const char* slashed;
        const char* name;
        /* Per the table: SlashedPath appends '/' unless the path already ends in one or is empty.
           ExtractOnlyName drops the folder and only the last extension, so a dot in a folder name
           ("/a.b/file") is no extension. Only LastKey treats '\\' as a separator. */
        const char* lastKey;
    } kPaths[] = {
        {"/data/report.2015.txt", "/data/report.2015.txt/", "report.2015", "/data/report.2015.txt"},
        {"/data/", "/data/", "", "/data/"},
        {"", "", "", ""},
        {"Software\\K&V\\Orbeline2000", "Software\\K&V\\Orbeline2000/", "Software\\K&V\\Orbeline2000", "Orbeline2000"},
        {"/a.b/file", "/a.b/file/", "file", "/a.b/file"},
        {"archive.tar.gz", "archive.tar.gz/", "archive.tar", "archive.tar.gz"},
    };
    for (size_t i = 0; i < sizeof kPaths / sizeof kPaths[0]; ++i) {
        BoxInit(&box, 64);
        ExpectText("SlashedPath", SlashedPath(kPaths[i].path, box.bytes, box.size), &box, kPaths[i].slashed);
        BoxInit(&box, 64);
        ExpectText("ExtractOnlyName", ExtractOnlyName(kPaths[i].path, box.bytes, box.size), &box, kPaths[i].name);
        BoxInit(&box, 64);
        ExpectText("LastKey", LastKey(kPaths[i].path, box.bytes, box.size), &box, kPaths[i].lastKey);
    }

    static const int32_t kFiles[] = {0, 7, 32, 39, 128, 256, 263, 2048, 2055, 4096, 4103};
    static const int32_t kFolders[] = {16, 23, 48, 55, 144, 272, 279, 2064, 2071, 4112, 4119};
    static const int32_t kNeither[] = {-1,  8,   15,  24,   31,   40,   47,   56,   127,  129,  143,  145,  255,
                                       264, 271, 280, 2047, 2056, 2063, 2072, 4095, 4104, 4111, 4120, 65536};
    /* Every value is checked against both predicates, so no listed value may count as both a file
       and a folder. */
    for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i)
        CHECK(IsFileAttr(kFiles[i]) && !IsFolderAttr(kFiles[i]), "attribute %d is a file's", (int)kFiles[i]);
    for (size_t i = 0; i < sizeof kFolders / sizeof kFolders[0]; ++i)
        CHECK(IsFolderAttr(kFolders[i]) && !IsFileAttr(kFolders[i]), "attribute %d is a folder's", (int)kFolders[i]);
    for (size_t i = 0; i < sizeof kNeither / sizeof kNeither[0]; ++i)
        CHECK(!IsFileAttr(kNeither[i]) && !IsFolderAttr(kNeither[i]), "attribute %d is neither", (int)kNeither[i]);

    TTaskValueRec rec;
    TTaskValueRec expected;
    /* Filling with 0xEE makes every byte except 0 and 7 of HostTail a known pattern. Byte 0
       becomes 0x00 and byte 7 becomes 0x40. */
    memset(&rec, 0xEE, sizeof rec);
    rec.HostTail[0] = 0x00;
    rec.HostTail[7] = 0x40;
    expected = rec;
    expected.HostTail[0] = 0x01;
    expected.HostTail[7] = 0xC0;
    /* Bit n is bit n % 8 of byte n / 8. Bit 8 is bit 0 of 0xEE, which is clear, and bit 9 is bit
       1, which is set. Bit 62 is bit 6 of 0x40, which is set, and bit 63 is bit 7, which is clear. */
    CHECK(!GetStatusInfo(&rec, 0) && !GetStatusInfo(&rec, 8) && GetStatusInfo(&rec, 9) && GetStatusInfo(&rec, 62) &&
              !GetStatusInfo(&rec, 63),
          "status bits read from bytes 26 to 33, little-endian");
    /* Setting bit 0 turns byte 0 into 0x01, and setting bit 63 turns byte 7 into 0x40 | 0x80 =
       0xC0. No other byte may change. */
    CHECK(SetStatusInfo(&rec, 0, true) && SetStatusInfo(&rec, 63, true) && memcmp(&rec, &expected, sizeof rec) == 0,
          "status bits 0 and 63 set in bytes 26 and 33 only");
    CHECK(SetStatusInfo(&rec, 63, false) && !GetStatusInfo(&rec, 63), "status bit 63 cleared");
    expected = rec;
    /* The refused bit 64 must leave the record byte for byte as it was. */
    CHECK(!SetStatusInfo(&rec, 64, true) && !GetStatusInfo(&rec, 64) && memcmp(&rec, &expected, sizeof rec) == 0 &&
              !SetStatusInfo(NULL, 1, true) && !GetStatusInfo(NULL, 1),
          "bits past 63 and NULL records");
}

void CheckFilesAndVersion(void) {
    /* mkdtemp replaces the XXXXXX in place, so folder names the created folder afterward. */
    char folder[] = "/tmp/orb-chost-XXXXXX";
    CHECK(mkdtemp(folder) != NULL, "a temporary folder");
    char path[256];
    snprintf(path, sizeof path, "%s/five", folder);
    CHECK(WriteWholeFile(path, "12345", 5) && GetFileSize(path) == 5, "a file of five bytes");
    snprintf(path, sizeof path, "%s/empty", folder);
    CHECK(WriteWholeFile(path, "", 0) && GetFileSize(path) == 0, "an empty file");
    snprintf(path, sizeof path, "%s/fifo", folder);
    /* The FIFO is only created and never opened, and GetFileSize must report -1 for it as it does
       for other non-regular files. */
    CHECK(mkfifo(path, 0600) == 0 && GetFileSize(path) == -1, "a FIFO (not opened, so nothing blocks)");
    CHECK(GetFileSize(folder) == -1 && GetFileSize("/dev/null") == -1 && GetFileSize("/no/such/file") == -1 &&
              GetFileSize("") == -1 && GetFileSize(NULL) == -1,
          "folders, devices and missing files");

    /* Instance names: held for the process, kept inside their folder. */
    char runtime[256];
    snprintf(runtime, sizeof runtime, "%s/run", folder);
    CHECK(mkdir(runtime, 0700) == 0, "a runtime folder");
    /* The checks below expect each instance file to appear in runtime, so this variable must point
       there before the first AppInstanceExists. */
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    const int entries = EntriesIn(runtime);
    const int entriesAbove = EntriesIn(folder);
    /* && evaluates left to right, so the first call creates the holder and the second, identical
       call must find it. */
    CHECK(!AppInstanceExists("orb-chost") && AppInstanceExists("orb-chost"), "the second holder sees the first");
    CHECK(!AppInstanceExists("../orb-chost-escape") && !AppInstanceExists("a/b/..") && !AppInstanceExists("..") &&
              !AppInstanceExists("."),
          "names with / and .. are names like any other");
    CHECK(EntriesIn(runtime) == entries + 5 && EntriesIn(folder) == entriesAbove, "one file per name, in the folder");
    CHECK(!AppInstanceExists("\xFF"), "a name not UTF-8 is refused");
    /* The runtime folder goes first because RemoveFolder does not recurse. */
    RemoveFolder(runtime);

    /* The version file beside this program. */
    char program[4096];
    /* readlink adds no terminator, and 16 bytes are kept free. The 4112-byte versionPath leaves
       room for the ".version" suffix. */
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 16);
    CHECK(length > 0, "the program's path");
    program[length] = '\0';
    char versionPath[4112];
    snprintf(versionPath, sizeof versionPath, "%s.version", program);
    TVersionInfo info;
    /* The 0x5A fill proves that the defaults are written even when the call fails. */
    memset(&info, 0x5A, sizeof info);
    /* Removes any version file left over, so the first call sees none. */
    unlink(versionPath);
    CHECK(!GetAppVersion(&info) && strcmp(info.ProductVersion, "1.0.0.0") == 0 &&
              strcmp(info.FileVersion, "1.0.0.0") == 0 && info.CompanyName[0] == '\0' && info.Comments[0] == '\0',
          "without a version file: the defaults");
    /* Only the 041904E3 section's entries may be used, so the CompanyName of the first section
       must be ignored. */
    char version[1024] =
        "[StringFileInfo\\040904E4]\r\nCompanyName=Другая\r\n"
        "[StringFileInfo\\041904E3]\r\nCompanyName=Завод \"Прибор\"\r\nFileVersion=2.3.4.5\r\n"
        "Comments=";
    const size_t comments = strlen(version);
    /* Comments gets 300 'x' characters, which the expected result treats as too long, giving an
       empty Comments. */
    memset(version + comments, 'x', 300);
    strcpy(version + comments + 300, "\r\n");
    CHECK(WriteWholeFile(versionPath, version, strlen(version)), "the version file written");
    CHECK(GetAppVersion(&info) && strcmp(info.CompanyName, "Завод \"Прибор\"") == 0 &&
              strcmp(info.FileVersion, "2.3.4.5") == 0 && strcmp(info.ProductVersion, "1.0.0.0") == 0 &&
              info.ProductName[0] == '\0' && info.Comments[0] == '\0',
          "with a version file: its entries of language 0419, defaults for the rest and for a text too long");
    /* The bytes 0xFF 0xFE are no UTF-8, and sizeof - 1 leaves the terminator out of the file. */
    static const char kDamaged[] = "[StringFileInfo\\041904E3]\nCompanyName=\xFF\xFE\n";
    CHECK(WriteWholeFile(versionPath, kDamaged, sizeof kDamaged - 1), "the damaged version file written");
    CHECK(!GetAppVersion(&info) && info.CompanyName[0] == '\0', "a damaged version file gives the defaults");
    unlink(versionPath);
    CHECK(!GetAppVersion(NULL), "GetAppVersion needs a record");
    RemoveFolder(folder);
}

void CheckValidationAndDates(void) {
    static const struct {
        const char* text;
        bool integer;
        bool number;
    } kNumbers[] = {
        {"-2147483648", true, true}, {"2147483647", true, true}, {"2147483648", false, true}, {"12a", false, false},
        {"+5", true, true},          {" 5", false, true},        {"", false, false},          {"-", false, false},
        {"1,5", false, true},        {"1.5", false, true},       {",5", false, true},         {"5.", false, true},
        {"1,5,0", false, false},     {"1 000", false, false},    {"1e3", false, true},        {"1E-3", false, true},
        {"1e", false, false},        {"1e999", false, false},    {"inf", false, false},       {"nan", false, false},
        {"0x10", false, false},      {"٣", false, false},        {NULL, false, false},        {"\xFF", false, false},
    };
    for (size_t i = 0; i < sizeof kNumbers / sizeof kNumbers[0]; ++i) {
        CHECK(IsValidInteger(kNumbers[i].text) == kNumbers[i].integer, "IsValidInteger case %zu", i);
        CHECK(IsValidNumber(kNumbers[i].text) == kNumbers[i].number, "IsValidNumber case %zu", i);
    }

    /* What the date-text readers accept: fixed forms, whatever came before. */
    static const struct {
        const char* text;
        bool date;
        bool time;
        bool dateTime;
        double value; /* of the first reader that accepts it */
    } kTexts[] = {
        {"01.03.2015", true, false, true, 42064.0},
        {"1.3.2015", true, false, true, 42064.0},
        {" 01.03.2015 ", true, false, true, 42064.0},
        {"29.02.2016", true, false, true, 42429.0},
        {"29.02.2015", false, false, false, 0},
        {"31.04.2015", false, false, false, 0},
        {"01.03.15", false, false, false, 0},
        {"01/03/2015", false, false, false, 0},
        {"01.03.0000", false, false, false, 0},
        {"12:05:09", false, true, false, (12 * 3600 + 5 * 60 + 9) / 86400.0},
        {"12:05", false, true, false, (12 * 3600 + 5 * 60) / 86400.0},
        {"9:5:1", false, true, false, (9 * 3600 + 5 * 60 + 1) / 86400.0},
        {"12:05:09.250", false, true, false, (12 * 3600 + 5 * 60 + 9.25) / 86400.0},
        {"12:05:09.25", false, false, false, 0},
        {"24:00:00", false, false, false, 0},
        {"12:60", false, false, false, 0},
        {"12", false, false, false, 0},
        {"01.03.2015 12:05:09", false, false, true, 42064.0 + (12 * 3600 + 5 * 60 + 9) / 86400.0},
        {"01.03.2015  12:05", false, false, true, 42064.0 + (12 * 3600 + 5 * 60) / 86400.0},
        {"01.03.2015 12", false, false, false, 0},
        {"01.03.2015T12:05", false, false, false, 0},
        {"", false, false, false, 0},
    };
    for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i) {
        /* -1 is a sentinel: a refusing reader must leave its output at -1. */
        double date = -1;
        double time = -1;
        double dateTime = -1;
        const bool isDate = ORXStrToDate(kTexts[i].text, &date);
        const bool isTime = ORXStrToTime(kTexts[i].text, &time);
        const bool isDateTime = ORXStrToDateTime(kTexts[i].text, &dateTime);
        CHECK(isDate == kTexts[i].date && isTime == kTexts[i].time && isDateTime == kTexts[i].dateTime,
              "date-text readers on \"%s\"", kTexts[i].text);
        CHECK(IsValidDate(kTexts[i].text) == kTexts[i].date && IsValidTime(kTexts[i].text) == kTexts[i].time,
              "IsValidDate and IsValidTime on \"%s\"", kTexts[i].text);
        /* The value is taken from the first reader that accepted the text, the order the table's
           value field assumes. */
        const double value = isDate ? date : isTime ? time : isDateTime ? dateTime : 0;
        /* A tolerance of 1e-9 of a day (about 86 microseconds) absorbs rounding in the fractional
           day. */
        CHECK(value > kTexts[i].value - 1e-9 && value < kTexts[i].value + 1e-9, "the value of \"%s\"", kTexts[i].text);
        CHECK((isDate || date == -1) && (isTime || time == -1) && (isDateTime || dateTime == -1),
              "a refused text leaves the value (\"%s\")", kTexts[i].text);
    }
    CHECK(!ORXStrToDate("01.03.2015", NULL), "a date needs somewhere to go");

    TTextBox box;
    static const struct {
        double value;
        const char* dateTime;
        const char* date;
        const char* time;
    } kDates[] = {
        {42064.0, "01.03.2015", "01.03.2015", "00:00:00"},
        {42064.0 + (12 * 3600 + 5 * 60 + 9) / 86400.0, "01.03.2015 12:05:09", "01.03.2015", "12:05:09"},
        {42064.0 + 10.0 / 24 - 1e-10, "01.03.2015 10:00:00", "01.03.2015", "10:00:00"},
        {42064.0 - 0.4 / 86400000.0, "01.03.2015", "01.03.2015", "00:00:00"},
        {0.0, "30.12.1899", "30.12.1899", "00:00:00"},
        {2958465.0, "31.12.9999", "31.12.9999", "00:00:00"},
    };
    for (size_t i = 0; i < sizeof kDates / sizeof kDates[0]; ++i) {
        BoxInit(&box, 32);
        ExpectText("ORXDateTimeToStr", ORXDateTimeToStr(kDates[i].value, box.bytes, box.size), &box,
                   kDates[i].dateTime);
        BoxInit(&box, 32);
        ExpectText("ORXDateToStr", ORXDateToStr(kDates[i].value, box.bytes, box.size), &box, kDates[i].date);
        BoxInit(&box, 32);
        ExpectText("ORXTimeToStr", ORXTimeToStr(kDates[i].value, box.bytes, box.size), &box, kDates[i].time);
    }
    BoxInit(&box, 32);
    /* The time is At(kMarch1st2015, 23, 59, 59, 999). After millisecond rounding the 999 ms are
       dropped from the seconds, not carried into the next day. */
    ExpectText("the last millisecond of a day",
               ORXDateTimeToStr(At(kMarch1st2015, 23, 59, 59, 999), box.bytes, box.size), &box, "01.03.2015 23:59:59");
    /* 2958466 is the day after 31.12.9999 (2958465), and the huge magnitudes lie far outside the
       calendar too. */
    const double outside[] = {2958466.0, -693594.0, 1e300, -1e300};
    for (size_t i = 0; i < sizeof outside / sizeof outside[0]; ++i) {
        BoxInit(&box, 32);
        ExpectRefused("ORXDateTimeToStr(outside the calendar)", ORXDateTimeToStr(outside[i], box.bytes, box.size),
                      &box);
    }
    BoxInit(&box, 32);
    /* strtod builds the NaN while the program runs. */
    ExpectRefused("ORXDateTimeToStr(NaN)", ORXDateTimeToStr(strtod("nan", NULL), box.bytes, box.size), &box);
}
