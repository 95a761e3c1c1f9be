/*
 * Tests ProjectModel and ProgramNode: the construction defaults, the default project, program
 * numbering and the hundred-program limit, and the area factory. They also cover how a clock
 * chooses its style, how each style moves the text area, and what TakeContentFrom keeps from the
 * target. Fixture sets the screen size and card type before Clear and AddProgram, because a new
 * program copies both when it is added.
 */
#include "model/project_model.h"

#include <gtest/gtest.h>

#include "model/clock_area.h"
#include "model/text_area.h"

namespace ledsign {
namespace {

// A project with the given screen and card model, holding one empty program.
struct Fixture {
    Fixture(int width, int height, int cardType = kCardKvS1) {
        project.screen.Width = width;
        project.screen.Height = height;
        project.screen.cardType = cardType;
        project.Clear();
        program = project.AddProgram();
    }
    ProjectModel project;
    ProgramNode* program;
};

TEST(ProjectModelTest, ConstructionValues) {
    ProjectModel p;
    EXPECT_EQ(p.programCount(), 0);
    EXPECT_EQ(p.nextProgramNumber, 0);
    EXPECT_EQ(p.currentProgram, nullptr);
    EXPECT_EQ(p.screen.Width, 256);
    EXPECT_EQ(p.screen.Height, 80);
    EXPECT_EQ(p.screen.ScanMode, 49);
    EXPECT_EQ(p.screen.OE, 1);
    EXPECT_EQ(p.screen.baudRate, 57600);
    EXPECT_EQ(p.screen.port, 1);
    EXPECT_EQ(p.screen.openTime, (TimeOfDay{8, 0}));
    EXPECT_EQ(p.screen.closeTime, (TimeOfDay{17, 30}));
    EXPECT_FALSE(p.screen.OpenColseFlag);
    EXPECT_EQ(p.screen.NodeName, QStringLiteral("显示屏"));
}

TEST(ProjectModelTest, DefaultProject_OneProgramWithWholeScreenSingleLineText) {
    ProjectModel p;
    p.screen.NodeName = QStringLiteral("old");
    // MakeDefault also resets the screen name, replacing the one set above.
    p.MakeDefault();
    ASSERT_EQ(p.programCount(), 1);
    ProgramNode* program = p.ProgramAt(0);
    EXPECT_EQ(program->NodeName, QStringLiteral("节目0"));
    EXPECT_EQ(p.currentProgram, program);
    ASSERT_EQ(program->areaCount(), 1);
    CUnit* area = program->AreaAt(0);
    EXPECT_EQ(area->type, kAreaSingleLine);
    EXPECT_EQ(area->NodeName, QStringLiteral("单行文本"));
    // The whole-screen rectangle is offset by 3: a 256 × 80 screen gives 3 + 256 = 259 and 3 + 80
    // = 83.
    EXPECT_EQ(area->Rect(), (AreaRect{3, 3, 259, 83}));
    EXPECT_EQ(area->EnterMode, 17);
    EXPECT_EQ(area->EnterSpeed, 10);
    EXPECT_EQ(area->StillTime, 0);
    EXPECT_EQ(program->currentArea, area);
    EXPECT_EQ(p.screen.NodeName, QStringLiteral("显示屏"));
}

// Programs numbered 0, 1 and 2 are added. Removing the middle one returns 0 and makes the first
// program current. The next program is still numbered 3, because numbers only restart after Clear.
TEST(ProjectModelTest, ProgramNumbersAreNeverReusedUntilClear) {
    ProjectModel p;
    p.AddProgram();
    ProgramNode* one = p.AddProgram();
    p.AddProgram();
    ASSERT_EQ(p.RemoveProgram(one), 0);
    EXPECT_EQ(p.currentProgram, p.ProgramAt(0));
    ProgramNode* next = p.AddProgram();
    EXPECT_EQ(next->NodeName, QStringLiteral("节目3"));
    EXPECT_EQ(p.ProgramAt(1)->NodeName, QStringLiteral("节目2"));
    p.Clear();
    EXPECT_EQ(p.AddProgram()->NodeName, QStringLiteral("节目0"));
}

TEST(ProjectModelTest, HundredProgramsIsTheLimit) {
    ProjectModel p;
    for (int i = 0; i < kMaxPrograms; ++i)
        ASSERT_NE(p.AddProgram(), nullptr);
    ProgramNode* current = p.currentProgram;
    // The refused add returns nullptr and leaves the current program as it was.
    EXPECT_EQ(p.AddProgram(), nullptr);
    EXPECT_EQ(p.programCount(), 100);
    EXPECT_EQ(p.currentProgram, current);
}

TEST(ProjectModelTest, LastProgramCannotBeRemoved) {
    ProjectModel p;
    ProgramNode* only = p.AddProgram();
    // With one program left, RemoveProgram returns -1 and keeps that program.
    EXPECT_EQ(p.RemoveProgram(only), -1);
    EXPECT_EQ(p.programCount(), 1);
}

TEST(ProjectModelTest, NewProgramCopiesScreenSizeAndCardType) {
    ProjectModel p;
    p.screen.Width = 160;
    p.screen.Height = 32;
    p.screen.cardType = kCardKvS3;
    // AddProgram copies the screen's size and card type into the program when it is created.
    ProgramNode* program = p.AddProgram();
    EXPECT_EQ(program->screenWidth, 160);
    EXPECT_EQ(program->screenHeight, 32);
    EXPECT_EQ(program->cardType, kCardKvS3);
}

struct PlacementCase {
    int width;
    int height;
    int cardType;
    int style;          // chosen by the clock, 0 = refused
    AreaRect textRect;  // text area after the clock was added
};

// At 256 × 80, style 1 pushes the text top from 3 to 19. At 160 × 16 the same style leaves a
// zero-height text area, and KV-S3 refuses it there. Styles 2 and 4 take the left 112 and 80
// columns, so 112 × 32 and 80 × 48 leave zero width, while 79 × 48 is refused. 150 × 31 fits no
// style.
TEST(ProjectModelTest, ClockPlacementForEveryStyle) {
    const PlacementCase cases[] = {
        {256, 80, kCardKvS1, 1, {3, 19, 259, 83}},  {160, 16, kCardKvS1, 1, {3, 19, 163, 19}},
        {160, 16, kCardKvS3, 0, {3, 3, 163, 19}},   {256, 64, kCardKvS3, 2, {115, 3, 259, 67}},
        {112, 32, kCardKvS1, 2, {115, 3, 115, 35}}, {100, 40, kCardKvS1, 4, {83, 3, 103, 43}},
        {80, 48, kCardKvS1, 4, {83, 3, 83, 51}},    {79, 48, kCardKvS1, 0, {3, 3, 82, 51}},
        {150, 31, kCardKvS1, 0, {3, 3, 153, 34}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " card " << c.cardType);
        Fixture f(c.width, c.height, c.cardType);
        CUnit* text = f.program->CreateArea(kAreaSingleLine);
        CUnit* clock = f.program->CreateArea(kAreaClock);
        // A refused clock adds no area and leaves the text area current and unchanged.
        if (c.style == 0) {
            EXPECT_EQ(clock, nullptr);
            EXPECT_EQ(f.program->areaCount(), 1);
            EXPECT_EQ(f.program->currentArea, text);
        } else {
            ASSERT_NE(clock, nullptr);
            EXPECT_EQ(static_cast<CTimeItem*>(clock)->timeFlag, c.style);
            // In every accepted case the clock spans the whole screen, and only the text area
            // moves.
            EXPECT_EQ(clock->Rect(), WholeScreen(c.width, c.height));
            EXPECT_EQ(f.program->currentArea, clock);
        }
        EXPECT_EQ(text->Rect(), c.textRect);
    }
}

TEST(ProjectModelTest, ThreeLineStylesAndClockFirstPlacement) {
    // Styles 8 and 16 are never the default; they come from the clock panel. A text area
    // added after the clock starts at the clock's free-area origin.
    const struct {
        int style;
        AreaRect textRect;
    } cases[] = {{8, {115, 3, 259, 67}},
                 {16, {83, 3, 259, 67}},
                 {4, {83, 3, 259, 67}},
                 {2, {115, 3, 259, 67}},
                 {1, {3, 19, 259, 67}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Fixture f(256, 64);
        ASSERT_NE(f.program->CreateArea(kAreaClock), nullptr);
        f.program->SetClockStyle(c.style);
        CUnit* text = f.program->CreateArea(kAreaMultiLine);
        ASSERT_NE(text, nullptr);
        // Style 1 moves only the top, to 19. Styles 2 and 8 start the text at left 115, and styles
        // 4 and 16 at left 83.
        EXPECT_EQ(text->Rect(), c.textRect);
    }
}

TEST(ProjectModelTest, ChangingStyleMovesTheTextAreaAndKeepsItsFarCorner) {
    Fixture f(256, 80);
    CUnit* text = f.program->CreateArea(kAreaSingleLine);
    f.program->CreateArea(kAreaClock);
    EXPECT_EQ(text->Rect(), (AreaRect{3, 19, 259, 83}));
    // Style 8 moves the origin from 3,19 to 115,3, while the far corner stays at 259,83.
    f.program->SetClockStyle(8);
    EXPECT_EQ(text->Rect(), (AreaRect{115, 3, 259, 83}));
    EXPECT_EQ(f.program->Clock()->timeFlag, 8);
}

TEST(ProjectModelTest, ClockWithoutStyleLeavesTheWholeScreenToText) {
    Fixture f(256, 80);
    CUnit* text = f.program->CreateArea(kAreaSingleLine);
    f.program->CreateArea(kAreaClock);
    f.program->SetClockStyle(0);
    EXPECT_EQ(text->Rect(), (AreaRect{3, 3, 259, 83}));
    // 64 is a bit no style uses here, so it acts like 0.
    f.program->SetClockStyle(64);
    EXPECT_EQ(text->Rect(), (AreaRect{3, 3, 259, 83}));
    // Several bits: the lowest style decides.
    f.program->SetClockStyle(4 | 8);
    EXPECT_EQ(text->Rect(), (AreaRect{83, 3, 259, 83}));
}

TEST(ProjectModelTest, RemovingTheClockGivesTheTextTheWholeScreenBack) {
    Fixture f(256, 80);
    CUnit* text = f.program->CreateArea(kAreaSingleLine);
    CUnit* clock = f.program->CreateArea(kAreaClock);
    f.program->RemoveArea(clock);
    EXPECT_EQ(text->Rect(), (AreaRect{3, 3, 259, 83}));
    EXPECT_EQ(f.program->currentArea, text);
    EXPECT_EQ(f.program->areaCount(), 1);
}

TEST(ProjectModelTest, RemovingTheTextLeavesTheClockCurrent) {
    Fixture f(256, 80);
    CUnit* text = f.program->CreateArea(kAreaSingleLine);
    CUnit* clock = f.program->CreateArea(kAreaClock);
    f.program->RemoveArea(text);
    EXPECT_EQ(f.program->areaCount(), 1);
    EXPECT_EQ(f.program->currentArea, clock);
    f.program->RemoveArea(clock);
    EXPECT_EQ(f.program->areaCount(), 0);
    // Removing the last area leaves no current area.
    EXPECT_EQ(f.program->currentArea, nullptr);
}

// Types 2, 4 and -1 are refused. A program takes one text area, single- or multi-line, and one
// clock, so the later duplicates return nullptr.
TEST(ProjectModelTest, AreaFactoryRefusals) {
    Fixture f(256, 80);
    EXPECT_EQ(f.program->CreateArea(2), nullptr);
    EXPECT_EQ(f.program->CreateArea(4), nullptr);
    EXPECT_EQ(f.program->CreateArea(-1), nullptr);
    ASSERT_NE(f.program->CreateArea(kAreaMultiLine), nullptr);
    EXPECT_EQ(f.program->CreateArea(kAreaSingleLine), nullptr);
    EXPECT_EQ(f.program->CreateArea(kAreaMultiLine), nullptr);
    ASSERT_NE(f.program->CreateArea(kAreaClock), nullptr);
    EXPECT_EQ(f.program->CreateArea(kAreaClock), nullptr);
    EXPECT_EQ(f.program->areaCount(), 2);

    Fixture g(256, 80);
    ASSERT_NE(g.program->CreateArea(kAreaSingleLine), nullptr);
    // A single-line area also blocks a multi-line one.
    EXPECT_EQ(g.program->CreateArea(kAreaMultiLine), nullptr);
}

TEST(ProjectModelTest, TakeContentKeepsTheFieldsNeverStored) {
    ProjectModel target;
    target.screen.cardType = kCardKvM1;
    target.screen.port = 7;
    target.screen.baudRate = 115200;
    target.screen.DataReversed = 1;
    target.MakeDefault();
    ProjectModel source;
    source.screen.Width = 64;
    source.screen.NodeName = QStringLiteral("门头");
    source.AddProgram();
    source.AddProgram();
    // TakeContentFrom takes the programs, screen size and name from the source. It keeps the
    // target's card type, port, baud rate and data inversion. The counter becomes the source's 2,
    // and the second program becomes current.
    target.TakeContentFrom(std::move(source));
    EXPECT_EQ(target.programCount(), 2);
    EXPECT_EQ(target.screen.Width, 64);
    EXPECT_EQ(target.screen.NodeName, QStringLiteral("门头"));
    EXPECT_EQ(target.screen.cardType, kCardKvM1);
    EXPECT_EQ(target.screen.port, 7);
    EXPECT_EQ(target.screen.baudRate, 115200);
    EXPECT_EQ(target.screen.DataReversed, 1);
    EXPECT_EQ(target.nextProgramNumber, 2);
    EXPECT_EQ(target.currentProgram, target.ProgramAt(1));
}

}  // namespace
}  // namespace ledsign
