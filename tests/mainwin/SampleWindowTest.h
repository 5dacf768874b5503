// The ground of the main-window tests that need no controller: the sample
// station tables in a temporary program folder and TCP as the port type, so
// that nothing is opened at start.
#pragma once

#include "MainWinTestSupport.h"

#include <gtest/gtest.h>

class TSampleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        folder.WriteSampleTables("127.0.0.1", 4711);
        folder.WriteIni("[Others]\nGlobalPortTyp=4\n");
    }
    TProgramFolder folder;
};
