// Closing the main window in its order: the first attempt stops auto-poll,
// hangs up a dial-up line and asks a running request to abort; the close is
// then refused (and tried again a moment later) while a request still runs,
// while a dial-up wait is in progress, or while a plug-in reports busy; once
// it may go on, the plug-ins are released, the line hung up, the port
// closed, the settings written and the child windows closed, last to first.
// A request is never left to resume into a released link, and a settings
// file that cannot be written is reported without keeping the window open
// with its link already released.
#pragma once

#include "MessageBoxes.h"

#include <QString>

// What the close needs of the link.
class IClosingLink {
public:
    virtual ~IClosingLink() = default;
    virtual bool Closing() = 0;  // a close has been asked for before
    virtual void SetClosing() = 0;
    virtual bool Busy() = 0;   // a request is in progress
    virtual void Abort() = 0;  // asks the running request to end
    // Dial-up or hang-up waits in progress (they serve events, so the close
    // may be handled from inside one).
    virtual int DialWaitDepth() = 0;
    virtual bool LineConnected() = 0;  // a dial-up line is up
    virtual void HangUp() = 0;         // clears an abort asked for before it
    virtual void ClosePort() = 0;
};

// What the close needs of the window.
class IClosingWindow {
public:
    virtual ~IClosingWindow() = default;
    virtual void StopAutoPoll() = 0;  // auto-poll off and its timer stopped
    // Releases the plug-ins one by one; false at the first that is busy,
    // which stays with the ones after it.
    virtual bool ReleasePlugins() = 0;
    // The settings kept across runs; false with the operator's text (naming
    // the file and the reason) when the file was left as it was.
    virtual bool WriteSettings(QString& error) = 0;
    virtual void CloseChildren() = 0;  // last to first
};

class TShutdownLogic {
public:
    // How soon a refused close is tried again.
    static constexpr int kRetryMs = 100;

    TShutdownLogic(IClosingLink& link, IClosingWindow& window, IMessageBoxes& boxes)
        : link_(link), window_(window), boxes_(boxes) {}

    // One attempt: true when the window may close now; false when it must
    // stay and try again in kRetryMs.
    bool TryClose();

private:
    bool MustWait();

    IClosingLink& link_;
    IClosingWindow& window_;
    IMessageBoxes& boxes_;
    bool closed_ = false;
};
