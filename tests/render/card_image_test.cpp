// The card image compiler: header, entries, clock space per style, the clock-only screen,
// data inversion and program order.
#include <gtest/gtest.h>

#include "fake_text_area.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "render/screen_entry.h"
#include "rtf_fixture.h"

namespace ledsign {
namespace {

using test::FakeTextArea;

const std::string kWelcomeRtf =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
    "\\'cb\\'ce\\'cc\\'e5;}}\n\\viewkind4\\uc1\\pard\\f0\\fs24 \\'bb\\'b6\\'d3\\'ad\\par\n}";

ByteVector Entry(std::initializer_list<uint8_t> bytes) {
    return ByteVector(bytes);
}

// Copies the index-th fixed-size entry out of the concatenated entries, so index 1 with ten-byte
// entries gives bytes 10 to 19. The iterators are not checked, so entries must hold at least index
// + 1 entries.
ByteVector EntryAt(const ByteVector& entries, size_t index) {
    return ByteVector(
        entries.begin() + static_cast<std::ptrdiff_t>(index * kScreenEntrySize),
        entries.begin() + static_cast<std::ptrdiff_t>((index + 1) * kScreenEntrySize));
}

// The 16-byte header holds the screen count, the width in bytes, the height, the scan mode, OE and
// the inversion flag, each cut to its low byte, then ten zeros. A count of 263 keeps 7, a width of
// 2112 / 8 = 264 bytes keeps 8, and a height of 272 keeps 16.
TEST(ImageHeaderTest, CarriesGeometryScanOeAndInversionAsLowBytes) {
    ScreenParams screen;  // 256 × 80, scan 49, OE 1, not inverted
    EXPECT_EQ(MakeImageHeader(3, screen),
              (ByteVector{3, 32, 80, 49, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    screen.Width = 2048 + 64;  // 264 bytes per row: only the low byte fits
    screen.Height = 272;
    screen.ScanMode = 16;
    screen.OE = 0;
    screen.DataReversed = 1;
    EXPECT_EQ(MakeImageHeader(256 + 7, screen),
              (ByteVector{7, 8, 16, 16, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A program's areas as the compiler sees them.
struct Areas {
    // Owns the areas so they outlive the compile call. list holds the same pointers in insertion
    // order, which is the form CompileAreas takes.
    std::vector<std::unique_ptr<CUnit>> owned;
    std::vector<CUnit*> list;

    template <typename T>
    T* Add(std::unique_ptr<T> area) {
        T* raw = area.get();
        owned.push_back(std::move(area));
        list.push_back(raw);
        return raw;
    }
    // Places a clock of exactly width × height dots with its corner at (3, 3), then sets its style
    // flag.
    CTimeItem* AddClock(int flag, int width, int height) {
        auto clock = std::make_unique<CTimeItem>(3, 3, width + 3, height + 3);
        clock->timeFlag = flag;
        return Add(std::move(clock));
    }
};

// On 160 × 32, a single-line clock takes the top 16 rows, 160 / 8 × 16 = 320 bytes. Each 640-byte
// page is therefore 320 blank 0xFF bytes followed by the text area's 320 bytes, and page n holds
// the byte n + 1.
TEST(CompileAreasTest, Style1Band_Prepends320BlankBytesToEachPageOn160x32) {
    Areas areas;
    areas.Add(std::make_unique<FakeTextArea>(2, 160 * 16 / 8));
    areas.AddClock(kClockSingleLine, 160, 32);
    ByteVector entries, dots;
    ASSERT_EQ(CompileAreas(160, 32, areas.list, entries, dots, FakeTextArea::CardData), 2);
    ASSERT_EQ(dots.size(), 2u * 640);
    for (size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        for (size_t i = 0; i < 320; ++i)
            ASSERT_EQ(dots[page * 640 + i], 0xFF);
        for (size_t i = 320; i < 640; ++i)
            ASSERT_EQ(dots[page * 640 + i], page + 1);
    }
    // Byte 6 of each entry, at offsets 6 and 16, carries the clock code: 4 for the single-line
    // style.
    ASSERT_EQ(entries.size(), 2u * kScreenEntrySize);
    EXPECT_EQ(entries[6], 4);
    EXPECT_EQ(entries[16], 4);
}

// The column styles put the clock in a left column 112 dots (14 bytes) or 80 dots (10 bytes) wide,
// and each style has its own code in entry byte 6.
TEST(CompileAreasTest, ColumnStyles_PrefixEveryRowWithTheColumnAndSetTheCode) {
    struct Case {
        int flag;
        size_t columnBytes;
        uint8_t code;
    } cases[] = {{kClockTwoLine112, 14, 3},
                 {kClockTwoLine80, 10, 5},
                 {kClockThreeLine112, 14, 2},
                 {kClockThreeLine80, 10, 6}};
    constexpr int kWidth = 256, kHeight = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Text bytes per row on a 256-dot screen: 32 - 14 = 18 for the 112-dot column, and 32 - 10
        // = 22 for the 80-dot one.
        const size_t textRow = kWidth / 8 - c.columnBytes;
        Areas areas;
        areas.AddClock(c.flag, kWidth, kHeight);  // clock first: order does not matter
        areas.Add(std::make_unique<FakeTextArea>(2, textRow * kHeight));
        ByteVector entries, dots;
        ASSERT_EQ(CompileAreas(kWidth, kHeight, areas.list, entries, dots, FakeTextArea::CardData),
                  2);
        ASSERT_EQ(dots.size(), 2u * kWidth * kHeight / 8);
        // Rows run through both pages back to back, so row / kHeight is the page index, and rows
        // 48 to 95 carry the byte 2.
        for (size_t row = 0; row < 2 * kHeight; ++row) {
            const uint8_t pageByte = static_cast<uint8_t>(row / kHeight + 1);
            for (size_t i = 0; i < kWidth / 8; ++i) {
                ASSERT_EQ(dots[row * kWidth / 8 + i], i < c.columnBytes ? 0xFF : pageByte)
                    << "row " << row << " byte " << i;
            }
        }
        EXPECT_EQ(EntryAt(entries, 0), Entry({1, 1, 10, 10, 0, 1, c.code, 0, 0, 0}));
        EXPECT_EQ(EntryAt(entries, 1), EntryAt(entries, 0));
    }
}

// On a 32-row screen, each 32-byte row is 14 blank bytes then the 18 text bytes, so the column is
// a prefix on every row rather than one block.
TEST(CompileAreasTest, Style2On256x32_RowsAre14BlankBytesThenThe18TextBytes) {
    Areas areas;
    areas.Add(std::make_unique<FakeTextArea>(1, 18 * 32));
    areas.AddClock(kClockTwoLine112, 256, 32);
    ByteVector entries, dots;
    ASSERT_EQ(CompileAreas(256, 32, areas.list, entries, dots, FakeTextArea::CardData), 1);
    ByteVector row(14, 0xFF);
    row.insert(row.end(), 18, 1);
    for (size_t r = 0; r < 32; ++r)
        ASSERT_EQ(ByteVector(dots.begin() + r * 32, dots.begin() + r * 32 + 32), row) << r;
}

// A clock with no text pages still yields one blank screen. Its entry has 1 in byte 0, 10 in byte
// 2 and the clock code in byte 6, and the flag 0 gets the single-line code 4.
TEST(CompileAreasTest, ClockWithoutTextPages_GivesOneBlankScreen) {
    struct Case {
        const char* name;
        int textPages;  // -1: no text area
        int flag;
        uint8_t code;
    } cases[] = {{"clock only, style 1", -1, kClockSingleLine, 4},
                 {"clock only, style 16", -1, kClockThreeLine80, 6},
                 {"text area without pages", 0, kClockTwoLine80, 5},
                 {"clock without a style bit", -1, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Areas areas;
        if (c.textPages >= 0)
            areas.Add(std::make_unique<FakeTextArea>(c.textPages, 100));
        areas.AddClock(c.flag, 256, 48);
        ByteVector entries, dots;
        ASSERT_EQ(CompileAreas(256, 48, areas.list, entries, dots, FakeTextArea::CardData), 1);
        EXPECT_EQ(entries, Entry({1, 0, 10, 0, 0, 0, c.code, 0, 0, 0}));
        EXPECT_EQ(dots, ByteVector(256 * 48 / 8, 0xFF));
    }
}

// Without a clock, pages stay full-screen and the code byte is 0. EnterMode 15 appears in byte 0,
// with 0 in bytes 1 and 5, unlike the 1, 1 default.
TEST(CompileAreasTest, NoClock_KeepsPagesAndCodeZero) {
    Areas areas;
    areas.Add(std::make_unique<FakeTextArea>(3, 2560))->EnterMode = 15;
    ByteVector entries, dots;
    ASSERT_EQ(CompileAreas(256, 80, areas.list, entries, dots, FakeTextArea::CardData), 3);
    EXPECT_EQ(dots.size(), 3u * 2560);
    EXPECT_EQ(dots[2560 * 2], 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(EntryAt(entries, i), Entry({15, 0, 10, 10, 0, 0, 0, 0, 0, 0}));
}

// A count of 0 leaves both outputs untouched when there are no pages and no clock, when either
// side is 15 dots, or when a size is negative.
TEST(CompileAreasTest, NothingToShow_AppendsNothing) {
    struct Case {
        const char* name;
        int width, height;
        bool text, clock;
    } cases[] = {{"text without pages, no clock", 256, 80, true, false},
                 {"no areas", 256, 80, false, false},
                 {"15 wide", 15, 80, true, true},
                 {"15 high", 256, 15, true, true},
                 {"negative size", -32, 80, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Areas areas;
        if (c.text)
            areas.Add(std::make_unique<FakeTextArea>(c.clock ? 2 : 0, 64));
        if (c.clock)
            areas.AddClock(kClockSingleLine, 160, 16);
        // Pre-filled with 9 to show that a refusal neither adds bytes nor clears existing ones.
        ByteVector entries = {9}, dots = {9};
        EXPECT_EQ(
            CompileAreas(c.width, c.height, areas.list, entries, dots, FakeTextArea::CardData), 0);
        EXPECT_EQ(entries, ByteVector{9});
        EXPECT_EQ(dots, ByteVector{9});
    }
}

TEST(CompileAreasTest, ClockWithoutStyleBit_LeavesWholeScreenPagesUnwidened) {
    // Such a clock (only from a file) leaves the text area the whole screen; opening a
    // column there would make every row 14 bytes too long and shift every later screen.
    Areas areas;
    areas.Add(std::make_unique<FakeTextArea>(2, 256 * 32 / 8));
    areas.AddClock(0, 256, 32);
    ByteVector entries, dots;
    ASSERT_EQ(CompileAreas(256, 32, areas.list, entries, dots, FakeTextArea::CardData), 2);
    EXPECT_EQ(dots.size(), 2u * 256 * 32 / 8);
    EXPECT_EQ(dots[0], 1);
    EXPECT_EQ(entries[6], 4);
}

// Projects built through the model, with real text areas.
class CompileProjectTest : public ::testing::Test {
  protected:
    // Adds a program with the default rich-text area unless text is false, plus a clock of
    // clockFlag unless clockFlag is negative. EXPECT_NE is used because a fatal ASSERT cannot
    // appear in a function that returns a value.
    ProgramNode* AddProgram(int clockFlag = -1, bool text = true) {
        ProgramNode* program = project_.AddProgram();
        if (text) {
            auto* area = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
            area->SetRichTextBytes(kWelcomeRtf);
        }
        if (clockFlag >= 0) {
            EXPECT_NE(program->CreateArea(kAreaClock), nullptr);
            program->SetClockStyle(clockFlag);
        }
        return program;
    }
    CText* TextOf(ProgramNode* program) { return program->TextArea(); }

    ProjectModel project_;
    ByteVector param_, dots_;
};

TEST_F(CompileProjectTest, ClockOnlyPrograms_OneScreenEachInProgramOrder) {
    project_.screen.Width = 256;
    project_.screen.Height = 64;
    AddProgram(kClockSingleLine, false);
    AddProgram(kClockThreeLine80, false);
    AddProgram(kClockTwoLine112, false);
    param_ = {1, 2, 3};  // outputs are replaced
    dots_ = {4};
    ASSERT_EQ(CompileProject(project_, param_, dots_), 3);
    ASSERT_EQ(param_.size(), 16u + 3 * 10);
    // The header starts with count 3, 256 / 8 = 32 bytes per row and 64 rows, then the default
    // scan 49, OE 1 and no inversion.
    EXPECT_EQ(ByteVector(param_.begin(), param_.begin() + 6), (ByteVector{3, 32, 64, 49, 1, 0}));
    // Entries start after the 16-byte header, at 16, 26 and 36. Their byte 6 holds the codes 4, 6
    // and 3 for single-line, three-line-80 and two-line-112.
    EXPECT_EQ(param_[16 + 6], 4);
    EXPECT_EQ(param_[26 + 6], 6);
    EXPECT_EQ(param_[36 + 6], 3);
    EXPECT_EQ(dots_, ByteVector(3 * 256 * 64 / 8, 0xFF));
}

// Inversion complements every dot byte and changes the parameters only in header byte 5. The first
// compile gives the uninverted reference for the same project.
TEST_F(CompileProjectTest, DataReversed_ComplementsDotsOnly) {
    project_.screen.Width = 128;
    project_.screen.Height = 32;
    AddProgram(kClockTwoLine80, true);
    AddProgram(kClockTwoLine80, false);
    ByteVector plainParam, plainDots;
    const int screens = CompileProject(project_, plainParam, plainDots);
    ASSERT_GE(screens, 1);

    project_.screen.DataReversed = 1;
    ASSERT_EQ(CompileProject(project_, param_, dots_), screens);
    ASSERT_EQ(dots_.size(), plainDots.size());
    for (size_t i = 0; i < dots_.size(); ++i)
        ASSERT_EQ(dots_[i], static_cast<uint8_t>(~plainDots[i])) << i;
    // The blank clock-only screen is all 0x00 after inversion.
    EXPECT_EQ(dots_.back(), 0x00);
    EXPECT_EQ(param_[5], 1);
    param_[5] = 0;
    EXPECT_EQ(param_, plainParam);

    project_.screen.DataReversed = 2;  // only exactly 1 inverts
    ASSERT_EQ(CompileProject(project_, param_, dots_), screens);
    EXPECT_EQ(dots_, plainDots);
}

// Single-line rich text of n characters 16 dots wide (宋体 12 points): a strip of 16 n dots.
std::string StripOf(int characters) {
    return test::RichEditDocument(test::RtfText(QString(characters, QChar(0x6D4B))));  // 测
}

// 37 characters of 16 dots make a 592-dot strip. On the default 256-dot width that needs ceil(592
// / 256) = 3 pages of 256 × 80 / 8 = 2560 bytes each.
TEST_F(CompileProjectTest, DefaultScreenWith592DotStrip_GivesThreeScreens) {
    ProgramNode* program = AddProgram();
    TextOf(program)->SetRichTextBytes(StripOf(37));
    ASSERT_EQ(CompileProject(project_, param_, dots_), 3);
    EXPECT_EQ(ByteVector(param_.begin(), param_.begin() + 6), (ByteVector{3, 32, 80, 49, 1, 0}));
    EXPECT_EQ(param_.size(), 16u + 3 * 10);
    EXPECT_EQ(dots_.size(), 3u * 2560);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(EntryAt(ByteVector(param_.begin() + 16, param_.end()), i),
                  Entry({1, 1, 10, 10, 0, 1, 0, 0, 0, 0}));
}

// Each case maps the area's effect fields onto the entry every page gets. Modes 17, 18 and 20 give
// mode - 16 in bytes 0 and 1 and 1 in byte 5; modes 15, 0 and 300 give their low byte in byte 0
// and 0 in bytes 1 and 5. Speed fills bytes 2 and 3, still time byte 4, and the clock code byte 6.
TEST_F(CompileProjectTest, EffectFields_BecomeTheEntryOfEveryPage) {
    struct Case {
        int enterMode, enterSpeed, stillTime;
        int clockFlag;  // -1: no clock
        ByteVector entry;
    } cases[] = {
        {17, 10, 0, -1, {1, 1, 10, 10, 0, 1, 0, 0, 0, 0}},  // the default area
        {17, 10, 0, kClockSingleLine, {1, 1, 10, 10, 0, 1, 4, 0, 0, 0}},
        {18, 3, 5, kClockTwoLine80, {2, 2, 3, 3, 5, 1, 5, 0, 0, 0}},
        {20, 1, 10, -1, {4, 4, 1, 1, 10, 1, 0, 0, 0, 0}},
        {15, 7, 2, -1, {15, 0, 7, 7, 2, 0, 0, 0, 0, 0}},
        {0, 10, 0, kClockThreeLine112, {0, 0, 10, 10, 0, 0, 2, 0, 0, 0}},
        {300, 266, 257, -1, {44, 0, 10, 10, 1, 0, 0, 0, 0, 0}},  // low bytes only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "EnterMode " << c.enterMode);
        ProjectModel project;
        project.screen.Height = 64;
        ProgramNode* program = project.AddProgram();
        auto* text = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
        text->SetRichTextBytes(StripOf(20));
        text->EnterMode = c.enterMode;
        text->EnterSpeed = c.enterSpeed;
        text->StillTime = c.stillTime;
        if (c.clockFlag >= 0) {
            ASSERT_NE(program->CreateArea(kAreaClock), nullptr);
            program->SetClockStyle(c.clockFlag);
        }
        ByteVector param, dots;
        const int screens = CompileProject(project, param, dots);
        // 20 characters make a 320-dot strip, wider than the default 256 dots, so at least two
        // pages are checked.
        ASSERT_GE(screens, 2);
        const ByteVector entries(param.begin() + 16, param.end());
        for (int i = 0; i < screens; ++i)
            EXPECT_EQ(EntryAt(entries, static_cast<size_t>(i)), c.entry) << "screen " << i;
    }
}

TEST_F(CompileProjectTest, TwoPrograms_EntriesAndPagesInProgramOrder) {
    CText* first = TextOf(AddProgram());
    first->SetRichTextBytes(StripOf(19));  // 304 dots: 2 pages
    first->EnterMode = 5;
    CText* second = TextOf(AddProgram());
    second->SetRichTextBytes(StripOf(40));  // 640 dots: 3 pages
    second->EnterMode = 9;
    // The total of 5 is both the return value and header byte 0. Every page carries its own
    // program's EnterMode, in program order.
    ASSERT_EQ(CompileProject(project_, param_, dots_), 5);
    EXPECT_EQ(param_[0], 5);
    ASSERT_EQ(param_.size(), 16u + 5 * 10);
    const uint8_t modes[] = {5, 5, 9, 9, 9};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(param_[16 + i * 10], modes[i]) << i;
    EXPECT_EQ(dots_.size(), 5u * 2560);
}

// With a single-line clock, the model moves the text area below the 16-row band, from y 19 to 35.
// Each compiled page then puts 320 blank bytes above the text.
TEST_F(CompileProjectTest, Style1On160x32_TextPagesGetTheBlankBandOnTop) {
    project_.screen.Width = 160;
    project_.screen.Height = 32;
    ProgramNode* program = AddProgram(kClockSingleLine);
    ASSERT_EQ(TextOf(program)->Rect(), (AreaRect{3, 19, 163, 35}));
    TextOf(program)->SetRichTextBytes(StripOf(15));  // 240 dots: 2 pages
    ASSERT_EQ(CompileProject(project_, param_, dots_), 2);
    ASSERT_EQ(dots_.size(), 2u * 640);
    for (size_t page = 0; page < 2; ++page) {
        const auto start = dots_.begin() + static_cast<std::ptrdiff_t>(page * 640);
        EXPECT_EQ(ByteVector(start, start + 320), ByteVector(320, 0xFF)) << page;
        EXPECT_NE(ByteVector(start + 320, start + 640), ByteVector(320, 0xFF))
            << "text on " << page;
    }
    EXPECT_EQ(param_[16 + 6], 4);
    EXPECT_EQ(param_[26 + 6], 4);
}

// Bytes that are not rich text give no pages. The header is still written, with count 0 and the
// default 256 × 80 geometry, and no dots.
TEST_F(CompileProjectTest, NothingToShow_LeavesOnlyTheHeaderWithCountZero) {
    ProgramNode* program = AddProgram(-1, true);
    TextOf(program)->SetRichTextBytes("not rich text");
    EXPECT_EQ(CompileProject(project_, param_, dots_), 0);
    EXPECT_EQ(param_, (ByteVector{0, 32, 80, 49, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(dots_.empty());
}

}  // namespace
}  // namespace ledsign
