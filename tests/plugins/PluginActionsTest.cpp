// What the host takes from a plug-in's action list: captions and icons
// within their limits, the number of actions, and nothing after a refusal
// or after the list is closed.
#include "plugins/PluginActions.h"

#include "PngBytes.h"
#include "TestApplication.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray Encoded(int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct TIcon {
    QByteArray bytes;
    bool null = false;
};

const TIcon kNoIcon{{}, true};

std::optional<TPluginAction> Read(const char* caption, const TIcon& large, const TIcon& small, QString& reason) {
    const TVisualDescription action = {
        7,
        caption,
        large.null ? nullptr : reinterpret_cast<const uint8_t*>(large.bytes.constData()),
        size_t(large.bytes.size()),
        small.null ? nullptr : reinterpret_cast<const uint8_t*>(small.bytes.constData()),
        size_t(small.bytes.size()),
    };
    return ReadPluginAction(&action, reason);
}

TEST(PluginActions, EachActionIsCheckedBeforeItIsTaken) {
    EnsureApplication();
    const TIcon large{Encoded(32, 32)};
    const TIcon small{Encoded(16, 16)};
    const std::string longest(kMaxPluginCaptionBytes, 'x');
    const std::string overlong(kMaxPluginCaptionBytes + 1, 'x');
    QByteArray truncated = Encoded(32, 32);
    truncated.chop(20);  // the end of the pixel data and the end chunk
    struct TCase {
        const char* name;
        const char* caption;
        TIcon large;
        TIcon small;
        const char* refusal;  // null: taken
        QString caption_ = {};
    };
    const TCase cases[] = {
        {"ordinary", "Открыть отчёт", large, small, nullptr, "Открыть отчёт"},
        {"null caption: no text", nullptr, large, small, nullptr, ""},
        {"empty caption", "", large, small, nullptr, ""},
        {"caption at the limit", longest.c_str(), large, small, nullptr, QString::fromStdString(longest)},
        {"overlong caption", overlong.c_str(), large, small, "подпись длиннее 1024 байт"},
        {"caption not UTF-8", "\xcf\xf3\xf1\xea", large, small, "подпись не в кодировке UTF-8"},
        {"overlong UTF-8 form", "\xc0\xaf", large, small, "подпись не в кодировке UTF-8"},
        {"surrogate in UTF-8", "\xed\xa0\x80", large, small, "подпись не в кодировке UTF-8"},
        {"no large icon", "a", kNoIcon, small, "нет значка 32×32"},
        {"empty small icon", "a", large, TIcon{}, "нет значка 16×16"},
        {"small icon too small", "a", large, TIcon{Encoded(15, 16)}, "значок 16×16 имеет размер 15×16"},
        {"large icon no image", "a", TIcon{"hello"}, small, "значок 32×32 не является изображением PNG"},
        {"large icon not PNG", "a", TIcon{Encoded(32, 32, "BMP")}, small, "не является изображением PNG"},
        {"huge claimed size", "a", TIcon{PngClaimingSize(100000, 100000, "\x78\x9c\x03\x00")}, small,
         "имеет размер 100000×100000"},
        {"larger than the icons go", "a", TIcon{Encoded(300, 300)}, small, "имеет размер 300×300"},
        {"cut-off image", "a", TIcon{truncated}, small, "значок 32×32 не читается"},
        {"bigger icons are fitted", "a", TIcon{Encoded(64, 48)}, TIcon{Encoded(256, 256)}, nullptr, "a"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        const std::optional<TPluginAction> action = Read(c.caption, c.large, c.small, reason);
        if (c.refusal) {
            EXPECT_FALSE(action);
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.refusal))) << reason.toStdString();
            continue;
        }
        ASSERT_TRUE(action) << reason.toStdString();
        EXPECT_EQ(action->Id, 7);
        EXPECT_EQ(action->Caption, c.caption_);
        EXPECT_EQ(action->LargeIcon.size(), QSize(32, 32));
        EXPECT_EQ(action->SmallIcon.size(), QSize(16, 16));
    }
    QString reason;
    EXPECT_FALSE(ReadPluginAction(nullptr, reason));
    EXPECT_EQ(reason, "нет описания действия");
}

class PluginActionList : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    int32_t Add(int32_t id, const QByteArray& small = Encoded(16, 16)) {
        const TVisualDescription action = {id,
                                           "a",
                                           reinterpret_cast<const uint8_t*>(large_.constData()),
                                           size_t(large_.size()),
                                           reinterpret_cast<const uint8_t*>(small.constData()),
                                           size_t(small.size())};
        IProjectActionList* list = list_.Interface();
        return list->Vtbl->Add(list, &action);
    }
    std::vector<int32_t> TakenIds() {
        std::vector<int32_t> ids;
        for (const TPluginAction& action : list_.TakeActions())
            ids.push_back(action.Id);
        return ids;
    }

    QByteArray large_ = Encoded(32, 32);
    TPluginActionList list_;
};

TEST_F(PluginActionList, DuplicateIdsAreKeptInOrder) {
    EXPECT_EQ(Add(5), 0);
    EXPECT_EQ(Add(5), 0);
    EXPECT_EQ(Add(-3), 0);
    EXPECT_TRUE(list_.Refusal().isEmpty());
    EXPECT_EQ(TakenIds(), (std::vector<int32_t>{5, 5, -3}));
}

TEST_F(PluginActionList, OneRefusalEmptiesTheListAndRefusesTheRest) {
    EXPECT_EQ(Add(1), 0);
    EXPECT_EQ(Add(2, "junk"), -1);
    EXPECT_EQ(Add(3), -1);
    EXPECT_TRUE(list_.Refusal().startsWith("действие №2: ")) << list_.Refusal().toStdString();
    EXPECT_TRUE(TakenIds().empty());
}

TEST_F(PluginActionList, AtMostTheLimitOfActions) {
    for (size_t i = 0; i < kMaxPluginActions; ++i)
        ASSERT_EQ(Add(int32_t(i)), 0);
    EXPECT_EQ(Add(999), -1);
    EXPECT_EQ(list_.Refusal(), "действие №257: больше 256 действий");
    EXPECT_TRUE(TakenIds().empty());
}

TEST_F(PluginActionList, NothingIsTakenAfterClose) {
    EXPECT_EQ(Add(1), 0);
    list_.Close();
    EXPECT_EQ(Add(2), -1);
    EXPECT_TRUE(list_.Refusal().isEmpty());
    EXPECT_EQ(TakenIds(), std::vector<int32_t>{1});
}

}  // namespace
