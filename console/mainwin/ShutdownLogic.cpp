#include "ShutdownLogic.h"

#include "devices/ConsoleTrace.h"

bool TShutdownLogic::TryClose() {
    if (closed_)
        return true;
    if (!link_.Closing()) {
        window_.StopAutoPoll();
        if (link_.LineConnected())
            link_.HangUp();
        // After the hang-up, which ends by clearing the abort flag: asked
        // before it, a request running on the line would go on to its last
        // time-out and retry, and the close would wait for it.
        if (link_.Busy())
            link_.Abort();
    }
    link_.SetClosing();
    if (MustWait())
        return false;
    if (link_.LineConnected())
        link_.HangUp();
    link_.ClosePort();
    QString error;
    if (!window_.WriteSettings(error))
        boxes_.ShowError(error);
    window_.CloseChildren();
    closed_ = true;
    return true;
}

bool TShutdownLogic::MustWait() {
    // A request that went on after the close would come back to a released
    // link: it ends first (it sees the abort at its next wait).
    if (link_.Busy()) {
        qCDebug(lcDeskConsole) << "main window close refused: a request runs";
        return true;
    }
    if (link_.DialWaitDepth() > 0) {
        qCDebug(lcDeskConsole) << "main window close refused: a dial-up wait runs";
        return true;
    }
    if (!window_.ReleasePlugins()) {
        qCDebug(lcDeskConsole) << "main window close refused: a plug-in is busy";
        return true;
    }
    return false;
}
