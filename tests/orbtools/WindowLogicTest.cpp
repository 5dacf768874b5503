// What the window exports decide without a window: the box type decoder,
// the stored layout texts, the help archive's names and the About text.
#include "core/AboutText.h"
#include "core/FormLayout.h"
#include "core/HelpArchive.h"
#include "core/MessageBoxType.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace orb;

// The system's own values of the box constants, from the public Windows
// headers that Debian ships for cross compiling (mingw-w64-common).
std::map<std::string, int64_t> SystemBoxConstants() {
    // Checks window-export decisions that need no window: box-type decoding, layout texts, the
    // once-per-name restore record, help archive names and addresses, and the About text.
    // SystemBoxConstants reads mingw-w64's winuser.h so the first test can compare each constant
    // with its system value by macro name. The other tests feed fixed inputs to pure functions and
    // compare every field of the result.
    QFile header(QStringLiteral("/usr/share/mingw-w64/include/winuser.h"));
    std::map<std::string, int64_t> values;
    // Without the header the map is empty, and the first test then fails with a note that the
    // header is missing.
    if (!header.open(QIODevice::ReadOnly))
        return values;
    // Matches one #define per line with an MB_ or ID name and a decimal or hex value, optionally
    // wrapped in __MSABI_LONG(...). It is static, so it is compiled only once.
    static const QRegularExpression define(
        QStringLiteral(R"(^#define ((?:MB_|ID)[A-Z0-9_]+) (?:__MSABI_LONG\()?(0x[0-9A-Fa-f]+|[0-9]+)\)?\s*$)"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(header.readAll());
    for (auto match = define.globalMatch(text); match.hasNext();) {
        const auto m = match.next();
        // Base 0 lets toLongLong read both 0x hex and decimal values. emplace keeps the first
        // definition if a name repeats.
        values.emplace(m.captured(1).toStdString(), m.captured(2).toLongLong(nullptr, 0));
    }
    return values;
}

TEST(MessageBoxType, ConstantsAreTheSystemsOwn) {
    const auto system = SystemBoxConstants();
    ASSERT_FALSE(system.empty()) << "mingw-w64-common's winuser.h is missing";
    const std::pair<const char*, int64_t> ours[] = {
        {"MB_OK", kBoxOk},
        {"MB_OKCANCEL", kBoxOkCancel},
        {"MB_ABORTRETRYIGNORE", kBoxAbortRetryIgnore},
        {"MB_YESNOCANCEL", kBoxYesNoCancel},
        {"MB_YESNO", kBoxYesNo},
        {"MB_RETRYCANCEL", kBoxRetryCancel},
        {"MB_CANCELTRYCONTINUE", kBoxCancelTryContinue},
        {"MB_ICONHAND", kBoxIconError},
        {"MB_ICONQUESTION", kBoxIconQuestion},
        {"MB_ICONEXCLAMATION", kBoxIconWarning},
        {"MB_ICONASTERISK", kBoxIconInformation},
        {"MB_DEFBUTTON1", kBoxDefault1},
        {"MB_DEFBUTTON2", kBoxDefault2},
        {"MB_DEFBUTTON3", kBoxDefault3},
        {"MB_DEFBUTTON4", kBoxDefault4},
        {"IDOK", kIdOk},
        {"IDCANCEL", kIdCancel},
        {"IDABORT", kIdAbort},
        {"IDRETRY", kIdRetry},
        {"IDIGNORE", kIdIgnore},
        {"IDYES", kIdYes},
        {"IDNO", kIdNo},
        {"IDTRYAGAIN", kIdTryAgain},
        {"IDCONTINUE", kIdContinue},
    };
    for (const auto& [name, value] : ours) {
        SCOPED_TRACE(name);
        const auto found = system.find(name);
        ASSERT_NE(found, system.end());
        EXPECT_EQ(found->second, value);
    }
}

TEST(MessageBoxType, TypesDecodeToButtonsIconDefaultAndEscape) {
    // Rows from the table: 0x102 gives Abort, Retry and Ignore, defaults to index 1 (Retry) and
    // has no Escape. 0x206 defaults to index 2 (Continue). Boxes with Cancel escape to it.
    struct Case {
        uint32_t type;
        std::vector<int32_t> buttons;
        TBoxIcon icon;
        size_t defaultButton;
        std::optional<int32_t> escape;
    } cases[] = {
        {16, {kIdOk}, TBoxIcon::Error, 0, kIdOk},
        {35, {kIdYes, kIdNo, kIdCancel}, TBoxIcon::Question, 0, kIdCancel},
        {36, {kIdYes, kIdNo}, TBoxIcon::Question, 0, std::nullopt},
        {48, {kIdOk}, TBoxIcon::Warning, 0, kIdOk},
        {0x41, {kIdOk, kIdCancel}, TBoxIcon::Information, 0, kIdCancel},
        {0x102, {kIdAbort, kIdRetry, kIdIgnore}, TBoxIcon::None, 1, std::nullopt},
        {0x205, {kIdRetry, kIdCancel}, TBoxIcon::None, 0, kIdCancel},  // no third button: the first
        {0x206, {kIdCancel, kIdTryAgain, kIdContinue}, TBoxIcon::None, 2, kIdCancel},
        {0x41034, {kIdYes, kIdNo}, TBoxIcon::Warning, 0, std::nullopt},  // topmost, system modal: no matter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto layout = DecodeBoxType(c.type);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->buttons, c.buttons);
        EXPECT_EQ(layout->icon, c.icon);
        EXPECT_EQ(layout->defaultButton, c.defaultButton);
        EXPECT_EQ(layout->escape, c.escape);
    }
    for (const uint32_t refused : {0x7U, 0xFU, 0x50U, 0xF0U, 0x400U, 0xF00U}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(DecodeBoxType(refused));
    }
}

TEST(FormLayoutText, StoredTextsGiveThePlacementOrNothing) {
    const TFormBounds now{5, 6, 7, 8};
    EXPECT_EQ(LayoutText(false, {10, 20, 300, 200}), "10,20,300,200");
    EXPECT_EQ(LayoutText(true, {10, 20, 300, 200}), "Maximized");
    // Traced against now {5, 6, 7, 8}: "x,20,300,200" keeps 5 for the bad first part, and
    // "1e9,-5,0,x" keeps 5 and 8 where parts do not parse. ",,," keeps all of now, and Maximized
    // takes now's bounds. Any count other than four parts, or lowercase maximized, gives nothing.
    struct Case {
        const char* text;
        std::optional<TStoredLayout> layout;
    } cases[] = {
        {"10,20,300,200", TStoredLayout{false, {10, 20, 300, 200}}},
        {"-10,-20,300,200", TStoredLayout{false, {-10, -20, 300, 200}}},
        {"Maximized", TStoredLayout{true, now}},
        {"x,20,300,200", TStoredLayout{false, {5, 20, 300, 200}}},
        {"1e9,-5,0,x", TStoredLayout{false, {5, -5, 0, 8}}},
        {",,,", TStoredLayout{false, now}},
        {"", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"maximized", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto layout = ParseLayoutText(c.text, now);
        ASSERT_EQ(layout.has_value(), c.layout.has_value());
        if (layout) {
            EXPECT_EQ(layout->maximized, c.layout->maximized);
            EXPECT_EQ(layout->bounds, c.layout->bounds);
        }
    }
}

TEST(FormLayoutText, FormsAreRestoredOncePerWholeName) {
    TRestoredForms restored;
    // FirstTime is true only the first time an exact name is seen, so Form1 and Form are still new
    // after MyForm1.
    EXPECT_TRUE(restored.FirstTime("MyForm1"));
    EXPECT_TRUE(restored.FirstTime("Form1"));
    EXPECT_TRUE(restored.FirstTime("Form"));
    EXPECT_FALSE(restored.FirstTime("Form1"));
}

TEST(HelpArchiveNames, EntriesStayInTheCacheFolder) {
    // Leading and doubled slashes and . segments are removed. A .. that leaves the folder, a path
    // ending at a folder, the # and $ names here, the ::DataSpace entry and an empty entry are
    // refused.
    struct Case {
        const char* entry;
        std::optional<std::string> path;
    } cases[] = {
        {"/index.htm", "index.htm"},
        {"/pages/./topic.htm", "pages/topic.htm"},
        {"//pages//topic.htm", "pages/topic.htm"},
        {"/../outside.htm", std::nullopt},
        {"/pages/../../outside.htm", std::nullopt},
        {"/pages/..", std::nullopt},
        {"/pages/", std::nullopt},
        {"/#SYSTEM", std::nullopt},
        {"/$FIftiMain", std::nullopt},
        {"::DataSpace/NameList", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(EntryPath(c.entry), c.path);
    }
}

TEST(HelpArchiveNames, PageAddressesKeepTheAnchor) {
    // The address is folder, page and .htm, with # and the anchor appended only when the anchor is
    // non-empty. The anchor is kept as given, even with a space, and pages that climb out of the
    // folder give nothing.
    struct Case {
        const char* page;
        const char* anchor;
        std::optional<std::string> address;
    } cases[] = {
        {"P", "", "/cache/help/P.htm"},
        {"P", "A", "/cache/help/P.htm#A"},
        {"pages/topic", "part 2", "/cache/help/pages/topic.htm#part 2"},
        {"../../etc/passwd", "", std::nullopt},
        {"pages/../../x", "A", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(HelpPageAddress("/cache/help", c.page, c.anchor), c.address);
    }
}

TEST(AboutTexts, VersionLineAndMakerLine) {
    // The text is the name, a version line with the file time, a blank line and a © line with the
    // file's year and maker. A midnight time shows the date alone. With no file time there is no
    // date, and with an empty maker the last line is empty.
    TAboutSource source{"Программа", "2.1.0.7", "K&V", TDateTimeFields{2024, 12, 31, 13, 5, 9, 0}, {}};
    EXPECT_EQ(AboutText(source), "Программа\nВерсия 2.1.0.7 (31.12.2024 13:05:09)\n\n© 2024 K&V\n");
    source.fileTime = TDateTimeFields{2025, 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(AboutText(source), "Программа\nВерсия 2.1.0.7 (02.01.2025)\n\n© 2025 K&V\n");
    // A host without version texts: the defaults of GetAppVersion.
    EXPECT_EQ(AboutText({"", "1.0.0.0", "", std::nullopt, {}}), "\nВерсия 1.0.0.0\n\n\n");
    // Email and support addresses become mailto: links, and the website address is used as it is.
    EXPECT_EQ(LinkTarget(kEmailLink, "a@b.example"), "mailto:a@b.example");
    EXPECT_EQ(LinkTarget(kSupportLink, "s@b.example"), "mailto:s@b.example");
    EXPECT_EQ(LinkTarget(kWebsiteLink, "https://b.example/"), "https://b.example/");
}

}  // namespace
