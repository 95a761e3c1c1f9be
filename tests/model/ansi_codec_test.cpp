#include "model/ansi_codec.h"

#include <gtest/gtest.h>

namespace ledsign {
namespace {

TEST(AnsiCodecTest, ChineseTextBecomesGbkBytesAndBack) {
    const QString text = QStringLiteral("{\\rtf1 欢迎光临 ABC}");
    const std::string bytes = ToAnsi(text);
    // 欢 is B B B6 in GBK; the ASCII stays as it is.
    EXPECT_EQ(bytes.substr(0, 7), "{\\rtf1 ");
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 0xBB);
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 0xB6);
    EXPECT_EQ(bytes.size(), 7u + 8u + 5u);
    EXPECT_EQ(FromAnsi(bytes), text);
}

TEST(AnsiCodecTest, CharacterOutsideGbkBecomesQuestionMark) {
    EXPECT_EQ(ToAnsi(QStringLiteral("a😀b")), "a?b");
}

TEST(AnsiCodecTest, InvalidAndTruncatedBytesBecomeReplacementCharacters) {
    // 0x80 alone is the euro sign in code page 936; 0xFF is never valid; a lead byte at the
    // end has no trail byte.
    const QString decoded =
        FromAnsi(std::string("A\xFF"
                             "B\xB6",
                             4));
    EXPECT_EQ(decoded, QStringLiteral("A\uFFFDB\uFFFD"));
    EXPECT_EQ(FromAnsi(std::string("\x80", 1)), QStringLiteral("\u20AC"));
}

TEST(AnsiCodecTest, EmptyTextStaysEmpty) {
    EXPECT_EQ(ToAnsi(QString()), "");
    EXPECT_TRUE(FromAnsi("").isEmpty());
}

TEST(AnsiCodecTest, OtherCharsetsDecodeWithTheSameReplacement) {
    QString text;
    ASSERT_TRUE(FromCharset("caf\xE9 \x80", "CP1252", text));
    EXPECT_EQ(text, QStringLiteral("café €"));
    ASSERT_TRUE(FromCharset("\xA4\xA4\xA4", "BIG5", text));
    EXPECT_EQ(text, QStringLiteral("中\uFFFD"));
}

TEST(AnsiCodecTest, UnknownCharsetIsReportedAndGivesNothing) {
    QString text = QStringLiteral("old");
    EXPECT_FALSE(FromCharset("abc", "NO-SUCH-CHARSET", text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(AnsiCodecTest, StrictDecodeTellsWhereTheFirstInvalidByteIs) {
    const CharsetText ok = DecodeCharset("\xBB\xB6 ok", "GB2312");
    EXPECT_EQ(ok.status, CharsetStatus::kOk);
    EXPECT_EQ(ok.utf8, "欢 ok");
    const CharsetText bad = DecodeCharset(
        "ab\xFF\xFF"
        "cd",
        "CP936");
    EXPECT_EQ(bad.status, CharsetStatus::kInvalidBytes);
    EXPECT_EQ(bad.invalidOffset, 2u);
    EXPECT_EQ(DecodeCharset("abc", "NO-SUCH-CHARSET").status, CharsetStatus::kUnknownCharset);
}

// A system whose iconv lacks the code page: the conversions answer instead of throwing, and
// keep what they can (ASCII).
class MissingConverterTest : public ::testing::Test {
  protected:
    void SetUp() override { SetAnsiCharsetForTesting("NO-SUCH-CHARSET"); }
    void TearDown() override { SetAnsiCharsetForTesting(nullptr); }
};

TEST_F(MissingConverterTest, ConversionsKeepAsciiAndReplaceTheRest) {
    EXPECT_FALSE(AnsiCodecAvailable());
    EXPECT_EQ(ToAnsi(QStringLiteral("a欢😀b")), "a??b");
    EXPECT_EQ(FromAnsi("a\xBB\xB6"
                       "b"),
              QStringLiteral("a\uFFFD\uFFFDb"));
}

TEST(AnsiCodecTest, ConverterIsAvailableHere) {
    EXPECT_TRUE(AnsiCodecAvailable());
}

}  // namespace
}  // namespace ledsign
