/* A C11 host of liborbtools, linked by name and using OrbTools.h alone:
 * the worked examples of every plain export, each refusal with the record
 * compared byte for byte, and canaries after every buffer. A new family adds
 * its section here. */
#include "OrbCheck.h"

#include <stdio.h>

int main(void) {
    static const struct {
        const char* name;
        void (*run)(void);
    } kSections[] = {
        {"text conventions", CheckTextConventions},
        {"packet codec", CheckPacketCodec},
        {"bits and strings", CheckBitsAndStrings},
        {"routes and packet texts", CheckRoutesAndPacketTexts},
        {"numbers and integer addresses", CheckNumbersAndAddresses},
        {"text utilities", CheckTextUtilities},
        {"files and version", CheckFilesAndVersion},
        {"validation and date texts", CheckValidationAndDates},
        {"time steps", CheckTimeSteps},
        {"tick timers and zone time", CheckTickTimers},
    };
    for (size_t i = 0; i < sizeof kSections / sizeof kSections[0]; ++i) {
        const int before = gFailures;
        kSections[i].run();
        printf("%-32s %s\n", kSections[i].name, gFailures == before ? "ok" : "FAILED");
    }
    return gFailures == 0 ? 0 : 1;
}
