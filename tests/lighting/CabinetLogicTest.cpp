// The lighting cabinet's logic over a scripted link: the opening readings
// and what each failure tells the operator, the indicators of the state
// word, the contactors of each type, and the switch commands.
#include "CabinetLogic.h"
#include "FakeLink.h"
#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;
using Answer = std::optional<Bytes>;

// A refusal answer as the fake link returns it. Each failure path below uses it.
const Bytes kRefused{0xFF, 0, 8};

// Every test shares a fake link answering at station 0x1AAA, and message boxes that record their
// texts instead of showing them.
struct CabinetFixture : ::testing::Test {
    TFakeLink link;
    TScriptedMessageBoxes boxes;

    CabinetFixture() { link.selected.Station.Address = 0x1AAA; }

    // Answers the state word and parameter 125 as given.
    void Script(Answer state, Answer type) {
        // The cabinet reads its state word with a message of kind 5. Every other message is
        // answered as the parameter 125 read, so one script covers the whole opening.
        link.answer = [state, type](const Bytes& message) { return message[0] == 5 ? state : type; };
    }
    // The texts of the boxes shown so far, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes.Shown())
            texts << box.Text;
        return texts;
    }
};

TEST(CabinetLook, ContactorsAndMaskOfEachType) {
    struct Case {
        int type;
        QStringList items;
        TMaskPlace mask;
    };
    // Only types 1 to 3 have contactors, one more each, and each places the mask differently. Type
    // 0, type 4 and any larger value get no contactors and leave the mask where it is.
    const Case cases[] = {
        {0, {}, TMaskPlace::Unchanged},
        {1, {"KM1"}, TMaskPlace::OverContactors2And3},
        {2, {"KM1", "KM2"}, TMaskPlace::OverContactor3},
        {3, {"KM1", "KM2", "KM3"}, TMaskPlace::BelowContactor3},
        {4, {}, TMaskPlace::Unchanged},
        {255, {}, TMaskPlace::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const TCabinetLook look = CabinetLook(c.type);
        EXPECT_EQ(look.Contactors, c.items);
        EXPECT_EQ(look.Mask, c.mask);
    }
}

TEST(CabinetIndicators, ASetBitHidesItsPicture) {
    struct Case {
        uint32_t word;
        QStringList hidden;
    };
    // The indicators come in bit order: bit 0 is Image22, bit 1 Image20, bit 2 Image21, and so on
    // to bit 9, Image18. So 0x101 hides the pictures of bits 0 and 8. In 0x80000004 only bit 2 is
    // an indicator bit, so bit 31 changes no picture.
    const Case cases[] = {
        {0x101, {"Image22", "Image17"}},
        {0x3FF,
         {"Image22", "Image20", "Image21", "Image23", "Image24", "Image25", "Image19", "Image16", "Image17",
          "Image18"}},
        {0xFFFFFC00u, {}},  // bits 10..31 are no indicators
        {0x80000004u, {"Image21"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        QStringList hidden;
        for (const TCabinetIndicator& indicator : CabinetIndicators()) {
            // A set bit hides its picture. Collecting the hidden ones in indicator order makes the
            // expected lists follow bit order.
            if (!IndicatorShown(c.word, indicator.Bit))
                hidden << QString::fromLatin1(indicator.Picture);
        }
        EXPECT_EQ(hidden, c.hidden);
    }
    EXPECT_STREQ(CabinetIndicators()[8].Hint, "Датчик двери шкафа");
    // Only some indicators show their hint: entry 8 does, entry 0 does not.
    EXPECT_TRUE(CabinetIndicators()[8].HintShown);
    EXPECT_FALSE(CabinetIndicators()[0].HintShown);
}

TEST_F(CabinetFixture, OpeningReadsTheStateWordThenTheType) {
    struct Case {
        const char* what;
        Answer state, type;
        std::optional<uint32_t> wantState;
        int wantType;
        size_t wantRequests;
        QStringList wantShown;
        int wantAborts;
    };
    const Bytes type3{0, 0, 125, 3};
    // The state word is the four bytes after the two-byte header, taken high byte first: 00 00 01
    // 01 gives 0x101 and 80 00 00 01 gives 0x80000001. A type answer must name parameter 125 in
    // its third byte and carry the type in its fourth. When the state read fails, the type is
    // never asked, so only one request goes out. A refused or missing state answer sets the abort
    // once. A short state answer and every type failure show a message but do not abort.
    const Case cases[] = {
        {"bits 0 and 8", Bytes{5, 0, 0, 0, 1, 1}, type3, 0x101, 3, 2, {}, 0},
        {"bit 31 is a bit", Bytes{5, 0, 0x80, 0, 0, 1}, type3, 0x80000001u, 3, 2, {}, 0},
        {"type 4", Bytes{5, 0, 0, 0, 0, 0}, Bytes{0, 0, 125, 4}, 0u, 4, 2, {}, 0},
        {"state refused", kRefused, type3, std::nullopt, 0, 1, {QStringLiteral("Команда АСУ НО не выполнена.")}, 1},
        {"no state answer", std::nullopt, type3, std::nullopt, 0, 1, {}, 1},
        {"state under four bytes",
         Bytes{5, 0, 1, 2, 3},
         type3,
         std::nullopt,
         0,
         1,
         {QStringLiteral("Состояние шкафа не прочитано: в ответе меньше 4 байт.")},
         0},
        {"type of another parameter",
         Bytes{5, 0, 0, 0, 0, 0},
         Bytes{0, 0, 124, 3},
         std::nullopt,
         0,
         2,
         {QStringLiteral("Не удалось прочитать тип комплектации шкафа автоматики (параметр 125).")},
         0},
        {"type answer cut",
         Bytes{5, 0, 0, 0, 0, 0},
         Bytes{0, 0, 125},
         std::nullopt,
         0,
         2,
         {QStringLiteral("Не удалось прочитать тип комплектации шкафа автоматики (параметр 125).")},
         0},
        {"type refused",
         Bytes{5, 0, 0, 0, 0, 0},
         kRefused,
         std::nullopt,
         0,
         2,
         {QStringLiteral("Не удалось прочитать тип комплектации шкафа автоматики (параметр 125).")},
         0},
        {"type 0",
         Bytes{5, 0, 0, 0, 0, 0},
         Bytes{0, 0, 125, 0},
         std::nullopt,
         0,
         2,
         {QStringLiteral("Тип комплектации шкафа автоматики не задан (параметр 125 равен 0).")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared across cases, so requests, abort count and boxes are reset each
        // time.
        link.requests.clear();
        link.abortSetCount = 0;
        boxes.Clear();
        Script(c.state, c.type);
        const std::optional<TCabinetOpening> opening = OpenCabinet(link, boxes);
        EXPECT_EQ(opening.has_value(), c.wantState.has_value());
        if (opening) {
            EXPECT_EQ(opening->State, *c.wantState);
            EXPECT_EQ(opening->Type, c.wantType);
        }
        ASSERT_EQ(link.requests.size(), c.wantRequests);
        // The state read is kind 5, code 0, and then the four bytes that the fake link places
        // after every kind and code.
        EXPECT_EQ(link.requests[0], (Bytes{5, 0, 1, 2, 3, 4}));
        if (c.wantRequests > 1) {
            // The type read is kind 0, code 0, the same four bytes, and then the parameter number
            // 125.
            EXPECT_EQ(link.requests[1], (Bytes{0, 0, 1, 2, 3, 4, 125}));
        }
        EXPECT_EQ(Texts(), c.wantShown);
        EXPECT_EQ(link.abortSetCount, c.wantAborts);
    }
}

TEST_F(CabinetFixture, SwitchCommandsGoToTheWindowsStationAndReport) {
    // The logic takes its own copy of the selected station, so it keeps address 0x1AAA after the
    // console's selection moves to 0x2BBB.
    TSelectedState station = link.selected;
    TOutLighteningLogic logic(link, boxes, station);
    link.selected.Station.Address = 0x2BBB;  // the console moved on to another controller

    struct Case {
        const char* what;
        std::function<void(TOutLighteningLogic&)> command;
        Answer answer;
        Bytes wantRequest;
        QStringList wantShown;
    };
    // Switching on is code 3 and switching off is code 4, followed by the contactor index. The
    // success message is shown only when the answer is exactly kind 5 and the command code. A
    // refusal shows only its error, an answer with extra data shows nothing, and no answer shows
    // nothing.
    const Case cases[] = {
        {"KM2 off",
         [](TOutLighteningLogic& l) { l.SwitchOff(1); },
         Bytes{5, 4},
         {5, 4, 1, 2, 3, 4, 1},
         {QStringLiteral("Передана команда отключения")}},
        {"KM1 on",
         [](TOutLighteningLogic& l) { l.SwitchOn(0); },
         Bytes{5, 3},
         {5, 3, 1, 2, 3, 4, 0},
         {QStringLiteral("Передана команда включения")}},
        {"refused: only the error",
         [](TOutLighteningLogic& l) { l.SwitchOn(2); },
         kRefused,
         {5, 3, 1, 2, 3, 4, 2},
         {QStringLiteral("Команда АСУ НО не выполнена.")}},
        {"answered with data: no message",
         [](TOutLighteningLogic& l) { l.SwitchOn(2); },
         Bytes{5, 3, 1},
         {5, 3, 1, 2, 3, 4, 2},
         {}},
        {"no answer", [](TOutLighteningLogic& l) { l.SwitchOff(0); }, std::nullopt, {5, 4, 1, 2, 3, 4, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link.requests.clear();
        link.stations.clear();
        boxes.Clear();
        // This captures the case by reference: the array outlives the loop, so each answer stays
        // valid.
        link.answer = [&c](const Bytes&) { return c.answer; };
        c.command(logic);
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(link.requests[0], c.wantRequest);
        // Every command must go to the station copied at construction, not to the console's
        // current one.
        EXPECT_EQ(link.stations[0].Address, 0x1AAA);
        EXPECT_EQ(Texts(), c.wantShown);
        // Whatever the answer, the command is no longer marked in flight once the call returns.
        EXPECT_FALSE(logic.CommandInFlight());
    }
}

TEST_F(CabinetFixture, ARefreshDuringACommandReadsNothing) {
    TOutLighteningLogic logic(link, boxes, link.selected);
    // Code 0 is the state read, which returns a word of 7. Any other code gets the switch-on
    // answer.
    link.answer = [](const Bytes& message) { return message[1] == 0 ? Bytes{5, 0, 0, 0, 0, 7} : Bytes{5, 3}; };
    std::vector<std::optional<uint32_t>> refreshes;
    // While the command waits for its answer, and while its message is open.
    bool inCommand = true;
    // A Read made while the switch command waits must return nothing and send nothing.
    link.duringRequest = [&] {
        if (inCommand)
            refreshes.push_back(logic.Read());
    };
    // The success box opens before the command ends, so a Read from inside it must also come back
    // empty.
    boxes.WhileShown = [&](const TMessageBoxRequest&) { refreshes.push_back(logic.Read()); };
    logic.SwitchOn(0);
    inCommand = false;
    // The wait and the box each gave one empty result. Only the command's own request reached the
    // link.
    EXPECT_EQ(refreshes, (std::vector<std::optional<uint32_t>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(link.requests.size(), 1u);
    boxes.WhileShown = nullptr;
    // With the command over, Read sends its state request again and decodes 00 00 00 07 as 7.
    EXPECT_EQ(logic.Read(), 7u);
}

}  // namespace
