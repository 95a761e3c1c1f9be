// The screen view window and its "停止预览" companion: size, the still view, preview ticks
// with their blink phases, dragging with the companion glued above, and the stop button.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/rtf_fixture.h"
#include "ui/preview/screen_view.h"
#include "ui/preview/screen_view_geometry.h"

namespace ledsign {
namespace {

// Both constants are 24-bit RGB values with no alpha byte, so they only match pixels read through
// At().
constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kBlack = 0x000000;

// QImage::pixel returns ARGB, so the alpha byte is masked off here. That lets an opaque pixel
// compare equal to kYellow or kBlack whatever its alpha.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// The rows holding lit dots inside the LED area: (first, last), or (-1, -1) when dark.
std::pair<int, int> LitRows(const QImage& image, const QRect& led) {
    // Both stay -1 unless some pixel in the rectangle is not black. The inner loop breaks at the
    // first lit pixel of a row, since one lit pixel is enough to count that row. For example, lit
    // pixels only on rows 5 and 12 give (5, 12), even though the rows between them are dark.
    int first = -1;
    int last = -1;
    for (int y = led.top(); y <= led.bottom(); ++y) {
        for (int x = led.left(); x <= led.right(); ++x) {
            if (At(image, x, y) != kBlack) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// Sets the size in place and returns the same project so the call can be chained. A view built
// afterwards reads this size, but an existing view only picks it up through FitToScreenSize.
ProjectModel& Screen(ProjectModel& project, int width, int height) {
    project.screen.Width = width;
    project.screen.Height = height;
    return project;
}

TEST(ScreenViewTest, StillView_StepsThroughTheTextsPagesAndSaysWhichItShows) {
    ProjectModel project;
    Screen(project, 64, 32);
    ProgramNode* program = project.AddProgram();
    auto* area = dynamic_cast<CText*>(program->CreateArea(kAreaMultiLine));
    ASSERT_NE(area, nullptr);
    area->SetRect({3, 3, 67, 35});
    // Five 16-dot lines in 32 rows: three pages.
    std::string body = test::RtfText(QStringLiteral("一"));
    for (int i = 1; i < 5; ++i)
        body += "\\par " + test::RtfText(i == 4 ? QStringLiteral("一一") : QStringLiteral("一"));
    area->SetRichTextBytes(test::RichEditDocument(body));
    project.currentProgram = program;
    CDiaShow view(project);
    view.Refresh();
    // With five lines and two per page, ceil(5 / 2) gives 3 pages. The tooltip counts from 1,
    // while stillPage counts from 0.
    EXPECT_EQ(view.stillPages(), 3);
    EXPECT_EQ(view.toolTip(), QStringLiteral("第 1/3 页"));
    const QImage first = view.shownImage();

    // Two presses move from page index 0 to index 2, and the area's own stillPage follows the
    // view's page.
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(area->stillPage, 2);
    EXPECT_EQ(view.toolTip(), QStringLiteral("第 3/3 页"));
    EXPECT_NE(view.shownImage(), first);
    QTest::keyClick(&view, Qt::Key_PageDown);  // no page beyond the last
    EXPECT_EQ(view.stillPage(), 2);
    // A step of -5 from index 2 stops at 0 instead of wrapping round. The image then matches the
    // one captured on the first page again.
    view.StepPage(-5);
    EXPECT_EQ(area->stillPage, 0);
    EXPECT_EQ(view.shownImage(), first);
}

// The window is the screen plus 23 across and 8 down: 256 + 23 = 279 and 80 + 8 = 88. After the
// screen shrinks to 128 × 32, FitToScreenSize gives 151 × 40.
TEST(ScreenViewTest, Size_IsScreenPlus23By8AndFollowsTheScreen) {
    ProjectModel project;
    Screen(project, 256, 80);
    CDiaShow view(project);
    EXPECT_EQ(view.size(), QSize(279, 88));
    Screen(project, 128, 32);
    view.FitToScreenSize();
    EXPECT_EQ(view.size(), QSize(151, 40));
    EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
    // Masking with WindowType_Mask checks that the window type is exactly Tool, not just that the
    // Tool bits are set.
    EXPECT_EQ(view.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("预览"));
}

// With no program current, Refresh still paints once. That paint shows only the frame around a
// dark LED area.
TEST(ScreenViewTest, StillViewWithoutProgram_IsBlackInsideTheYellowFrame) {
    ProjectModel project;
    Screen(project, 160, 32);
    project.AddProgram()->CreateArea(kAreaClock);
    project.currentProgram = nullptr;  // the screen node is selected
    CDiaShow view(project);
    view.Refresh();
    EXPECT_EQ(view.paintCount(), 1);

    // What the window paints, not only what it holds.
    const QImage painted = view.grab().toImage();
    // The grab is 160 + 23 by 32 + 8. Pixels (0, 0) and (182, 39) are the opposite outer corners,
    // and both belong to the yellow frame.
    ASSERT_EQ(painted.size(), QSize(183, 40));
    EXPECT_EQ(At(painted, 0, 0), kYellow);
    EXPECT_EQ(At(painted, 182, 39), kYellow);
    EXPECT_EQ(LitRows(painted, QRect(3, 3, 160, 32)), std::make_pair(-1, -1));

    // Selecting the clock program and refreshing paints a second time, and this time there are lit
    // dots inside the LED area.
    project.currentProgram = project.ProgramAt(0);
    view.Refresh();
    EXPECT_EQ(view.paintCount(), 2);
    EXPECT_NE(LitRows(view.grab().toImage(), QRect(3, 3, 160, 32)).first, -1);
}

// Three clock programs of different styles, so each shows its own rows: each stays one tick,
// then one tick without content, then the first again.
TEST(ScreenViewTest, PreviewTicks_ShowProgramsInTurnThenOneEmptyTick) {
    // The asserts that follow check that each style lights different rows. Without that, the tick
    // sequence below could not tell the programs apart.
    ProjectModel project;
    Screen(project, 160, 48);
    const int styles[] = {kClockSingleLine, kClockTwoLine112, kClockThreeLine80};
    for (int style : styles) {
        ProgramNode* program = project.AddProgram();
        ASSERT_NE(program->CreateArea(kAreaClock), nullptr);
        program->SetClockStyle(style);
    }
    CDiaShow view(project);
    const QRect led(3, 3, 160, 48);
    std::vector<std::pair<int, int>> stills;
    // Each program's still view is recorded here; these become the expected frames of the preview
    // ticks.
    for (int i = 0; i < 3; ++i) {
        project.currentProgram = project.ProgramAt(i);
        view.Refresh();
        stills.push_back(LitRows(view.shownImage(), led));
    }
    ASSERT_NE(stills[0], stills[1]);
    ASSERT_NE(stills[1], stills[2]);

    view.StartPreview();
    EXPECT_TRUE(view.previewMode());
    const int before = view.paintCount();
    const std::pair<int, int> dark(-1, -1);
    // Each tick advances one step: three programs, then one dark tick, then program 0 and program
    // 1 again. That is six ticks with one paint each.
    const std::vector<std::pair<int, int>> expected = {stills[0], stills[1], stills[2],
                                                       dark,      stills[0], stills[1]};
    for (size_t t = 0; t < expected.size(); ++t) {
        view.Tick();
        EXPECT_EQ(LitRows(view.shownImage(), led), expected[t]) << "tick " << t;
    }
    EXPECT_EQ(view.paintCount(), before + 6);

    // An edit during the preview leaves the next tick to paint.
    view.Refresh();
    EXPECT_EQ(view.paintCount(), before + 6);

    view.StopPreview();
    EXPECT_FALSE(view.previewMode());
    // Stopping the preview resets the project's previewIndex to the first program.
    EXPECT_EQ(project.previewIndex, 0);
}

// A 64 × 16 screen with one single-line text area. The area uses blink enter mode with StillTime
// 1, so every tick has a flash phase followed by a rest phase.
struct BlinkProject {
    BlinkProject() {
        Screen(project, 64, 16);
        ProgramNode* program = project.AddProgram();
        auto* text = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
        text->EnterMode = kEnterBlink;
        text->StillTime = 1;
        text->SetRichTextBytes(test::RichEditDocument(test::RtfText(QStringLiteral("ABCD"))));
    }
    // This is true when any row inside the LED rectangle holds a non-black pixel.
    bool Lit(const QImage& image) const { return LitRows(image, led).first != -1; }

    ProjectModel project;
    const QRect led{3, 3, 64, 16};
};

TEST(ScreenViewTest, BlinkTick_ShowsTheFlashThenTheRestPhaseAfterItsDuration) {
    BlinkProject b;
    CDiaShow view(b.project);
    view.StartPreview();
    view.Tick();  // the page is fetched
    view.Tick();
    EXPECT_TRUE(b.Lit(view.shownImage())) << "the flash shows first";
    // Polls for up to one second for the rest phase to blank the LED area. The check on the next
    // line confirms that the frame corner stays yellow, so only the LED area went dark.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !b.Lit(view.shownImage()); }, 1000))
        << "the area goes dark for the rest of the tick";
    EXPECT_EQ(At(view.shownImage(), 0, 0), kYellow);

    view.Tick();
    EXPECT_TRUE(b.Lit(view.shownImage())) << "each tick flashes again";
}

// After the second tick, a timed rest phase is waiting. Stopping must cancel it, and the image
// still being unchanged after 100 ms shows that it never fired.
TEST(ScreenViewTest, StopDuringAFlash_DropsThePendingPhaseAndShowsTheStillView) {
    BlinkProject b;
    CDiaShow view(b.project);
    view.StartPreview();
    view.Tick();
    view.Tick();  // a rest phase is now pending
    view.StopPreview();
    const QImage still = view.shownImage();
    EXPECT_TRUE(b.Lit(still));
    QTest::qWait(100);
    EXPECT_EQ(view.shownImage(), still);
}

TEST(ScreenViewTest, DraggingTheBody_MovesTheViewAndKeepsTheCompanionGluedAbove) {
    ProjectModel project;
    Screen(project, 128, 32);
    CDiaStopShow companion;
    CDiaShow view(project);
    view.move(200, 300);
    view.show();
    companion.show();
    // The companion is attached after both windows are shown. Its frame's bottom-left then sits
    // one pixel above the view's top-left at (200, 300).
    view.SetCompanion(&companion);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(companion.frameGeometry().bottomLeft() + QPoint(0, 1), QPoint(200, 300));

    // The drag runs from (40, 20) to (90, 10), a shift of (50, -10). That moves the view from
    // (200, 300) to (250, 290), and the companion follows to stay directly above it.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(40, 20));
    QTest::mouseMove(&view, QPoint(90, 10));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(90, 10));

    EXPECT_EQ(view.pos(), QPoint(250, 290));
    EXPECT_EQ(companion.pos(), QPoint(250, 290 - companion.height()));
    EXPECT_EQ(companion.size(), QSize(121, 54)) << "the companion keeps its size";

    // A plain move() also repositions the companion. The glue follows every move of the view, not
    // only a drag.
    view.move(10, 100);  // any move, e.g. the preview's centring
    EXPECT_EQ(companion.pos(), QPoint(10, 100 - companion.height()));
}

TEST(ScreenViewTest, EnterAndEscape_LeaveTheViewAndTheCompanionOpen) {
    ProjectModel project;
    CDiaShow view(project);
    CDiaStopShow companion;
    QSignalSpy stops(&companion, &CDiaStopShow::stopRequested);
    view.show();
    companion.show();
    // These keys close a dialog by default. Here none of them hides either window or emits
    // stopRequested.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&view, key);
        QTest::keyClick(&companion, key);
    }
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(companion.isVisible());
    EXPECT_EQ(stops.count(), 0);
}

TEST(ScreenViewTest, StopButton_FillsTheCompanionAndRequestsTheStop) {
    CDiaStopShow companion;
    companion.show();
    QSignalSpy stops(&companion, &CDiaStopShow::stopRequested);
    QPushButton* button = companion.button();
    EXPECT_EQ(button->text(), QStringLiteral("停止预览"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("停止预览"));
    // The button's geometry equals the companion's whole rect. One click gives exactly one
    // stopRequested.
    EXPECT_EQ(button->geometry(), companion.rect());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(stops.count(), 1);
}

TEST(ScreenViewGeometryTest, CentredOn_PlacesTheViewInTheMiddleOfTheDesktop) {
    struct Case {
        QRect desktop;
        QSize view;
        QPoint expected;
    };
    // The position is the desktop's left/top plus half the spare space, with the half dropped. For
    // example, (1920 − 279) / 2 = 820 and (1080 − 88) / 2 = 496. On the second monitor, 1920 +
    // (1280 − 279) / 2 = 2420. A view larger than the desktop gets negative offsets, (200 − 300) /
    // 2 = −50, with no clamping.
    const Case cases[] = {
        {QRect(0, 0, 1920, 1080), QSize(279, 88), QPoint(820, 496)},
        {QRect(0, 0, 800, 600), QSize(151, 40), QPoint(324, 280)},
        {QRect(1920, 0, 1280, 1024), QSize(279, 88), QPoint(2420, 468)},  // second monitor
        {QRect(0, 0, 200, 100), QSize(300, 120), QPoint(-50, -10)},       // larger than it
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredOn(c.desktop, c.view), c.expected) << c.desktop.width();
}

TEST(ScreenViewGeometryTest, CompanionTopLeft_PutsItsBottomOnTheViewsTopLeftAligned) {
    // The companion's x is the view's left, and its y is the view's top minus the companion's
    // height: 496 − 54 = 442. At a top of 0 this gives −54, which is not clamped.
    EXPECT_EQ(CompanionTopLeft(QRect(820, 496, 279, 88), QSize(121, 54)), QPoint(820, 442));
    EXPECT_EQ(CompanionTopLeft(QRect(0, 0, 279, 88), QSize(121, 54)), QPoint(0, -54));
}

}  // namespace
}  // namespace ledsign
