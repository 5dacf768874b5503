// The sample controller that scripts/run.sh starts: on a fresh machine every
// window that reads the controller must find something, so the scenario the
// script prints is loaded into the controller model and read through the
// product's request classes as those windows read it.
#include "ExternalTool.h"
#include "FakeLink.h"
#include "controller/ControllerModel.h"
#include "messages/TC65.h"
#include "messages/TC65Consts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <bit>

namespace {

QJsonObject SampleController() {
    const TToolRun run = RunTool(QStringLiteral("bash"), {QStringLiteral(SAMPLE_SCENARIO_SCRIPT)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument scenario = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_TRUE(scenario.isObject()) << error.errorString().toStdString();
    return scenario.object().value(QStringLiteral("controller")).toObject();
}

struct SampleScenario : ::testing::Test {
    TControllerModel model{SampleController()};
    TFakeLink link;
    TSelectedState state;

    SampleScenario() {
        link.password.Password = 5907;
        link.answer = [this](const std::vector<uint8_t>& message) { return model.HandleRequest(message).message; };
    }

    std::unique_ptr<TC65Response> Run(const TC65Request& request) { return request.Execute(link, state); }
};

TEST_F(SampleScenario, EveryEventRegisterHasKnownEventsInTheEventsWindowsFirstInterval) {
    // The events window first asks for the days since midnight a week ago.
    const QDateTime now = QDateTime::currentDateTime();
    const TDateTime start = QDateTimeToDateTime(QDateTime(now.date().addDays(-7), QTime(0, 0)));
    const TDateTime end = QDateTimeToDateTime(now);
    for (uint8_t registrator = 0; registrator < tc65::kRegistratorCount; ++registrator) {
        SCOPED_TRACE(int(registrator));
        TC65Request request(tc65::ReadEvents(registrator));
        request.AddDateTime(start);
        request.AddDateTime(end);
        const auto response = Run(request);
        ASSERT_NE(response, nullptr);
        int events = 0;
        while (const auto event = response->ReadEvent()) {
            ++events;
            EXPECT_NE(EventCodeText(int(event->Code)), QStringLiteral("Неизвестный код события")) << event->Code;
        }
        EXPECT_GT(events, 0);
    }
}

TEST_F(SampleScenario, ChannelsInputsStateTextAndTheSignalQuery) {
    const auto channels = Run(TC65Request(6, 0));
    ASSERT_NE(channels, nullptr);
    EXPECT_FALSE(channels->ReadString().isEmpty()) << "at least one channel";

    const auto stateText = Run(TC65Request(6, 1));
    ASSERT_NE(stateText, nullptr);
    EXPECT_FALSE(stateText->ReadString().isEmpty());

    // Some of the ten inputs closed, some open.
    const auto inputs = Run(TC65Request(5, 0));
    ASSERT_NE(inputs, nullptr);
    const int open = std::popcount(inputs->ReadDWord() & 0x3FFu);
    EXPECT_GT(open, 0);
    EXPECT_LT(open, 10);

    TC65Request at(3, 5);
    at.AddString(QStringLiteral("AT+CSQ"));
    const auto answer = Run(at);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->ReadString().contains(QStringLiteral("+CSQ:")));
}

}  // namespace
