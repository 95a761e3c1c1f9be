// Unsaved changes of a project, and whether its programs survive a change of card model.
#include <gtest/gtest.h>

#include <functional>

#include "model/card_model_change.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/project_changes.h"
#include "model/text_area.h"

namespace ledsign {
namespace {

// Each case starts from a fresh default project, so only its own edit is seen. The tracker is
// built after MakeDefault, which makes the default content its baseline. MarkSaved then makes the
// edited content the new baseline.
TEST(ProjectChangesTest, EveryKindOfEditCountsUntilMarkedSaved) {
    struct Case {
        const char* what;
        std::function<void(ProjectModel&)> edit;
    };
    const Case cases[] = {
        {"program renamed", [](ProjectModel& p) { p.ProgramAt(0)->NodeName = "早班"; }},
        {"screen renamed", [](ProjectModel& p) { p.screen.NodeName = "门口屏"; }},
        {"program added", [](ProjectModel& p) { p.AddProgram(); }},
        {"area removed",
         [](ProjectModel& p) { p.ProgramAt(0)->RemoveArea(p.ProgramAt(0)->AreaAt(0)); }},
        {"effect speed", [](ProjectModel& p) { p.ProgramAt(0)->AreaAt(0)->EnterSpeed = 3; }},
        {"scan mode", [](ProjectModel& p) { p.screen.ScanMode = 16; }},
        {"schedule", [](ProjectModel& p) { p.screen.OpenColseFlag = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectModel project;
        project.MakeDefault();
        ProjectChanges changes(project);
        EXPECT_FALSE(changes.HasUnsavedChanges());
        c.edit(project);
        EXPECT_TRUE(changes.HasUnsavedChanges());
        changes.MarkSaved();
        EXPECT_FALSE(changes.HasUnsavedChanges());
    }
}

TEST(ProjectChangesTest, WhatTheFileDoesNotHoldIsNoChangeAndAnEditUndoneIsNone) {
    ProjectModel project;
    project.MakeDefault();
    ProjectChanges changes(project);
    // Link settings and data inversion live outside the project file.
    project.screen.port = 7;
    project.screen.baudRate = 9600;
    project.screen.DataReversed = 1;
    // currentProgram is not compared either, so nulling it counts as no edit.
    project.currentProgram = nullptr;
    EXPECT_FALSE(changes.HasUnsavedChanges());

    project.ProgramAt(0)->NodeName = QStringLiteral("临时");
    EXPECT_TRUE(changes.HasUnsavedChanges());
    // Putting the original name back clears the flag again, so the tracker compares content with
    // its baseline rather than remembering that an edit happened.
    project.ProgramAt(0)->NodeName = QStringLiteral("节目0");
    EXPECT_FALSE(changes.HasUnsavedChanges());
}

// One 256 × 80 program with a clock of the given style on a card model.
void MakeWithClock(ProjectModel& project, int cardType, int style) {
    // cardType is set before MakeDefault because a new program copies the screen's card type, and
    // the clock's style choice depends on it.
    project.screen.cardType = cardType;
    project.MakeDefault();
    ProgramNode* program = project.ProgramAt(0);
    EXPECT_NE(program->CreateArea(kAreaClock), nullptr);
    program->SetClockStyle(style);
}

// Only the case whose clock style the target model does not offer fails. The single-line style is
// refused on KV-S3 but accepted on KV-M1, and a two-line style moves to KV-S3 unharmed.
TEST(CardModelChangeTest, ProgramsFitUnlessAClockLosesItsStyle) {
    struct Case {
        const char* what;
        int from;
        int style;
        int to;
        bool fits;
    };
    const Case cases[] = {
        {"single-line clock onto KV-S3", kCardKvS1, kClockSingleLine, kCardKvS3, false},
        {"single-line clock onto KV-M1", kCardKvS1, kClockSingleLine, kCardKvM1, true},
        {"column clock onto KV-S3", kCardKvS1, kClockTwoLine112, kCardKvS3, true},
        {"same model", kCardKvS3, kClockTwoLine80, kCardKvS3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectModel project;
        MakeWithClock(project, c.from, c.style);
        EXPECT_EQ(ProgramsFitCardModel(project, c.to), c.fits);
    }
    // A program without a clock has no style to lose, so it fits KV-S3.
    ProjectModel textOnly;
    textOnly.MakeDefault();
    EXPECT_TRUE(ProgramsFitCardModel(textOnly, kCardKvS3));
}

TEST(CardModelChangeTest, AdoptingAModelKeepsStylesAndRectanglesButOffersTheModelsStyles) {
    ProjectModel project;
    MakeWithClock(project, kCardKvS1, kClockTwoLine112);
    ProgramNode* program = project.ProgramAt(0);
    // The text rectangle is captured before adopting, so the comparison below shows that adopting
    // leaves geometry alone.
    const AreaRect text = program->TextArea()->Rect();
    AdoptCardModel(project, kCardKvS3);
    EXPECT_EQ(program->cardType, kCardKvS3);
    EXPECT_EQ(program->Clock()->timeFlag, kClockTwoLine112);
    // The new mask no longer offers the single-line style, while the program's own chosen style
    // stays as it was.
    EXPECT_EQ(program->Clock()->styleMask & kClockSingleLine, 0);
    EXPECT_EQ(program->TextArea()->Rect(), text);
    // The mask equals what FitStyleMask computes for the 256 × 80 screen on KV-S3, so adopting
    // offers exactly the new model's styles.
    EXPECT_EQ(program->Clock()->styleMask, FitStyleMask(256, 80, kCardKvS3));
}

}  // namespace
}  // namespace ledsign
