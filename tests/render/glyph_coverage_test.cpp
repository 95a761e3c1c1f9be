// Which characters of a text area no installed face can draw.
#include "render/glyph_coverage.h"

#include <gtest/gtest.h>

#include "render/enter_mode.h"
#include "render/surface.h"
#include "rtf_fixture.h"
#include "text_area_fixture.h"

namespace ledsign {
namespace {

using test::MakeTextArea;
using test::RichEditDocument;
using test::RtfText;

// U+0378 and U+10FFFD are not characters any face carries.
const QString kNoFace = QString(QChar(0x0378)) + QString::fromUcs4(U"\U0010FFFD", 1);

TEST(GlyphCoverageTest, UndrawableCharacters_ListsEachMissingCharacterOnceInOrder) {
    struct Case {
        std::string body;
        QString missing;
    };
    const Case cases[] = {
        {RtfText(QStringLiteral("欢迎 ABC 123")), {}},
        {"\\u165?\\u8364?\\u189?\\u10003?\\u-10916?", {}},  // ¥€½✓한: fallback faces have them
        {"a\\u888?b\\u-9217?\\u-8195?\\u888?", kNoFace},
        {"\\b\\fs48 \\u888?\\b0\\f1 x\\u888?", QString(QChar(0x0378))},
        {"\\par\\tab x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(c.body));
        EXPECT_EQ(UndrawableCharacters(*area), c.missing);
        area->EnterMode = kEnterFlyIn;  // one face for every character
        EXPECT_EQ(UndrawableCharacters(*area), c.missing);
    }
}

TEST(GlyphCoverageTest, NoRichText_ListsNothing) {
    auto area = MakeTextArea(kAreaSingleLine, 64, 16, "plain \xA1\xAA text");
    EXPECT_TRUE(UndrawableCharacters(*area).isEmpty());
}

TEST(GlyphCoverageTest, CanDrawCharacter_LooksBeyondTheFaceToItsFallbacks) {
    const QFont song = MakeFont(RunFont(RunFormat{}));
    EXPECT_TRUE(CanDrawCharacter(song, U'一'));
    EXPECT_TRUE(CanDrawCharacter(song, U'✓'));
    EXPECT_FALSE(CanDrawCharacter(song, U'\U0010FFFD'));
}

}  // namespace
}  // namespace ledsign
