/* A small check harness for the C hosts of liborbtools: failures are
 * counted and printed with their place; text results are checked in buffers
 * with canary bytes behind them, so a write past the size given is seen. */
#ifndef ORB_CHECK_H
#define ORB_CHECK_H

#include "OrbTools.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

extern int gFailures;

void Fail(const char* file, int line, const char* format, ...);
#define CHECK(condition, ...) ((condition) ? (void)0 : Fail(__FILE__, __LINE__, __VA_ARGS__))

enum { kBoxCapacity = 1024, kCanarySize = 16 };

/* The first size bytes are the caller's buffer; the canary follows them. */
typedef struct TTextBox {
    char bytes[kBoxCapacity + kCanarySize];
    int32_t size;
} TTextBox;

/* Fills the whole box with the canary byte and sets the size given to exports. */
void BoxInit(TTextBox* box, int32_t size);
bool BoxIntact(const TTextBox* box);

/* A text export's answer: the size it needs, the text written whole, the
 * canary untouched. */
void ExpectText(const char* what, int32_t returned, const TTextBox* box, const char* expected);
/* A refused call: -1 and an empty text (when the box has room for one). */
void ExpectRefused(const char* what, int32_t returned, const TTextBox* box);

/* A file of exactly these bytes; false when any of them, or the flush, did
 * not go in. */
bool WriteWholeFile(const char* path, const void* bytes, size_t size);

/* Each section checks one family of exports. */
void CheckTextConventions(void);
void CheckPacketCodec(void);
void CheckBitsAndStrings(void);
void CheckRoutesAndPacketTexts(void);
void CheckNumbersAndAddresses(void);
void CheckTextUtilities(void);
void CheckFilesAndVersion(void);
void CheckValidationAndDates(void);
void CheckTimeSteps(void);
void CheckTickTimers(void);

#endif
