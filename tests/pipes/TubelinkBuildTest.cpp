// What the built library shows the world: exactly the eight exports; and the
// operator program loads it by name.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <set>
#include <string>

// Reads the operator program's dynamic section. A NEEDED entry naming libtubelink.so shows that
// the program loads the library by that name and not by a path. The expected text copies readelf's
// own column spacing exactly.
TEST(TubelinkBuild, TheOperatorProgramLinksTheLibraryByName) {
    QProcess readelf;
    readelf.start("readelf", {"--dynamic", DESKTC65_PATH});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    EXPECT_TRUE(readelf.readAllStandardOutput().contains("(NEEDED)             Shared library: [libtubelink.so]"));
}

TEST(TubelinkBuild, TheLibraryExportsExactlyTheEightFunctions) {
    QProcess readelf;
    readelf.start("readelf", {"--dyn-syms", "--wide", TUBELINK_LIBRARY_PATH});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    std::set<std::string> exported;
    // Num: Value Size Type Bind Vis Ndx Name
    const QRegularExpression symbol(R"(^\s*\d+:\s+\S+\s+\d+\s+\S+\s+(GLOBAL|WEAK)\s+\S+\s+(\S+)\s+(\S+))");
    for (const QByteArray& line : readelf.readAllStandardOutput().split('\n')) {
        const auto match = symbol.match(QString::fromUtf8(line));
        // Group 1 is the binding, so LOCAL symbols never match at all. Group 2 is the section
        // index, where UND marks a symbol the library imports rather than defines. Group 3 is the
        // name, which section('@', 0, 0) cuts at its first '@', so "PipeWrite@@tag" counts as
        // "PipeWrite".
        if (match.hasMatch() && match.captured(2) != "UND")
            exported.insert(match.captured(3).section('@', 0, 0).toStdString());
    }
    EXPECT_EQ(exported, (std::set<std::string>{"CreatePipeChannel", "CreatePipeChannelEx", "ConnectToPipeChannel",
                                               "ConnectToPipeChannelEx", "PipeWrite", "ClosePipeChannel",
                                               "UseMessageQueueToNotify", "GetAPIHandleByUserHandle"}));
}
