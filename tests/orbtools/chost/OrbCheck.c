/*
 * Implements the harness declared in OrbCheck.h: Fail adds to gFailures and prints file:line:
 * message on stderr, and CHECK calls it when a condition is false. BoxInit fills the whole box
 * with the canary byte before an export writes to it; BoxIntact then checks the kCanarySize bytes
 * after the size given, and ExpectText and ExpectRefused join that check with the return value and
 * the text.
 */
#include "OrbCheck.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

enum { kCanaryByte = 0x5A };

int gFailures = 0;

void Fail(const char* file, int line, const char* format, ...) {
    va_list args;
    ++gFailures;
    fprintf(stderr, "%s:%d: ", file, line);
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

bool WriteWholeFile(const char* path, const void* bytes, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    /* The file is closed even when the write or flush failed, and a failed close counts as a
       failure too. */
    const bool written = fwrite(bytes, 1, size, file) == size && fflush(file) == 0;
    return fclose(file) == 0 && written;
}

void BoxInit(TTextBox* box, int32_t size) {
    memset(box->bytes, kCanaryByte, sizeof box->bytes);
    box->size = size;
}

bool BoxIntact(const TTextBox* box) {
    /* A size of zero or less puts the canary at the very start of the box. */
    const int32_t start = box->size > 0 ? box->size : 0;
    for (int32_t i = start; i < start + kCanarySize; ++i)
        if ((unsigned char)box->bytes[i] != kCanaryByte)
            return false;
    return true;
}

void ExpectText(const char* what, int32_t returned, const TTextBox* box, const char* expected) {
    /* The expected return counts bytes with the NUL: "ab" needs 3. */
    const int32_t needed = (int32_t)strlen(expected) + 1;
    CHECK(returned == needed, "%s: returned %d, expected %d", what, (int)returned, (int)needed);
    CHECK(BoxIntact(box), "%s: wrote past the buffer", what);
    if (needed <= box->size)
        CHECK(strcmp(box->bytes, expected) == 0, "%s: \"%s\", expected \"%s\"", what, box->bytes, expected);
    else if (box->size > 0)
        CHECK(box->bytes[0] == '\0', "%s: a text that does not fit must leave an empty text", what);
}

void ExpectRefused(const char* what, int32_t returned, const TTextBox* box) {
    CHECK(returned == -1, "%s: returned %d, expected -1", what, (int)returned);
    CHECK(BoxIntact(box), "%s: wrote past the buffer", what);
    if (box->size > 0)
        CHECK(box->bytes[0] == '\0', "%s: a refused call must leave an empty text", what);
}
