/* A C11 host of the family configuration exports. The status texts are read
 * when the library loads, so the host runs twice: first over an empty store
 * (the defaults), then, started again by itself, over a copy of the fixture
 * store given as its argument.
 *
 *     orbtools_config_host <family-registry.ini>
 */
#define _POSIX_C_SOURCE 200809L

#include "OrbCheck.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

/* Name of the environment variable whose presence marks the second round; its value is the
   temporary folder holding the copied store, which main hands to the open-counting check and
   removes at the end. */
static const char* const kFixtureRound = "ORB_CONFIG_HOST_FIXTURE";

/* True when list holds exactly count items whose texts match texts in order; a NULL objects array
   skips the Object comparison and a NULL list never matches. With count 0 neither array is read,
   so ExpectStatus may pass NULL. */
static bool ListIs(const TOrbStringList* list, const char* const* texts, const intptr_t* objects, int32_t count) {
    if (!list || list->Count != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (strcmp(list->Items[i].Text, texts[i]) != 0 || (objects && list->Items[i].Object != objects[i]))
            return false;
    return true;
}

/* Dumps each item as [text|object] on stderr after a failed comparison; a NULL list prints the
   label alone. */
static void PrintList(const char* what, const TOrbStringList* list) {
    fprintf(stderr, "%s:", what);
    for (int32_t i = 0; list && i < list->Count; ++i)
        fprintf(stderr, " [%s|%ld]", list->Items[i].Text, (long)list->Items[i].Object);
    fputc('\n', stderr);
}

/* The status texts of status with format, compared line by line. */
static void ExpectStatus(uint64_t status, const char* format, bool addValid, const char* const* lines, int32_t count) {
    /* A return other than 0 counts as one failure; the list is compared either way, and a mismatch
       adds a second failure and prints what came back. */
    TOrbStringList* list = OrbStringListMake();
    CHECK(ORXStatusToStringList(0, list, addValid, status, format) == 0, "status %llx refused",
          (unsigned long long)status);
    if (!ListIs(list, lines, NULL, count)) {
        Fail(__FILE__, __LINE__, "status %llx with \"%s\"", (unsigned long long)status, format ? format : "(null)");
        PrintList("  got", list);
    }
    OrbStringListFree(list);
}

/* First round: every lookup fails and leaves the caller's buffer alone, ICR support reads as on,
   and the status texts are the library's built-in ones. */
static void CheckWithoutStore(void) {
    TTextBox box;
    BoxInit(&box, 64);
    /* A known text in the buffer, so a refused call is seen to write nothing, not even an empty
       text; both calls also accept NULL for the needed size. */
    strcpy(box.bytes, "kept");
    CHECK(!ParIdIndexOf(7, box.bytes, box.size, NULL) && strcmp(box.bytes, "kept") == 0, "ParIdIndexOf without store");
    CHECK(!GetOrbelineComServerFileName(box.bytes, box.size, NULL) && strcmp(box.bytes, "kept") == 0,
          "GetOrbelineComServerFileName without store");
    CHECK(ThereIsICRSupport(), "ICR support is the default");

    TOrbStringList* list = OrbStringListMake();
    OrbStringListAppend(list, "as it was", 5);
    const char* const asItWas[] = {"as it was"};
    CHECK(!FillBLDList(list) && ListIs(list, asItWas, NULL, 1), "FillBLDList without a BLD key keeps the list");
    /* The list handed in still holds an item, yet the call must hand back, through the pointer, a
       list with no items. */
    CHECK(CreateAndReadPortList(&list) && list && list->Count == 0, "no port key: an empty list");
    OrbStringListFree(list);

    const char* const valid[] = {"Достоверное значение"};
    const char* const defaults[] = {"Сбой по питанию УСПД", "бит №9", "Коммерческие данные", "бит №40"};
    /* Status 0 gives the single valid line only when addValid is set; without it the list stays
       empty. */
    ExpectStatus(0, "", true, valid, 1);
    ExpectStatus(0, "", false, NULL, 0);
    /* Bits 1 and 31 have named texts, bits 9 and 40 come out as numbered lines, and all four
       appear in bit order with a NULL format. */
    ExpectStatus((1ULL << 1) | (1ULL << 9) | (1ULL << 31) | (1ULL << 40), NULL, false, defaults, 4);
}

/* Second round, over the fixture copy: a parameter text, the ICR switch and the driver list as the
   fixture sets them. */
static void CheckParametersAndDrivers(void) {
    TTextBox box;
    BoxInit(&box, 64);
    int32_t needed = 0;
    /* The needed size counts bytes with the NUL: four two-byte letters plus one gives 9. */
    CHECK(ParIdIndexOf(7, box.bytes, box.size, &needed) && strcmp(box.bytes, "Семь") == 0 && needed == 9,
          "ParIdIndexOf 7 (not \"07\")");
    CHECK(!ParIdIndexOf(8, box.bytes, box.size, NULL), "ParIdIndexOf of a missing id");
    BoxInit(&box, 4);
    /* A 4-byte box for a text that needs 7 (six bytes and the NUL): the call fails, reports 7 and
       writes nothing behind the box. */
    CHECK(!ParIdIndexOf(12, box.bytes, box.size, &needed) && needed == 7 && BoxIntact(&box), "a text too long");
    CHECK(!ThereIsICRSupport(), "ICR support switched off");

    TOrbStringList* list = OrbStringListMake();
    /* A stale item, so FillBLDList is seen to replace the list's content rather than add to it. */
    OrbStringListAppend(list, "replaced", 0);
    const char* const drivers[] = {"Firebird=fb.so"};
    const intptr_t ids[] = {3};
    CHECK(FillBLDList(list), "FillBLDList");
    /* PrintList must run on a mismatch, so the failure is counted by hand instead of through
       CHECK. */
    if (!ListIs(list, drivers, ids, 1))
        PrintList("FillBLDList", list), ++gFailures;
    CHECK(!FillBLDList(NULL), "FillBLDList of NULL");
    OrbStringListFree(list);
}

/* The port list as Python's configparser reads the store file: "name:value"
 * for each value, the value's UTF-8 bytes in hex, separated by blanks. */
static void PortsByConfigParser(const char* storePath, char* line, size_t size) {
    /* configparser gives a second reading of the file the library wrote. RawConfigParser does no %
       interpolation, so a value like "100% %(x)s" comes through unchanged; the raw string keeps
       the section name's backslashes. Only the first line of output is kept. */
    char command[1024];
    snprintf(command, sizeof command,
             "/usr/bin/python3 -c 'import configparser,sys; p=configparser.RawConfigParser(); "
             "p.read(sys.argv[1], encoding=\"utf-8\"); s=p[r\"Software\\K&V\\Orbeline2000\\ComServer\\Ports\"]; "
             "print(\" \".join(k+\":\"+s[k].encode().hex() for k in s))' '%s'",
             storePath);
    FILE* reader = popen(command, "r");
    /* An empty text when python3 cannot start or prints nothing, so the comparison fails instead
       of reading an unset buffer. */
    line[0] = '\0';
    CHECK(reader && fgets(line, (int)size, reader), "configparser read the store");
    if (reader)
        pclose(reader);
    /* print ends its output with a newline that the expected text lacks. */
    line[strcspn(line, "\n")] = '\0';
}

/* What PortsByConfigParser gives for values named 0, 1, ... */
static void PortsAsListed(const char* const* values, int32_t count, char* line, size_t size) {
    /* Builds the same shape from the values: {"ab", ""} gives "0:6162 1:". snprintf returns the
       length it wanted, so used can pass size, and the guards then stop both loops. */
    size_t used = 0;
    line[0] = '\0';
    for (int32_t i = 0; i < count && used < size; ++i) {
        used += (size_t)snprintf(line + used, size - used, "%s%d:", i ? " " : "", (int)i);
        for (const char* c = values[i]; *c && used < size; ++c)
            used += (size_t)snprintf(line + used, size - used, "%02x", (unsigned char)*c);
    }
}

static void ExpectConfigParserSees(const char* storePath, const char* const* values, int32_t count) {
    char seen[4096];
    char expected[4096];
    PortsByConfigParser(storePath, seen, sizeof seen);
    PortsAsListed(values, count, expected, sizeof expected);
    CHECK(strcmp(seen, expected) == 0, "configparser sees \"%s\", not \"%s\"", seen, expected);
}

static void CheckPortList(const char* storePath) {
    TOrbStringList* list = NULL;
    const char* const ports[] = {"not a number", "one", "two", "ten"};
    CHECK(CreateAndReadPortList(&list) && ListIs(list, ports, NULL, 4), "ports in the numeric order of their names");
    /* The write takes the list over: it is freed and the pointer set to NULL, on success here and
       on refusal below. */
    CHECK(WriteAndFreePortList(&list) && list == NULL, "WriteAndFreePortList");
    CHECK(CreateAndReadPortList(&list) && ListIs(list, ports, NULL, 4), "the written list reads back");
    ExpectConfigParserSees(storePath, ports, 4);

    /* A line break in a line: nothing stored, the list freed all the same. */
    OrbStringListAppend(list, "smuggled\n[Other]", 0);
    CHECK(!WriteAndFreePortList(&list) && list == NULL, "a line break is refused");
    CHECK(CreateAndReadPortList(&list) && ListIs(list, ports, NULL, 4), "the old list stays");
    OrbStringListFree(list);
    /* Both calls refuse a NULL pointer to the list pointer. */
    CHECK(!WriteAndFreePortList(NULL) && !CreateAndReadPortList(NULL), "NULL refused");
}

/* Port lines that an INI line would change if written as they are come
 * back byte for byte; the file stays one that configparser reads, with such
 * a value between double quotes and any other as it stands. */
static void CheckLinesKeptByteForByte(const char* storePath) {
    /* Each case pairs a line with what configparser returns after the write. configparser strips
       blanks around a value and keeps quote characters, so the second column shows the file's
       quoting: leading or trailing blanks of any kind, the no-break space included, bring a pair
       of quotes, as do two of the values already between quotes; =, ;, #, [ and % stay as written. */
    static const struct {
        const char* line;
        const char* written; /* as an independent reader sees it */
    } kCases[] = {
        {" COM1:9600", "\" COM1:9600\""},
        {"COM2:9600 ", "\"COM2:9600 \""},
        {"\t\vblanks of every kind\f ", "\"\t\vblanks of every kind\f \""},
        {"\xC2\xA0no-break space", "\"\xC2\xA0no-break space\""},
        {" Порт «ЦУП» ", "\" Порт «ЦУП» \""},
        {"Порт №2", "Порт №2"},
        {"a=b = c", "a=b = c"},
        {"; not a comment", "; not a comment"},
        {"# not a comment", "# not a comment"},
        {"[not a section]", "[not a section]"},
        {"\"quoted", "\"quoted"},
        {"\"both ends\"", "\"both ends\""},
        {"\"prog\" \"two words\"", "\"prog\" \"two words\""},
        {"\" blanks in quotes \"", "\"\" blanks in quotes \"\""},
        {"\"\" \"\"", "\"\"\" \"\"\""},
        {"\"", "\""},
        {"\"\"", "\"\""},
        {"tail\"", "tail\""},
        {"100% %(x)s", "100% %(x)s"},
        {"", ""},
    };
    enum { kCount = sizeof kCases / sizeof kCases[0] };
    const char* lines[kCount];
    const char* written[kCount];
    TOrbStringList* list = OrbStringListMake();
    for (int32_t i = 0; i < kCount; ++i) {
        lines[i] = kCases[i].line;
        written[i] = kCases[i].written;
        OrbStringListAppend(list, lines[i], 0);
    }
    CHECK(WriteAndFreePortList(&list) && list == NULL, "lines with blanks, quotes and signs stored");
    CHECK(CreateAndReadPortList(&list), "the stored lines read");
    /* Compared by position; the i < Count guard lets a short list report "(none)" instead of
       reading past its end, and the count is checked on its own below. */
    for (int32_t i = 0; list && i < kCount; ++i)
        CHECK(i < list->Count && strcmp(list->Items[i].Text, lines[i]) == 0, "line %d \"%s\" came back as \"%s\"",
              (int)i, lines[i], i < list->Count ? list->Items[i].Text : "(none)");
    CHECK(list && list->Count == kCount, "%d lines came back", list ? (int)list->Count : -1);
    ExpectConfigParserSees(storePath, written, kCount);
    OrbStringListFree(list);
}

/* The calls that read the store, each counted by the times the store file
 * is opened (inotify on its folder): one reading per call, however many
 * drivers, ports or values the file holds. */
static void CallParIdIndexOf(void) {
    char text[64];
    CHECK(ParIdIndexOf(12, text, sizeof text, NULL), "ParIdIndexOf 12");
}

static void CallFillBLDList(void) {
    TOrbStringList* list = OrbStringListMake();
    CHECK(FillBLDList(list), "FillBLDList");
    OrbStringListFree(list);
}

static void CallCreateAndReadPortList(void) {
    TOrbStringList* list = NULL;
    /* Runs before CheckPortList rewrites the store, so the fixture's four ports are still there. */
    CHECK(CreateAndReadPortList(&list) && list->Count == 4, "CreateAndReadPortList");
    OrbStringListFree(list);
}

static void CallWriteAndFreePortList(void) {
    TOrbStringList* list = OrbStringListMake();
    const char* const ports[] = {"not a number", "one", "two", "ten"};
    for (int i = 0; i < 4; ++i)
        OrbStringListAppend(list, ports[i], 0);
    /* Writes back the same four ports so the later checks still find the fixture's list; the call
       frees the list itself. */
    CHECK(WriteAndFreePortList(&list), "WriteAndFreePortList");
}

static void CheckEachCallReadsTheStoreOnce(const char* folder) {
    static const struct {
        const char* what;
        void (*call)(void);
    } kCalls[] = {
        {"ParIdIndexOf", CallParIdIndexOf},
        {"FillBLDList", CallFillBLDList},
        {"CreateAndReadPortList", CallCreateAndReadPortList},
        {"WriteAndFreePortList", CallWriteAndFreePortList},
    };
    /* Non-blocking, so read fails once the queue is drained, which ends the reading loop below. */
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    /* Closes are watched too: the kernel merges repeated events that follow
     * each other unread, and an open between two closes is never merged. */
    CHECK(watcher >= 0 && inotify_add_watch(watcher, folder, IN_OPEN | IN_CLOSE) >= 0, "a watch on the store's folder");
    if (watcher < 0)
        return;
    /* Events are drained right after each call, so each count belongs to that call alone. */
    for (size_t i = 0; i < sizeof kCalls / sizeof kCalls[0]; ++i) {
        kCalls[i].call();
        int opens = 0;
        /* Aligned so that the cast to struct inotify_event at the start of each record is valid. */
        _Alignas(struct inotify_event) char events[16384];
        for (ssize_t length; (length = read(watcher, events, sizeof events)) > 0;)
            for (char* at = events; at < events + length;) {
                const struct inotify_event* event = (const struct inotify_event*)at;
                /* Only opens of machine.ini, the name RestartOverFixture gives the copy, are
                   counted; events with len 0 concern the folder itself and carry no name. */
                opens += (event->mask & IN_OPEN) && event->len > 0 && strcmp(event->name, "machine.ini") == 0;
                /* Each record is the fixed header followed by len bytes of name, padding included. */
                at += sizeof(struct inotify_event) + event->len;
            }
        CHECK(opens == 1, "%s opened the store %d times", kCalls[i].what, opens);
    }
    close(watcher);
}

static void CheckStatusTexts(void) {
    const char* const valid[] = {"Всё в порядке"};
    ExpectStatus(0, "", true, valid, 1);
    /* The store's format is text apart from one integer directive. */
    const char* const overridden[] = {"bit %n %s #000 %d", "Пересчитано", "bit %n %s #040 %d"};
    ExpectStatus(1ULL | (1ULL << 5) | (1ULL << 40), "", false, overridden, 3);
    const char* const letterFirst[] = {"N12"};
    /* addValid is set, yet a nonzero status adds no valid line: only bit 12, written as N and the
       number. */
    ExpectStatus(1ULL << 12, "N%.d", true, letterFirst, 1);
    const char* const zero[] = {"0", "Сбой по питанию УСПД"};
    /* Bit 0 under %.d comes out as "0", where printf prints nothing for zero at precision zero;
       bit 1 keeps its named text. */
    ExpectStatus(3, "%.d", true, zero, 2);
    const char* const formats[] = {"[   63|%d%|%x]"};
    /* Only the first integer directive takes the bit number, here padded to width 5; %% becomes %,
       and the later %d and %x stay as text. */
    ExpectStatus(1ULL << 63, "[%5.d|%d%%|%x]", false, formats, 1);

    /* Widths and precisions stop at 64 characters, as printf's would be. */
    char wide[80];
    char precise[80];
    /* printf builds the expected texts: 62 blanks, or 62 zeros, before 12. */
    snprintf(wide, sizeof wide, "%64d", 12);
    snprintf(precise, sizeof precise, "%.64d", 12);
    const char* const capped[] = {wide, precise};
    ExpectStatus(1ULL << 12, "%99d", false, capped, 1);
    /* A precision beyond the range of int gives the same text as 64. */
    ExpectStatus(1ULL << 12, "%.4000000000d", false, capped + 1, 1);

    TOrbStringList* list = OrbStringListMake();
    CHECK(ORXStatusToStringList(0, NULL, true, 1, "") == kOrbInvalidArgument, "NULL list");
    /* The format is checked before any line is added, so the list stays empty. */
    CHECK(ORXStatusToStringList(0, list, true, 1, "\xFF%d") == kOrbInvalidArgument && list->Count == 0,
          "a format that is not UTF-8");
    OrbStringListFree(list);
}

/* Request numbers run through 129..255 one at a time and wrap from 255 to 129; 300 calls outnumber
   the 127 values, so the wrap is crossed at least once. The loop stops at the first break instead
   of reporting every later step. */
static void CheckRequestNumbers(void) {
    int previous = GetBLDMaket();
    CHECK(previous >= 129 && previous <= 255, "first number %d", previous);
    for (int i = 0; i < 300; ++i) {
        const int next = GetBLDMaket();
        const int expected = previous == 255 ? 129 : previous + 1;
        if (next != expected) {
            Fail(__FILE__, __LINE__, "after %d came %d", previous, next);
            break;
        }
        previous = next;
    }
}

/* Copies the fixture into a folder of its own and starts this program again
 * with the store there. */
static int RestartOverFixture(char** argv) {
    /* mkdtemp fills in the XXXXXX in place, so folder then holds the path it created. */
    char folder[] = "/tmp/orbtools-config-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    char store[256];
    char command[768];
    snprintf(store, sizeof store, "%s/machine.ini", folder);
    snprintf(command, sizeof command, "cp '%s' '%s'", argv[1], store);
    if (system(command) != 0)
        return 1;
    /* The library finds the store through DESK_MACHINE_REGISTRY; kFixtureRound makes the next run
       take the second-round branch of main. */
    setenv("DESK_MACHINE_REGISTRY", store, 1);
    setenv(kFixtureRound, folder, 1);
    if (fflush(stdout) != 0) /* the first round's line, before the process is replaced */
        return 1;
    /* The same arguments again, so the argc check passes; execv returns only on failure. */
    execv("/proc/self/exe", argv);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <family-registry.ini>\n", argv[0]);
        return 2;
    }
    const char* folder = getenv(kFixtureRound);
    if (!folder) {
        CheckWithoutStore();
        printf("%-32s %s\n", "configuration without store", gFailures == 0 ? "ok" : "FAILED");
        /* The second round starts only after a clean first one; on success RestartOverFixture does
           not return. */
        return gFailures == 0 ? RestartOverFixture(argv) : 1;
    }
    CheckParametersAndDrivers();
    CheckEachCallReadsTheStoreOnce(folder);
    CheckPortList(getenv("DESK_MACHINE_REGISTRY"));
    CheckLinesKeptByteForByte(getenv("DESK_MACHINE_REGISTRY"));
    CheckStatusTexts();
    CheckRequestNumbers();
    printf("%-32s %s\n", "configuration over the fixture", gFailures == 0 ? "ok" : "FAILED");
    char command[512];
    /* The folder goes after the checks; a failed removal makes the run fail even when every check
       passed. */
    snprintf(command, sizeof command, "rm -rf '%s'", folder);
    if (system(command) != 0)
        return 1;
    return gFailures == 0 ? 0 : 1;
}
