// The device-window base: the close rule and the console's trace, which is
// for developers who switch it on.
#include "FakeLink.h"
#include "TraceCapture.h"
#include "core/LinkTrace.h"
#include "devices/ConsoleTrace.h"
#include "devices/DeviceWindow.h"
#include "protocol/ProtocolTrace.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceWindowClose, RefusedWhileBusyOrContinuouslyPolling) {
    struct Case {
        bool busy;
        bool continuous;
        bool mayClose;
        const char* trace;
    } cases[] = {{false, false, true, ""},
                 {true, false, false, "close refused: a request runs"},
                 {false, true, false, "close refused: continuous polling is on"},
                 {true, true, false, "close refused: a request runs"}};
    for (const auto& c : cases) {
        TTraceCapture trace;
        TFakeLink link;
        link.busy = c.busy;
        link.selected.ContinuousPoll = c.continuous;
        EXPECT_EQ(DeviceWindowMayClose(link), c.mayClose) << c.busy << c.continuous;
        EXPECT_EQ(trace.Lines("desk.console"), *c.trace ? QStringList{c.trace} : QStringList{});
    }
}

// The traces are for developers who ask for them: nothing is said by default.
TEST(DeveloperTrace, OffUnlessSwitchedOn) {
    for (const QLoggingCategory* category : {&lcDeskLink(), &lcDeskProtocol(), &lcDeskConsole()}) {
        EXPECT_FALSE(category->isDebugEnabled()) << category->categoryName();
        EXPECT_FALSE(category->isInfoEnabled()) << category->categoryName();
    }
    TFakeLink link;
    link.busy = true;
    TTraceCapture trace(QStringLiteral("desk.protocol.debug=true"));
    DeviceWindowMayClose(link);
    EXPECT_TRUE(trace.Lines("desk.console").isEmpty());
}

}  // namespace
