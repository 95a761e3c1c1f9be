// Values a project file can hold but no card takes: refused by name before compiling.
#include "render/project_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "model/text_area.h"
#include "render/compile_for_card.h"

namespace ledsign {
namespace {

// The default project: one program with one single-line text area.
struct DefaultProject : ProjectModel {
    // MakeDefault builds the default project: one program holding one single-line text area.
    DefaultProject() { MakeDefault(); }
};

// This relies on the default project having a program at index 0 with at least one area.
CUnit& TextArea(ProjectModel& p) {
    return *p.ProgramAt(0)->areas().front();
}

// Every scan mode from 49 to 52, plus 8 and 16, is tried with both OE values. Enter modes run from
// 0 to 20, speeds from 1 to 10, and still times from 0 to 10, and none of them may give a problem.
TEST(ProjectValuesTest, EveryValueTheEditorOffersIsAccepted) {
    DefaultProject p;
    for (int scan : {49, 50, 51, 52, 8, 16}) {
        for (int oe : {0, 1}) {
            p.screen.ScanMode = scan;
            p.screen.OE = oe;
            EXPECT_TRUE(ProjectValueProblems(p).isEmpty()) << scan << ' ' << oe;
        }
    }
    CUnit& area = TextArea(p);
    for (int mode = 0; mode <= 20; ++mode) {
        area.EnterMode = mode;
        EXPECT_TRUE(ProjectValueProblems(p).isEmpty()) << mode;
    }
    for (int v = 1; v <= 10; ++v) {
        area.EnterSpeed = v;
        area.StillTime = v - 1;
        EXPECT_TRUE(ProjectValueProblems(p).isEmpty()) << v;
    }
    area.StillTime = 10;
    EXPECT_TRUE(ProjectValueProblems(p).isEmpty());
}

// Each case sets one bad value in a fresh default project. The message must name the field and the
// value as written in the case, and the place it belongs to. A single bad value must give a single
// line with no newline.
TEST(ProjectValuesTest, EachValueOutsideWhatTheCardTakesIsNamedWithItsPlace) {
    struct Case {
        const char* field;
        std::function<void(ProjectModel&)> set;
        const char* where;
    } cases[] = {
        {"ScanMode=-1", [](ProjectModel& p) { p.screen.ScanMode = -1; }, "显示屏"},
        {"ScanMode=4", [](ProjectModel& p) { p.screen.ScanMode = 4; }, "显示屏"},
        {"OE=12345", [](ProjectModel& p) { p.screen.OE = 12345; }, "显示屏"},
        {"DataReversed=2", [](ProjectModel& p) { p.screen.DataReversed = 2; }, "显示屏"},
        {"EnterMode=99999", [](ProjectModel& p) { TextArea(p).EnterMode = 99999; }, "单行文本"},
        {"EnterMode=-1", [](ProjectModel& p) { TextArea(p).EnterMode = -1; }, "单行文本"},
        {"EnterMode=21", [](ProjectModel& p) { TextArea(p).EnterMode = 21; }, "单行文本"},
        {"EnterSpeed=2147483647", [](ProjectModel& p) { TextArea(p).EnterSpeed = INT_MAX; },
         "单行文本"},
        {"EnterSpeed=0", [](ProjectModel& p) { TextArea(p).EnterSpeed = 0; }, "单行文本"},
        {"StillTime=-2147483648", [](ProjectModel& p) { TextArea(p).StillTime = INT_MIN; },
         "单行文本"},
        {"StillTime=11", [](ProjectModel& p) { TextArea(p).StillTime = 11; }, "单行文本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        DefaultProject p;
        c.set(p);
        const QString problems = ProjectValueProblems(p);
        EXPECT_TRUE(problems.contains(QLatin1String(c.field))) << problems.toStdString();
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.where))) << problems.toStdString();
        // One bad value gives one line, so a newline would mean an extra problem or split text.
        EXPECT_FALSE(problems.contains(QLatin1Char('\n')));
    }
}

// The text area is given valid rich text, so only the two bad values, the scan mode and the speed,
// can refuse the compile.
TEST(ProjectValuesTest, CompileRefusesBeforeAnythingIsCompiled) {
    DefaultProject p;
    static_cast<CText&>(TextArea(p)).SetRichTextBytes("{\\rtf1 A\\par}");
    p.screen.ScanMode = -1;
    TextArea(p).EnterSpeed = INT_MAX;
    const CardImageForModel image = CompileForCard(p, kCardKvS1);
    EXPECT_EQ(image.check.status, CardLimitStatus::kValueOutOfRange);
    EXPECT_TRUE(image.check.message.startsWith(ValueProblemsText()));
    // The message is the heading followed by one line per bad value, so two values give two
    // newlines.
    EXPECT_EQ(image.check.message.count(QLatin1Char('\n')), 2);  // one line per value
    EXPECT_TRUE(image.param.empty());
    EXPECT_TRUE(image.dots.empty());
}

}  // namespace
}  // namespace ledsign
