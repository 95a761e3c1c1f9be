// The enter effects tick by tick against hand-made pages: tick counts, where each page's dots
// stand in each tick, holds and the end of a cycle.
#include <gtest/gtest.h>

#include "effect_fixture.h"
#include "render/enter_effects.h"
#include "render/enter_mode.h"
#include "render/text_play_state.h"

namespace ledsign {
namespace {

using test::Dark;
using test::EffectRig;
using test::Shown;

TEST(StillTicksTest, SecondsBecomeWholeSixtyMillisecondTicks) {
    const struct {
        int seconds;
        int ticks;
    } cases[] = {{0, 0}, {1, 16}, {2, 33}, {3, 50}, {4, 66}, {10, 166}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StillTicks(c.seconds), c.ticks) << c.seconds << " s";
}

TEST(StillTicksTest, HugeStoredValue_DoesNotOverflow) {
    EXPECT_GT(StillTicks(2'000'000'000), 0);
}

TEST(ImmediateEffectTest, StillTimeZero_EachPageStaysOneTickAfterADarkFetch) {
    EffectRig rig(kEnterImmediate, 32, 16, 2);
    EXPECT_EQ(rig.Tick(), 0);  // fetches page 0
    EXPECT_TRUE(rig.ShowsNothing());
    EXPECT_EQ(rig.Tick(), 0);
    EXPECT_TRUE(rig.ShowsPage(0));
    EXPECT_EQ(rig.Tick(), 0);  // fetches page 1
    EXPECT_TRUE(rig.ShowsNothing());
    EXPECT_EQ(rig.Tick(), 0);
    EXPECT_TRUE(rig.ShowsPage(1));
    EXPECT_EQ(rig.Tick(), 1);  // no page 2: the cycle ends
    EXPECT_TRUE(rig.ShowsNothing());
    // The next cycle starts like the first although the counter went negative.
    EXPECT_LT(rig.area.holdTicks, 0);
    EXPECT_EQ(rig.Tick(), 0);
    EXPECT_EQ(rig.Tick(), 0);
    EXPECT_TRUE(rig.ShowsPage(0));
}

TEST(ImmediateEffectTest, StillTimeOne_PageStandsSixteenTicks) {
    EffectRig rig(kEnterImmediate, 32, 16, 1, 1);
    rig.Tick();
    for (int t = 0; t < 16; ++t) {
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.ShowsPage(0)) << "hold tick " << t;
    }
    EXPECT_EQ(rig.Tick(), 1);
}

TEST(MoveEffectTest, LeftOn256Wide_Travels64TicksHoldsThenADarkPageEndsTheCycle) {
    EffectRig rig(kEnterMoveLeft, 256, 16, 1, 3);
    EXPECT_EQ(rig.Tick(), 0);  // fetch
    EXPECT_TRUE(rig.ShowsNothing());
    for (int t = 1; t <= 64; ++t) {
        ASSERT_EQ(rig.Tick(), 0);
        const int edge = 256 - 4 * t;  // the page's left edge
        if (t == 1 || t == 32 || t == 64) {
            ASSERT_TRUE(rig.Shows([edge](int x, int y) {
                return x < edge ? Dark() : Shown{0, x - edge, y};
            })) << "travel tick "
                << t;
        }
    }
    for (int t = 1; t <= 50; ++t) {  // 3 s
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.ShowsPage(0)) << "hold tick " << t;
    }
    // The blank page after the last one travels in and holds like a page, then the cycle ends.
    int ticks = 0;
    int result = 0;
    while (result == 0 && ticks < 1000) {
        result = rig.Tick();
        ++ticks;
        ASSERT_TRUE(rig.ShowsNothing());
    }
    EXPECT_EQ(ticks, 1 + 64 + 50 + 1);
    EXPECT_EQ(rig.area.playRect, rig.area.Rect());
    EXPECT_EQ(rig.area.pageIndex, 0);
    EXPECT_EQ(rig.area.holdTicks, 0);
}

TEST(MoveEffectTest, StillTimeZero_PagesFollowWithoutPause) {
    EffectRig rig(kEnterMoveLeft, 32, 16, 2);
    rig.Ticks(1 + 8);  // page 0 fetched and arrived
    EXPECT_TRUE(rig.ShowsPage(0));
    rig.Tick();  // fetches page 1 at once
    EXPECT_EQ(rig.area.pageIndex, 2);
    rig.Tick();
    EXPECT_TRUE(rig.Shows([](int x, int y) { return x < 28 ? Dark() : Shown{1, x - 28, y}; }));
}

struct DirectionCase {
    int mode;
    const char* name;
    std::function<Shown(int x, int y)> expected;
};

class MoveDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

// 32 × 32 area, page 0, three ticks of travel: the page is 12 dots in from its side.
TEST_P(MoveDirectionTest, ThreeTicksIn_PageEntersFromItsSideOverDarkArea) {
    EffectRig rig(GetParam().mode, 32, 32, 1);
    rig.Ticks(1 + 3);
    EXPECT_TRUE(rig.Shows(GetParam().expected)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveDirectionTest,
    ::testing::Values(DirectionCase{kEnterMoveLeft, "向左移动",
                                    [](int x, int y) {
                                        return x < 20 ? Dark() : Shown{0, x - 20, y};
                                    }},
                      DirectionCase{kEnterMoveRight, "向右移动",
                                    [](int x, int y) {
                                        return x < 12 ? Shown{0, x + 20, y} : Dark();
                                    }},
                      DirectionCase{kEnterMoveUp, "向上移动",
                                    [](int x, int y) {
                                        return y < 20 ? Dark() : Shown{0, x, y - 20};
                                    }},
                      DirectionCase{kEnterMoveDown, "向下移动", [](int x, int y) {
                                        return y < 12 ? Shown{0, x, y + 20} : Dark();
                                    }}));

// A single-line strip of two 32-dot pages (strip dot s is page s / 32, dot s % 32).
TEST(ContinuousMoveTest, Left_PagesFormOneSeamlessStripThenADarkPagePushesTheLastOut) {
    EffectRig rig(kEnterScrollLeft, 32, 16, 2);
    const auto stripAt = [](int offset) {
        return [offset](int x, int y) {
            const int s = offset + x;
            if (s < 0 || s >= 64)
                return Dark();
            return Shown{s / 32, s % 32, y};
        };
    };
    int offset = -32;  // page 0 starts just right of the area
    int tick = 0;
    int drawnTicks = 0;
    int result = 0;
    while (result == 0 && tick < 200) {
        result = rig.Tick();
        ++tick;
        if (result != 0) {
            ASSERT_TRUE(rig.ShowsNothing()) << "end of cycle, tick " << tick;
            break;
        }
        // Every tick moves the strip exactly 4 dots, fetching ticks too: no pause, no jump
        // and no dark tick between pages.
        offset += 4;
        ++drawnTicks;
        ASSERT_TRUE(rig.Shows(stripAt(offset))) << "tick " << tick << ", offset " << offset;
    }
    EXPECT_EQ(result, 1);
    // Page 0 in (8), page 1 in (8), the dark page in (8): the strip ends fully outside.
    EXPECT_EQ(drawnTicks, 24);
    EXPECT_EQ(offset, 64);
    EXPECT_EQ(tick, 24 + 1);  // and the fetch that ends the cycle
    EXPECT_EQ(rig.pages.pagesAsked, 4);
    // The next cycle enters page 0 over a dark area again.
    rig.Ticks(1);
    EXPECT_TRUE(rig.Shows(stripAt(-28)));
}

class ContinuousDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

// 32 × 32 area: page 0 stood in full, then page 1 pushed 12 dots in.
TEST_P(ContinuousDirectionTest, PageOnePushesPageZeroOut) {
    EffectRig rig(GetParam().mode, 32, 32, 2, 5);  // still time never pauses these
    rig.Ticks(8);
    ASSERT_TRUE(rig.ShowsPage(0));
    rig.Ticks(3);
    EXPECT_TRUE(rig.Shows(GetParam().expected)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    ContinuousMoves, ContinuousDirectionTest,
    ::testing::Values(DirectionCase{kEnterScrollLeft, "向左连续移动",
                                    [](int x, int y) {
                                        return x < 20 ? Shown{0, x + 12, y} : Shown{1, x - 20, y};
                                    }},
                      DirectionCase{kEnterScrollRight, "向右连续移动",
                                    [](int x, int y) {
                                        return x < 12 ? Shown{1, x + 20, y} : Shown{0, x - 12, y};
                                    }},
                      DirectionCase{kEnterScrollUp, "向上连续移动",
                                    [](int x, int y) {
                                        return y < 20 ? Shown{0, x, y + 12} : Shown{1, x, y - 20};
                                    }},
                      DirectionCase{kEnterScrollDown, "向下连续移动", [](int x, int y) {
                                        return y < 12 ? Shown{1, x, y + 20} : Shown{0, x, y - 12};
                                    }}));

class CurtainTest : public ::testing::TestWithParam<DirectionCase> {};

// 64 × 32 area, three ticks after the fetch: the page is revealed in place behind the edges.
TEST_P(CurtainTest, ThreeTicksIn_RevealsPageInPlace) {
    EffectRig rig(GetParam().mode, 64, 32, 1);
    rig.Ticks(1 + 3);
    EXPECT_TRUE(rig.Shows(GetParam().expected)) << GetParam().name;
}

Shown PageIf(bool shown, int x, int y) {
    return shown ? Shown{0, x, y} : Dark();
}

INSTANTIATE_TEST_SUITE_P(
    Curtains, CurtainTest,
    ::testing::Values(DirectionCase{kEnterCurtainLeft, "向左拉幕",
                                    [](int x, int y) { return PageIf(x >= 52, x, y); }},
                      DirectionCase{kEnterCurtainRight, "向右拉幕",
                                    [](int x, int y) { return PageIf(x < 12, x, y); }},
                      DirectionCase{kEnterCurtainFromMiddle, "从中间向两边拉幕",
                                    [](int x, int y) { return PageIf(x >= 20 && x < 44, x, y); }},
                      DirectionCase{kEnterCurtainFromSides, "从两边向中间拉幕",
                                    [](int x, int y) { return PageIf(x < 12 || x >= 52, x, y); }},
                      DirectionCase{kEnterCurtainUp, "向上拉幕",
                                    [](int x, int y) { return PageIf(y >= 20, x, y); }},
                      DirectionCase{kEnterCurtainDown, "向下拉幕",
                                    [](int x, int y) { return PageIf(y < 12, x, y); }}));

TEST(CurtainEffectTest, FromSidesOn64Wide_StripsMeetAtColumn32AfterEightTicks) {
    EffectRig rig(kEnterCurtainFromSides, 64, 16, 1);
    rig.Ticks(1 + 7);
    EXPECT_TRUE(rig.Shows([](int x, int y) { return PageIf(x < 28 || x >= 36, x, y); }));
    rig.Tick();
    EXPECT_TRUE(rig.ShowsPage(0));
    EXPECT_EQ(rig.area.playRect.right, EffectRig::kLeft + 32);
    EXPECT_EQ(rig.area.playRect.left, EffectRig::kLeft + 32);
    EXPECT_EQ(rig.Tick(), 1);  // no still time, no second page
}

TEST(CurtainEffectTest, FromMiddle_HoldShowsWholePageForStillTime) {
    EffectRig rig(kEnterCurtainFromMiddle, 64, 16, 1, 1);
    rig.Ticks(1 + 8);
    EXPECT_TRUE(rig.ShowsPage(0));
    for (int t = 0; t < 16; ++t) {
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.ShowsPage(0));
    }
    EXPECT_EQ(rig.Tick(), 1);
}

class BlindsTest : public ::testing::TestWithParam<DirectionCase> {};

// 48 × 32 area, five ticks after the fetch: five dots of every 16-dot band are open.
TEST_P(BlindsTest, FiveTicksIn_OpensFiveDotsOfEveryBand) {
    EffectRig rig(GetParam().mode, 48, 32, 1);
    rig.Ticks(1 + 5);
    EXPECT_TRUE(rig.Shows(GetParam().expected)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Blinds, BlindsTest,
    ::testing::Values(DirectionCase{kEnterBlindsLeft, "向左百叶窗",
                                    [](int x, int y) { return PageIf(x % 16 >= 11, x, y); }},
                      DirectionCase{kEnterBlindsRight, "向右百叶窗",
                                    [](int x, int y) { return PageIf(x % 16 < 5, x, y); }},
                      DirectionCase{kEnterBlindsUp, "向上百叶窗",
                                    [](int x, int y) { return PageIf(y % 16 >= 11, x, y); }},
                      DirectionCase{kEnterBlindsDown, "向下百叶窗",
                                    [](int x, int y) { return PageIf(y % 16 < 5, x, y); }}));

TEST(BlindsEffectTest, DownOn40High_RowsBeyondTheWholeBandsNeverShow) {
    EffectRig rig(kEnterBlindsDown, 32, 40, 1, 1);
    rig.Ticks(1 + 16);
    const auto twoBands = [](int x, int y) { return PageIf(y < 32, x, y); };
    EXPECT_TRUE(rig.Shows(twoBands));
    for (int t = 0; t < 16; ++t) {
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.Shows(twoBands)) << "hold tick " << t;
    }
    EXPECT_EQ(rig.Tick(), 1);
}

TEST(BlindsEffectTest, AreaUnderOneBand_ShowsNothing) {
    EffectRig rig(kEnterBlindsDown, 32, 8, 1);
    for (int t = 0; t < 60; ++t) {
        rig.Tick();
        ASSERT_TRUE(rig.ShowsNothing()) << "tick " << t;
    }
}

TEST(BlinkEffectTest, TwoPagesStillOne_EachPageFlashes16TicksAndTheAreaEndsDark) {
    EffectRig rig(kEnterBlink, 32, 16, 2, 1);
    int flashes[2] = {0, 0};
    int tick = 0;
    int result = 0;
    while (result == 0 && tick < 200) {
        result = rig.Tick();
        ++tick;
        ASSERT_TRUE(rig.ShowsNothing()) << "the area is dark once the tick is over";
        const auto& flash = rig.area.play->flash;
        if (!flash)
            continue;
        EXPECT_EQ(flash->durationMs, kBlinkFlashMs);
        EXPECT_EQ(flash->at, QPoint(EffectRig::kLeft, EffectRig::kTop));
        const int page = EffectRig::Decode(flash->image.pixel(0, 0)).page;
        ASSERT_TRUE(page == 0 || page == 1);
        EXPECT_EQ(EffectRig::Decode(flash->image.pixel(31, 15)), (Shown{page, 31, 15}));
        ++flashes[page];
    }
    EXPECT_EQ(flashes[0], 16);
    EXPECT_EQ(flashes[1], 16);
    EXPECT_EQ(tick, 1 + 16 + 1 + 16 + 1);
}

TEST(BlinkEffectTest, StillTimeZero_StillFlashesOncePerPage) {
    EffectRig rig(kEnterBlink, 32, 16, 1);
    rig.Tick();
    EXPECT_FALSE(rig.area.play->flash);
    rig.Tick();
    EXPECT_TRUE(rig.area.play->flash);
    EXPECT_EQ(rig.Tick(), 1);
    EXPECT_FALSE(rig.area.play->flash);
}

// 128-wide area: four 32-dot slots; six characters; still time 1 s (16 ticks).
class FlyInEffectTest : public ::testing::Test {
  protected:
    FlyInEffectTest() : rig(kEnterFlyIn, 128, 32, 1, 1, 6) {}

    // Character c (or nothing, -1) in each slot, and the flying character c at column x.
    static std::function<Shown(int, int)> Slots(std::array<int, 4> chars, int flying = -1,
                                                int flyingX = 0) {
        return [=](int x, int) {
            if (flying >= 0 && x >= flyingX && x < flyingX + 32)
                return Shown{flying, 0, 0};
            const int c = chars[static_cast<size_t>(x / 32)];
            return c >= 0 ? Shown{c, 0, 0} : Dark();
        };
    }

    EffectRig rig;
};

TEST_F(FlyInEffectTest, SixCharactersInFourSlots_RowsHeldThenCycleEnds) {
    for (int t = 1; t <= 9; ++t) {
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.ShowsNothing()) << "initial tick " << t;
    }
    rig.Tick();  // tick 10: character 0 enters at the right edge
    EXPECT_TRUE(rig.Shows(Slots({-1, -1, -1, -1}, 0, 124)));
    rig.Ticks(31);  // tick 41: character 0 reached slot 0
    EXPECT_TRUE(rig.Shows(Slots({-1, -1, -1, -1}, 0, 0)));
    rig.Tick();  // tick 42: fetches character 1
    EXPECT_TRUE(rig.ShowsNothing());
    rig.Ticks(24 + 1 + 16 + 1 + 8);  // tick 92: character 3 reached slot 3
    EXPECT_TRUE(rig.Shows(Slots({0, 1, 2, 3})));
    for (int t = 0; t < 16; ++t) {  // ticks 93–108: the full row stands still
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.Shows(Slots({0, 1, 2, 3}))) << "hold tick " << t;
    }
    rig.Tick();  // tick 109: a new row
    EXPECT_TRUE(rig.ShowsNothing());
    rig.Ticks(32 + 1 + 24);  // tick 166: character 5 reached slot 1
    EXPECT_TRUE(rig.Shows(Slots({4, 5, -1, -1})));
    EXPECT_EQ(rig.Tick(), 0);       // tick 167: no character 6
    for (int t = 0; t < 16; ++t) {  // ticks 168–183: the last row stands complete
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.Shows(Slots({4, 5, -1, -1}))) << "last row hold tick " << t;
    }
    EXPECT_EQ(rig.Tick(), 1);  // tick 184
    EXPECT_TRUE(rig.ShowsNothing());
    EXPECT_EQ(rig.area.playRect, rig.area.Rect());
    EXPECT_EQ(rig.area.pageIndex, 0);
}

TEST_F(FlyInEffectTest, SecondCycle_TakesAsManyTicksAsTheFirst) {
    EXPECT_EQ(rig.TicksUntilCycleEnds(1000), 152 + 2 * 16);
    EXPECT_EQ(rig.TicksUntilCycleEnds(1000), 152 + 2 * 16);
}

TEST(FlyInFullLastRowTest, FourCharactersInFourSlots_LastRowHeldWithAllFour) {
    EffectRig rig(kEnterFlyIn, 128, 32, 1, 1, 4);
    rig.Ticks(9 + 33 + 25 + 17 + 8);  // character 3 reached slot 3
    const auto fullRow = [](int x, int) { return Shown{x / 32, 0, 0}; };
    EXPECT_TRUE(rig.Shows(fullRow));
    rig.Ticks(16);             // the row held
    EXPECT_EQ(rig.Tick(), 0);  // no character 4
    EXPECT_TRUE(rig.ShowsNothing());
    for (int t = 0; t < 16; ++t) {
        ASSERT_EQ(rig.Tick(), 0);
        ASSERT_TRUE(rig.Shows(fullRow)) << "last row hold tick " << t;
    }
    EXPECT_EQ(rig.Tick(), 1);
}

// One slot (32–63 dots, as beside a clock column): every row is full after one character, so
// the last row is the last character alone. It must stay for its hold and then end the cycle.
TEST(FlyInOneSlotTest, TwoCharacters_LastHeldCompleteThenCycleEnds) {
    for (const int width : {32, 48, 63}) {
        SCOPED_TRACE("width " + std::to_string(width));
        EffectRig rig(kEnterFlyIn, width, 32, 1, 1, 2);
        const int travel = width / 4 + 1;  // fetch tick and flight until the slot is reached
        const int still = 16;
        for (int cycle = 0; cycle < 2; ++cycle) {
            for (int t = 0; t < 2 * (travel + still); ++t)
                ASSERT_EQ(rig.Tick(), 0) << "tick " << t;
            ASSERT_EQ(rig.Tick(), 0);  // no third character
            const auto lastAlone = [](int x, int) { return x < 32 ? Shown{1, 0, 0} : Dark(); };
            for (int t = 0; t < still; ++t) {
                ASSERT_EQ(rig.Tick(), 0) << "last row hold tick " << t;
                ASSERT_TRUE(rig.Shows(lastAlone)) << "last row hold tick " << t;
            }
            ASSERT_EQ(rig.Tick(), 1) << "cycle " << cycle;
            EXPECT_EQ(rig.area.pageIndex, 0);
        }
    }
}

// How each effect copes with an area that has no usable text (16 dots high, still time 0).
TEST(EffectFailureTest, NoText_CycleEndsAtTheTickEachFamilyReachesAFetch) {
    const struct {
        int mode;
        int width;
        int endingTick;
    } cases[] = {
        {kEnterImmediate, 32, 1},
        {kEnterMoveLeft, 32, 1 + 8 + 1},  // one dark page travels in first
        {kEnterMoveUp, 32, 1 + 4 + 1},
        {kEnterScrollRight, 32, 8 + 1},  // the same, moving from the tick that fetches it
        {kEnterCurtainLeft, 32, 1},
        {kEnterCurtainFromMiddle, 32, 1},
        {kEnterCurtainFromSides, 32, 1},
        {kEnterBlindsRight, 32, 1},
        {kEnterBlink, 32, 1},
        {kEnterFlyIn, 64, 9},  // after the travel towards the slot before the first
        {kEnterFlyIn, 32, 1},  // one slot: the slot before the first is the first
    };
    for (const auto& c : cases) {
        EffectRig rig(c.mode, c.width, 16, -1);
        const std::string name = EnterModeName(c.mode).toStdString();
        EXPECT_EQ(rig.TicksUntilCycleEnds(500), c.endingTick) << name << ", width " << c.width;
        EXPECT_TRUE(rig.ShowsNothing()) << name;
        EXPECT_EQ(rig.TicksUntilCycleEnds(500), c.endingTick) << name << ", second cycle";
    }
}

TEST(EffectFailureTest, UnknownModeOrFlyInNarrowerThanASlot_DrawsNothingAndNeverEnds) {
    const struct {
        int mode;
        int width;
    } cases[] = {{21, 64}, {-1, 64}, {1000, 64}, {kEnterFlyIn, 31}};
    for (const auto& c : cases) {
        EffectRig rig(c.mode, c.width, 32, 3, 0, 3);
        rig.window.fill(Qt::black);
        for (int t = 0; t < 300; ++t) {
            ASSERT_EQ(rig.Tick(), 0) << "mode " << c.mode;
            ASSERT_TRUE(rig.ShowsNothing());
        }
        EXPECT_EQ(rig.pages.pagesAsked, 0);
    }
}

TEST(EffectFailureTest, AreaWithoutDots_EndsItsCycleAtOnceWithoutLayingOutText) {
    for (const int mode : {kEnterImmediate, kEnterMoveLeft, kEnterScrollUp, kEnterBlink}) {
        EffectRig rig(mode, 0, 16, 2);
        EXPECT_EQ(rig.Tick(), 1);
        EXPECT_EQ(rig.pages.pagesAsked, 0);
    }
}

TEST(ResetPlayTest, MidCycle_RestoresStartReleasesBitmapsAndNextTickClearsTheArea) {
    EffectRig rig(kEnterCurtainFromMiddle, 64, 16, 3, 2);
    rig.Ticks(1 + 8 + 5 + 1 + 3);
    ASSERT_NE(rig.area.pageIndex, 0);
    rig.area.ResetPlay();
    EXPECT_EQ(rig.area.playRect, rig.area.Rect());
    EXPECT_EQ(rig.area.pageIndex, 0);
    EXPECT_EQ(rig.area.holdTicks, 0);
    EXPECT_TRUE(rig.area.bitmapsStale);
    EXPECT_FALSE(rig.area.play);

    // Something left on the window where the area is: the first tick clears it.
    rig.window.fill(Qt::white);
    Surface surface(rig.window);
    EXPECT_EQ(PlayEnterEffect(rig.area, surface, rig.pages), 0);
    surface.Flush();
    EXPECT_EQ(rig.window.pixel(EffectRig::kLeft, EffectRig::kTop) & 0xFFFFFF, 0u);
    EXPECT_EQ(rig.window.pixel(EffectRig::kLeft + 63, EffectRig::kTop + 15) & 0xFFFFFF, 0u);
    EXPECT_EQ(rig.window.pixel(EffectRig::kLeft - 1, EffectRig::kTop) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(rig.area.bitmapsStale);
    EXPECT_EQ(rig.area.pageIndex, 1);
}

}  // namespace
}  // namespace ledsign
