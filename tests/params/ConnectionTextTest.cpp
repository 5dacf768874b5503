/*
 * Tests the connection-parameter texts. TJConnParams splits "name=value;…" text. A GPRS bearer
 * string converts to and from its short "user:password@apn" form, edits merge back into the device
 * string, and the password can be masked. A serial port converts between "baud bitsParityStop" and
 * its device keys. The parameterised suites list the device text, the short text written from it
 * and the device text written back, so one table checks both directions.
 */
#include "text/ConnParams.h"
#include "text/ConnectionText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

TEST(ConnParams, SplitsPairsAndSkipsEmptyPieces) {
    // Empty pieces between or after ';' are skipped, names and values are lowered, and each piece
    // splits at its first separator, so "d=e" stays whole as a value.
    const auto params = TJConnParams::Parse(U("A=B;;C=d=e;"), u'=', nullptr);
    ASSERT_TRUE(params);
    ASSERT_EQ(params->Count(), 2);
    EXPECT_EQ(params->Items(0).Name, U("a"));
    EXPECT_EQ(params->Items(0).Value, U("b"));
    EXPECT_EQ(params->Items(1).Name, U("c"));
    EXPECT_EQ(params->Items(1).Value, U("d=e"));
}

TEST(ConnParams, LowersCyrillicAndKeepsBlanks) {
    // Lowering also covers Cyrillic, and the blanks around names and values are kept, not trimmed.
    const auto params = TJConnParams::Parse(U(" ИМЯ = ЗНАЧЕНИЕ "), u'=', nullptr);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->Items(0).Name, U(" имя "));
    EXPECT_EQ(params->Items(0).Value, U(" значение "));
}

TEST(ConnParams, EmptyTextGivesNoPairs) {
    const auto params = TJConnParams::Parse(QString(), u'=', nullptr);
    // Empty text is a valid empty list, not a failure.
    ASSERT_TRUE(params);
    EXPECT_EQ(params->Count(), 0);
}

TEST(ConnParams, PieceWithoutSeparatorIsRefusedWithItsText) {
    QString error;
    // One piece without the separator fails the whole text, and the error quotes that piece. The
    // separator is an argument, so "x:y" fails with '=' but parses with ':'.
    EXPECT_FALSE(TJConnParams::Parse(U("a=1;b"), u'=', &error));
    EXPECT_EQ(error, U("Неверная запись параметра (b)."));
    EXPECT_FALSE(TJConnParams::Parse(U("x:y"), u'=', &error));
    const auto colon = TJConnParams::Parse(U("x:y"), u':', nullptr);
    ASSERT_TRUE(colon);
    EXPECT_EQ(colon->Items(0).Value, U("y"));
}

struct TGprsCase {
    const char* device;
    const char* shortText;
    const char* backToDevice;
};

class GprsTextTest : public ::testing::TestWithParam<TGprsCase> {};

TEST_P(GprsTextTest, ConvertsBothWays) {
    const TGprsCase& c = GetParam();
    EXPECT_EQ(BearerToProfileText(U(c.device)), U(c.shortText));
    EXPECT_EQ(ProfileTextToBearer(U(c.shortText)), U(c.backToDevice));
}

// The third case shows that key case is ignored and that a username without a password writes
// "u:@", which comes back with an empty password entry. In the fourth, a password without a
// username is dropped from the short form and bearer_type is added on the way back.
INSTANTIATE_TEST_SUITE_P(
    Strings, GprsTextTest,
    ::testing::Values(TGprsCase{"bearer_type=gprs;access_point=internet;username=u;password=p", "u:p@internet",
                                "bearer_type=gprs;access_point=internet;username=u;password=p"},
                      TGprsCase{"bearer_type=gprs;access_point=internet", "internet",
                                "bearer_type=gprs;access_point=internet"},
                      TGprsCase{"bearer_type=gprs;ACCESS_POINT=Apn;username=u", "u:@Apn",
                                "bearer_type=gprs;access_point=Apn;username=u;password="},
                      TGprsCase{"access_point=a;password=p", "a", "bearer_type=gprs;access_point=a"}));

TEST(GprsText, ShortFormSplitsAtTheLastColon) {
    // The user part runs to the last colon, so "a:b:c" gives user "a:b" and password "c". An empty
    // apn, or a blank in the user part, gives an empty access_point.
    const auto profile = SplitProfileText(U("a:b:c@apn"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->User, U("a:b"));
    EXPECT_EQ(profile->Password, U("c"));
    EXPECT_EQ(ProfileTextToBearer(U("u:p@")), U("bearer_type=gprs;access_point="));
    EXPECT_EQ(ProfileTextToBearer(U("u :p@apn")), U("bearer_type=gprs;access_point="));
}

struct TMergeCase {
    const char* device;
    const char* edited;
    const char* expected;
};

class GprsMergeTest : public ::testing::TestWithParam<TMergeCase> {};

TEST_P(GprsMergeTest, ChangesOnlyEditedFields) {
    const TMergeCase& c = GetParam();
    EXPECT_EQ(MergeProfileIntoBearer(U(c.edited), U(c.device)), U(c.expected));
}

// Merging keeps unknown keys, their order and trailing empty pieces. A new username and password
// go at the end, removing the user part drops both, and an empty device string starts a fresh
// bearer.
INSTANTIATE_TEST_SUITE_P(
    Edits, GprsMergeTest,
    ::testing::Values(
        // unchanged: the device string comes back exactly
        TMergeCase{"bearer_type=gprs;access_point=a;username=u;password=p;dns=1.2.3.4;timeout=30;;", "u:p@a",
                   "bearer_type=gprs;access_point=a;username=u;password=p;dns=1.2.3.4;timeout=30;;"},
        TMergeCase{"bearer_type=gprs;access_point=a;dns=1.2.3.4;reverse_dns_lookup=on;x_unknown=7", "b",
                   "bearer_type=gprs;access_point=b;dns=1.2.3.4;reverse_dns_lookup=on;x_unknown=7"},
        TMergeCase{"bearer_type=gprs;access_point=a;timeout=30", "u:p@a",
                   "bearer_type=gprs;access_point=a;timeout=30;username=u;password=p"},
        TMergeCase{"bearer_type=gprs;access_point=a;username=u;password=p;dns=8.8.8.8", "a",
                   "bearer_type=gprs;access_point=a;dns=8.8.8.8"},
        // a password the short form cannot show survives an edit of the access point
        TMergeCase{"bearer_type=gprs;access_point=a;password=p", "b", "bearer_type=gprs;access_point=b;password=p"},
        TMergeCase{"", "u:p@a", "bearer_type=gprs;access_point=a;username=u;password=p"}));

TEST(GprsText, PasswordIsMaskedAndAMaskKeepsIt) {
    // A non-empty password becomes eight asterisks, and an empty or absent one is left alone. On
    // the way back, a text that still holds the mask gets the old password with the new user and
    // apn.
    EXPECT_EQ(MaskProfilePassword(U("u:secret@apn")), U("u:********@apn"));
    EXPECT_EQ(MaskProfilePassword(U("u:@apn")), U("u:@apn"));
    EXPECT_EQ(MaskProfilePassword(U("apn")), U("apn"));
    EXPECT_EQ(UnmaskProfilePassword(U("v:********@apn2"), U("u:secret@apn")), U("v:secret@apn2"));
    EXPECT_EQ(UnmaskProfilePassword(U("v:new@apn2"), U("u:secret@apn")), U("v:new@apn2"));
}

struct TSerialCase {
    const char* shortText;
    const char* device;  // empty: no match
};

class SerialTextTest : public ::testing::TestWithParam<TSerialCase> {};

TEST_P(SerialTextTest, ShortFormToDeviceForm) {
    const TSerialCase& c = GetParam();
    EXPECT_EQ(SerialShortToDevice(U(c.shortText)), U(c.device));
}

// Only one stop bit, a single blank and the baud rates shown are accepted, and parity may be lower
// case. 8N2, 9601 and a double blank all give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Forms, SerialTextTest,
    ::testing::Values(
        TSerialCase{"9600 8N1", "baudrate=9600;bitsperchar=8;stopbits=1;parity=none;autocts=off;autorts=off"},
        TSerialCase{"115200 8e1", "baudrate=115200;bitsperchar=8;stopbits=1;parity=even;autocts=off;autorts=off"},
        TSerialCase{"300 7O1", "baudrate=300;bitsperchar=7;stopbits=1;parity=odd;autocts=off;autorts=off"},
        TSerialCase{"9600 8N2", ""}, TSerialCase{"9601 8N1", ""}, TSerialCase{"9600  8N1", ""}));

TEST(SerialText, DeviceFormToShortForm) {
    // Key case and extra keys are accepted, but the keys must come in the order baudrate,
    // bitsperchar, stopbits, parity; otherwise the result is empty.
    EXPECT_EQ(SerialDeviceToShort(U("baudrate=115200;bitsperchar=8;stopbits=1;parity=even;blocking=on")),
              U("115200 8E1"));
    EXPECT_EQ(SerialDeviceToShort(U("BAUDRATE=9600;BITSPERCHAR=7;STOPBITS=1;PARITY=ODD")), U("9600 7O1"));
    EXPECT_FALSE(SerialDeviceToShort(U("bitsperchar=8;baudrate=9600;stopbits=1;parity=none")));
}

TEST(SerialText, MergeKeepsTheDeviceKeys) {
    const QString device =
        U("baudrate=9600;bitsperchar=8;stopbits=1;parity=none;blocking=on;autocts=off;autorts=on;future=1");
    // Merging overwrites only the four serial keys and keeps blocking, autocts, autorts and
    // unknown keys. Bad short text gives an empty string, and an empty device gives the full
    // default device string.
    EXPECT_EQ(MergeSerialIntoDevice(U("9600 8N1"), device), device);
    EXPECT_EQ(MergeSerialIntoDevice(U("19200 8E1"), device),
              U("baudrate=19200;bitsperchar=8;stopbits=1;parity=even;blocking=on;autocts=off;autorts=on;future=1"));
    EXPECT_EQ(MergeSerialIntoDevice(U("bad"), device), QString());
    EXPECT_EQ(MergeSerialIntoDevice(U("9600 8N1"), QString()), SerialShortToDevice(U("9600 8N1")));
}

}  // namespace
