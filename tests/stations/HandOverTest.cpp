// The hand-over to another configurator: the program, its one argument and
// its folder, and a program that cannot start.
#include "stations/HandOver.h"

#include <gtest/gtest.h>

namespace {

TEST(HandOver, StartsTheProgramWithTheIdAsItsOnlyArgument) {
    TStancDescription station;
    station.Id = 17;
    station.Program = "conf/abc.exe";
    TProgramStart start = HandOverStart(station, "/opt/desk");
    EXPECT_EQ(start.Program, "/opt/desk/conf/abc.exe");  // no change of case
    EXPECT_EQ(start.Arguments, QStringList{"17"});
    EXPECT_EQ(start.WorkingFolder, "/opt/desk/conf");

    station.Program = "tool; rm -rf x";  // a name, not a command line
    station.Directory = "/work/there";
    start = HandOverStart(station, "/opt/desk");
    EXPECT_EQ(start.Program, "/opt/desk/tool; rm -rf x");
    EXPECT_EQ(start.Arguments, QStringList{"17"});
    EXPECT_EQ(start.WorkingFolder, "/work/there");
}

TEST(HandOver, ProgramThatCannotStartIsReported) {
    TQtProgramStarter starter;
    EXPECT_FALSE(starter.StartDetached({"/nonexistent/program", {"1"}, {}}));
}

}  // namespace
