// The About box as its texts make it (offscreen): a contact line for each
// address the installer gave and none for a missing one, each address drawn
// a blank's width after its caption, and all of it inside the box.
#include "WidgetApplication.h"
#include "widgets/AboutBox.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace orb;

constexpr const char* kLinkNames[] = {"EmailLabel", "SupportLabel", "WebsiteLabel"};
// Wide enough for every caption with its address, bar the long one.
constexpr char kDescription[] = "Сбор данных с контроллеров телеметрии и управление освещением";

// The first and last column of a picture's area where anything but the
// background is drawn; nothing for a blank area.
std::optional<std::pair<int, int>> InkColumns(const QImage& picture, const QRect& area) {
    const QRgb background = picture.pixel(1, 1);
    std::optional<std::pair<int, int>> ink;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (picture.rect().contains(x, y) && picture.pixel(x, y) != background) {
                ink = ink ? std::pair(ink->first, x) : std::pair(x, x);
                break;
            }
    return ink;
}

TEST(AboutForm, ShowsAContactLineForEachAddressGiven) {
    App();
    const std::string longAddress = "technical.support.department@a-rather-long-company-name.example";
    struct Case {
        const char* name;
        std::array<std::string, kAboutLinkCount> addresses;
        QStringList captions;  // of the lines shown, top to bottom
    } cases[] = {
        {"all three",
         {"mail@a.example", "help@a.example", "https://a.example/"},
         {"Электронный адрес:", "Тех.поддержка:", "Веб-сайт:"}},
        {"web site only", {"", "", "https://a.example/"}, {"Веб-сайт:"}},
        {"no support", {"mail@a.example", "", "https://a.example/"}, {"Электронный адрес:", "Веб-сайт:"}},
        {"none", {"", "", ""}, {}},
        {"a long one", {"", longAddress, ""}, {"Тех.поддержка:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAboutForm form(TAboutSource{kDescription, "2.1.0.7", "K&V", std::nullopt, c.addresses}, QIcon(), nullptr);
        const QImage picture = form.grab().toImage();
        const auto* about = form.findChild<QLabel*>(QStringLiteral("AboutLabel"));
        const auto* contacts = form.findChild<QLabel*>(QStringLiteral("ContactsLabel"));
        const auto* ok = form.findChild<QPushButton*>(QStringLiteral("OKButton"));
        ASSERT_TRUE(about && contacts && ok);

        QStringList captions;
        if (contacts->isVisibleTo(&form))
            for (const QString& line : contacts->text().split(u'\n'))
                captions << line.trimmed();
        EXPECT_EQ(captions.join(u'|').toStdString(), c.captions.join(u'|').toStdString());

        std::vector<const QLabel*> shown;
        for (int i = 0; i < kAboutLinkCount; ++i) {
            const auto* link = form.findChild<QLabel*>(QString::fromLatin1(kLinkNames[i]));
            ASSERT_TRUE(link);
            const bool given = !c.addresses[static_cast<size_t>(i)].empty();
            EXPECT_EQ(link->isVisibleTo(&form), given) << kLinkNames[i];
            if (given) {
                EXPECT_EQ(link->text().toStdString(), c.addresses[static_cast<size_t>(i)]);
                shown.push_back(link);
            }
        }
        ASSERT_EQ(static_cast<qsizetype>(shown.size()), c.captions.size());
        const int blank = form.fontMetrics().horizontalAdvance(u' ');
        for (size_t line = 0; line < shown.size(); ++line) {
            const QLabel* link = shown[line];
            SCOPED_TRACE(link->objectName().toStdString());
            // The caption's ink on the link's row, left of the link, and the
            // address's own ink: a blank apart, not run together.
            const QRect row(contacts->x(), link->y(), link->x() - contacts->x(), link->height());
            const auto caption = InkColumns(picture, row);
            const auto address = InkColumns(picture, link->geometry());
            ASSERT_TRUE(caption && address);
            EXPECT_GE(address->first - caption->second - 1, blank);
            EXPECT_LE(link->geometry().right(), form.width() - 10) << "the address is cut";
            if (line > 0) {
                EXPECT_GT(link->y(), shown[line - 1]->y());
            }
        }
        const QWidget* above = shown.empty() ? static_cast<const QWidget*>(about) : contacts;
        EXPECT_EQ(ok->y(), above->y() + above->height() + 15);
        EXPECT_EQ(form.height(), ok->y() + 63);
    }
}

}  // namespace
