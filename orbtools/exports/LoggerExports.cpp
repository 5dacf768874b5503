// Exports of the logger bridge.
#include "OrbToolsHost.h"
#include "core/LoggerBridge.h"
#include "exports/CConventions.h"

using namespace orb;

extern "C" {

ORB_API bool AddMsgToLogger(uint8_t type, const char* source, const char* prefix, const char* text, TLogger* taskLogger,
                            TLogger* logger) noexcept {
    // All three texts are checked before anything is logged, so a text that is not UTF-8 logs
    // nothing; NULL is logged as the empty text.
    return Guarded(false, [&] {
        const auto sourceText = TextIn(source);
        const auto prefixText = TextIn(prefix);
        const auto messageText = TextIn(text);
        if (!sourceText || !prefixText || !messageText)
            return false;
        // Qualified with orb:: because the unqualified name would resolve to this export itself.
        orb::AddMsgToLogger(type, *sourceText, *prefixText, *messageText, taskLogger, logger);
        return true;
    });
}

ORB_API bool AddToLogger(TCSUserTask* task, uint8_t type, const char* source, const char* text,
                         TLogger* logger) noexcept {
    // The same checks, with the task in place of the prefix text.
    return Guarded(false, [&] {
        const auto sourceText = TextIn(source);
        const auto messageText = TextIn(text);
        if (!sourceText || !messageText)
            return false;
        orb::AddToLogger(task, type, *sourceText, *messageText, logger);
        return true;
    });
}

}  // extern "C"
