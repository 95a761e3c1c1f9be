// CText's own preview: the effects fed by its laid-out pages, and the fly-in frames drawn in
// the fly-in face whatever the runs' fonts.
#include <gtest/gtest.h>

#include <set>

#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/surface.h"
#include "render/text_area_play.h"
#include "rtf_fixture.h"
#include "text_area_fixture.h"

namespace ledsign {
namespace {

using test::LitColumns;
using test::MakeTextArea;
using test::RichEditDocument;
using test::RtfText;
using test::Sized;

// A window one text area draws on, erased before every tick.
struct PreviewWindow {
    // The image runs from 0 to 8 dots past the area's right and bottom, so AreaImage can cut the
    // area out at its own left and top.
    explicit PreviewWindow(const CText& area)
        : image(area.right + 8, area.bottom + 8, QImage::Format_RGB32) {}

    int Tick(CText& area) {
        // Erased every tick, so the image shows only what this step draws; callers treat a result
        // of 0 as still playing.
        image.fill(Qt::black);
        Surface surface(image);
        const int result = PlayTextStep(area, surface);
        surface.Flush();
        return result;
    }
    QImage AreaImage(const CText& area) const {
        return image.copy(area.left, area.top, area.Width(), area.Height());
    }

    QImage image;
};

struct FlyInFrame {
    QImage a;
    QImage b;
    int result = 0;
};

// Both images start black and are flushed before return; the tests read A as the placed rows and B
// as the character in flight.
FlyInFrame RenderFlyIn(CText& area, int n) {
    FlyInFrame frame{QImage(area.Width(), area.Height(), QImage::Format_RGB32),
                     QImage(area.Width(), area.Height(), QImage::Format_RGB32), 0};
    frame.a.fill(Qt::black);
    frame.b.fill(Qt::black);
    Surface a(frame.a);
    Surface b(frame.b);
    frame.result = RenderFlyInFrame(area, a, b, n);
    a.Flush();
    b.Flush();
    return frame;
}

// Which 32-dot slot each lit column falls in: column 40 is slot 1, so a 128-dot area has slots
// 0–3.
std::set<int> LitSlots(const QImage& image) {
    std::set<int> occupied;
    for (const int x : LitColumns(image))
        occupied.insert(x / 32);
    return occupied;
}

const QString kSixCharacters = QStringLiteral("一二三四五六");

TEST(RenderFlyInFrameTest, SixCharactersFourSlots_PlacesTheCurrentRowAndTheNextCharacter) {
    auto area = MakeTextArea(kAreaSingleLine, 128, 32, RichEditDocument(RtfText(kSixCharacters)));
    // Six characters fill a row of four slots, then a row of two. The result follows n until the
    // characters run out, then stays 7 for any later n, with the last row on A and nothing on B.
    const struct {
        int n;
        int result;
        std::set<int> slotsOnA;
        bool characterOnB;
    } cases[] = {
        {0, 0, {}, true},       {2, 2, {0, 1}, true},  {3, 3, {0, 1, 2}, true},
        {4, 4, {}, true},  // the first row was full: a new row starts empty
        {5, 5, {0}, true},      {6, 7, {0, 1}, false},  // out of characters: the last row
        {20, 7, {0, 1}, false},
    };
    for (const auto& c : cases) {
        const FlyInFrame frame = RenderFlyIn(*area, c.n);
        EXPECT_EQ(frame.result, c.result) << "n = " << c.n;
        EXPECT_EQ(LitSlots(frame.a), c.slotsOnA) << "n = " << c.n;
        const std::set<int> onB = LitColumns(frame.b);
        EXPECT_EQ(!onB.empty(), c.characterOnB) << "n = " << c.n;
        if (!onB.empty()) {
            EXPECT_LT(*onB.rbegin(), 32) << "n = " << c.n << ": B holds one character at its left";
        }
    }
}

TEST(RenderFlyInFrameTest, PlacedCharacter_LooksExactlyAsItDidInFlight) {
    auto area = MakeTextArea(kAreaSingleLine, 128, 32, RichEditDocument(RtfText(kSixCharacters)));
    const FlyInFrame flying = RenderFlyIn(*area, 1);
    const FlyInFrame placed = RenderFlyIn(*area, 2);
    // Frame 1 flies the second character on B; frame 2 has placed it in slot 1, columns 32–63 of
    // A, with the same dots.
    EXPECT_EQ(placed.a.copy(32, 0, 32, 32), flying.b.copy(0, 0, 32, 32));
}

TEST(RenderFlyInFrameTest, RunFontsAreIgnored_OneFaceForEveryCharacter) {
    // Runs of 9, 12, 36 and 48 points, swapped between the two areas; the frames must match
    // because the fly-in draws in one face of its own.
    auto small = MakeTextArea(kAreaSingleLine, 128, 32,
                              RichEditDocument(Sized(9, QStringLiteral("一二")) + Sized(48, "AB")));
    auto large =
        MakeTextArea(kAreaSingleLine, 128, 32,
                     RichEditDocument(Sized(36, QStringLiteral("一二")) + Sized(12, "AB")));
    for (int n = 0; n < 5; ++n) {
        const FlyInFrame a = RenderFlyIn(*small, n);
        const FlyInFrame b = RenderFlyIn(*large, n);
        EXPECT_EQ(a.result, b.result);
        EXPECT_EQ(a.a, b.a) << "n = " << n;
        EXPECT_EQ(a.b, b.b) << "n = " << n;
    }
}

TEST(RenderFlyInFrameTest, TallArea_CharactersCentredVertically) {
    // 48 rows are 16 more than a 32-dot slot; centred, the lit rows stay within 8–39.
    auto area = MakeTextArea(kAreaSingleLine, 64, 48, RichEditDocument(RtfText("一二")));
    const FlyInFrame frame = RenderFlyIn(*area, 1);
    const std::set<int> rows = test::LitRows(frame.a);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(*rows.begin(), 8);
    EXPECT_LT(*rows.rbegin(), 40);
}

TEST(RenderFlyInFrameTest, ParagraphBreaks_AreSkipped) {
    auto area = MakeTextArea(kAreaMultiLine, 128, 32,
                             RichEditDocument(RtfText("一") + "\\par\r\n" + RtfText("二")));
    // The break is not a character: frame 1 shows only 一 in slot 0, and with two characters frame
    // 2 already returns 3, as six characters end at 7.
    const FlyInFrame frame = RenderFlyIn(*area, 1);
    EXPECT_EQ(frame.result, 1);
    EXPECT_EQ(LitSlots(frame.a), std::set<int>{0});
    EXPECT_EQ(RenderFlyIn(*area, 2).result, 3);
}

TEST(RenderFlyInFrameTest, NoRichTextOrNoSlot_ReturnsMinusOne) {
    // Bytes that are not rich text give -1, and so does a 31-dot width with no room for one 32-dot
    // slot.
    auto plain = MakeTextArea(kAreaSingleLine, 128, 32, "just words, no rich text");
    EXPECT_EQ(RenderFlyIn(*plain, 0).result, -1);
    auto narrow = MakeTextArea(kAreaSingleLine, 31, 32, RichEditDocument(RtfText("一")));
    EXPECT_EQ(RenderFlyIn(*narrow, 0).result, -1);
}

// Multi-line text that cannot be laid out (a run taller than the area) gives the card no pages;
// the fly-in must not show it either. Single-line text has no such limit.
TEST(RenderFlyInFrameTest, MultiLineRunTallerThanTheArea_ReturnsMinusOne) {
    const struct {
        int type;
        std::string body;
        int expected;
    } cases[] = {
        {kAreaMultiLine, Sized(48, QStringLiteral("一二")), -1},
        {kAreaMultiLine, Sized(12, QStringLiteral("一二")) + Sized(48, "AB"), -1},
        {kAreaMultiLine, Sized(12, QStringLiteral("一二")), 0},
        {kAreaSingleLine, Sized(48, QStringLiteral("一二")), 0},
    };
    for (const auto& c : cases) {
        // At 16 dots per 12 points a 48-point run is 64 dots, taller than the 32-dot area; in
        // multi-line mode one such run in the text gives -1, while single-line takes it.
        auto area = MakeTextArea(c.type, 128, 32, RichEditDocument(c.body));
        EXPECT_EQ(RenderFlyIn(*area, 0).result, c.expected) << c.body << ", type " << c.type;
    }
}

TEST(TextAreaPlayTest, FlyInMultiLineTooTall_ShowsNothingAndEndsAfterTheInitialTicks) {
    auto area = MakeTextArea(kAreaMultiLine, 128, 32,
                             RichEditDocument(Sized(48, QStringLiteral("一二三"))));
    // The page renderer already refuses this text, so the fly-in must show nothing too.
    ASSERT_EQ(test::RenderPageImage(*area, 0).result, -1);
    area->EnterMode = kEnterFlyIn;
    area->ResetPlay();
    PreviewWindow window(*area);
    for (int cycle = 0; cycle < 2; ++cycle) {
        int ticks = 0;
        int result = 0;
        // The loop ends when a tick returns nonzero, or after 500 if none does. Both cycles must
        // take nine blank ticks, so ending leaves play able to run the same way again.
        while (result == 0 && ticks < 500) {
            result = window.Tick(*area);
            ++ticks;
            ASSERT_TRUE(LitColumns(window.AreaImage(*area)).empty()) << "tick " << ticks;
        }
        EXPECT_EQ(ticks, 9) << "cycle " << cycle;
    }
}

// "ABCDEFGH…" at 12 points fills more than one 64-dot page.
std::unique_ptr<CText> LongLine(int mode) {
    // 24 letters at 12 points overflow the 64-dot strip, giving several pages.
    auto area = MakeTextArea(kAreaSingleLine, 64, 16,
                             RichEditDocument(RtfText("ABCDEFGHIJKLMNOPQRSTUVWX")));
    area->EnterMode = mode;
    area->ResetPlay();
    return area;
}

TEST(TextAreaPlayTest, MoveLeft_TextEntersFromTheRightAndArrivesAsItsPage) {
    auto area = LongLine(kEnterMoveLeft);
    const QImage page0 = test::RenderPageImage(*area, 0).image;
    PreviewWindow window(*area);
    EXPECT_EQ(window.Tick(*area), 0);
    window.Tick(*area);
    window.Tick(*area);
    const std::set<int> lit = LitColumns(window.AreaImage(*area));
    ASSERT_FALSE(lit.empty());
    // After three ticks the text is still entering: nothing lit left of column 56.
    EXPECT_GE(*lit.begin(), 56);
    // Seventeen ticks in all bring page 0 fully into place.
    for (int t = 0; t < 14; ++t)
        window.Tick(*area);
    EXPECT_EQ(window.AreaImage(*area), page0);
}

TEST(TextAreaPlayTest, ContinuousLeft_ShowsTheTextStripAcrossThePageBoundary) {
    auto area = LongLine(kEnterScrollLeft);
    const QImage page0 = test::RenderPageImage(*area, 0).image;
    const QImage page1 = test::RenderPageImage(*area, 1).image;
    ASSERT_EQ(test::RenderPageImage(*area, 1).result, 1);
    PreviewWindow window(*area);
    for (int t = 0; t < 16 + 8; ++t)  // page 1 half way in
        window.Tick(*area);
    const QImage shown = window.AreaImage(*area);
    // The left half shows page 0's right half and the right half page 1's left half: the strip
    // runs on without a gap.
    EXPECT_EQ(shown.copy(0, 0, 32, 16), page0.copy(32, 0, 32, 16));
    EXPECT_EQ(shown.copy(32, 0, 32, 16), page1.copy(0, 0, 32, 16));
}

// A line of letters without gaps: from the tick page 0 stands in full until the last page
// begins to leave, every tick shows text (no dark tick where one page hands over to the next).
TEST(TextAreaPlayTest, ContinuousMoves_LitDotsNeverDropToZeroAtAPageBoundary) {
    for (const int mode : {kEnterScrollLeft, kEnterScrollRight, kEnterScrollUp, kEnterScrollDown}) {
        SCOPED_TRACE(mode);
        auto area = LongLine(mode);
        // Asking for a page far past the end returns the last page's number, so adding one counts
        // the pages.
        const int pages = test::RenderPageImage(*area, 100).result + 1;
        ASSERT_GE(pages, 3);
        const int ticksPerPage = (mode == kEnterScrollLeft || mode == kEnterScrollRight) ? 16 : 4;
        PreviewWindow window(*area);
        for (int tick = 1; tick <= pages * ticksPerPage; ++tick) {
            ASSERT_EQ(window.Tick(*area), 0);
            // Skipped because page 0 stands in full only from tick ticksPerPage on.
            if (tick < ticksPerPage)
                continue;
            const QImage shown = window.AreaImage(*area);
            int lit = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x)
                    lit += test::IsLit(shown, x, y) ? 1 : 0;
            }
            EXPECT_GT(lit, 0) << "tick " << tick;
        }
    }
}

TEST(TextAreaPlayTest, FlyIn_PlaysTheAreaTextUntilTheCycleEnds) {
    auto area = MakeTextArea(kAreaSingleLine, 128, 32, RichEditDocument(RtfText(kSixCharacters)));
    area->EnterMode = kEnterFlyIn;
    area->StillTime = 0;
    area->ResetPlay();
    PreviewWindow window(*area);
    int ticks = 0;
    // ticks counts the steps that returned 0; the +1 adds the step that ended the cycle, 152 in
    // all with no still time.
    while (window.Tick(*area) == 0 && ticks < 1000)
        ++ticks;
    EXPECT_EQ(ticks + 1, 152);
}

TEST(TextAreaPlayTest, ResetPlay_ReleasesTheWorkingBitmaps) {
    auto area = LongLine(kEnterImmediate);
    PreviewWindow window(*area);
    window.Tick(*area);
    // The first tick creates the play state; ResetPlay frees it and marks the bitmaps to be
    // rebuilt.
    ASSERT_TRUE(area->play);
    area->ResetPlay();
    EXPECT_FALSE(area->play);
    EXPECT_TRUE(area->bitmapsStale);
}

}  // namespace
}  // namespace ledsign
