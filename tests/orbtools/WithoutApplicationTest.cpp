// A host without a QApplication: the widget exports show nothing and fail.
#include "OrbToolsHost.h"

#include <gtest/gtest.h>

namespace {

TEST(WidgetExports, WithoutAQApplicationTheyFailAndTouchNothing) {
    // Never dereferenced: the exports refuse before they look at the object.
    alignas(16) unsigned char standIn[256] = {};
    EXPECT_FALSE(AutoFillDefault(reinterpret_cast<QLineEdit*>(standIn), 1, "x"));
    EXPECT_EQ(ShowDebugDataSet(reinterpret_cast<QAbstractItemModel*>(standIn)), -1);
}

}  // namespace
