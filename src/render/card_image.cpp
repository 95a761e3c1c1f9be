/*
 * Compiles a project program by program into the entry stream and the dot stream. For each
 * program, the clock is found first. Each other area then supplies its pages through the card-data
 * callback. Every page entry gets the clock's style code, and its bitmaps are copied with the
 * clock's space opened when a clock exists. The header carries the total over all programs and is
 * written last. Inversion, when on, is applied to the whole dot stream at the end.
 */
#include "render/card_image.h"

#include <vector>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "render/area_render.h"
#include "render/clock_space.h"
#include "render/screen_entry.h"

namespace ledsign {

namespace {

constexpr int kMinProgramSize = 16;

uint8_t LowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// The program's clock, as the compiler sees it: present or not, and its style field.
struct ClockInfo {
    bool present = false;
    int flag = 0;
    uint8_t code = 0;  // ClockStyleCode, 0 without a clock
};

ClockInfo FindClock(std::span<CUnit* const> areas) {
    ClockInfo clock;
    for (const CUnit* area : areas) {
        if (area != nullptr && area->IsClock()) {
            clock.present = true;
            // With several clock areas, the last one's flag is used.
            clock.flag = static_cast<const CTimeItem*>(area)->timeFlag;
        }
    }
    if (clock.present)
        clock.code = ClockStyleCode(clock.flag);
    return clock;
}

void SetClockCodes(ByteVector& entries, uint8_t code) {
    // Only whole entries are patched; a trailing partial entry is left as it is.
    for (size_t start = 0; start + kScreenEntrySize <= entries.size(); start += kScreenEntrySize)
        entries[start + kScreenEntryClockOffset] = code;
}

}  // namespace

ByteVector MakeImageHeader(int screens, const ScreenParams& screen) {
    ByteVector header(kImageHeaderSize, 0);
    header[0] = LowByte(screens);
    // Width is stored as bytes per row: 128 dots give 16.
    header[1] = LowByte(static_cast<int>(static_cast<uint32_t>(screen.Width) >> 3));
    header[2] = LowByte(screen.Height);
    header[3] = LowByte(screen.ScanMode);
    header[4] = LowByte(screen.OE);
    header[5] = LowByte(screen.DataReversed);
    return header;
}

void AppendClockOnlyEntry(ByteVector& entries, uint8_t clockCode) {
    entries.insert(entries.end(), {1, 0, 10, 0, 0, 0, clockCode, 0, 0, 0});
}

int CompileAreas(int width, int height, std::span<CUnit* const> areas, ByteVector& entries,
                 ByteVector& dots, AreaCardData cardData) {
    if (width < kMinProgramSize || height < kMinProgramSize)
        return 0;
    const ClockInfo clock = FindClock(areas);

    int screens = 0;
    for (CUnit* area : areas) {
        if (area == nullptr || area->IsClock())
            continue;
        ByteVector areaEntries;
        ByteVector areaDots;
        const int pages = cardData(*area, areaDots, areaEntries);
        // An area with no pages adds neither entries nor dots.
        if (pages <= 0)
            continue;
        screens += pages;
        SetClockCodes(areaEntries, clock.code);
        entries.insert(entries.end(), areaEntries.begin(), areaEntries.end());
        if (clock.present)
            AppendWithClockGap(areaDots, ClockGapFor(clock.flag, width, height, pages), dots);
        else
            dots.insert(dots.end(), areaDots.begin(), areaDots.end());
    }

    if (clock.present && screens == 0) {
        // The card still needs a screen to draw the clock on.
        AppendClockOnlyEntry(entries, clock.code);
        // The blank screen is all 0xFF, which is dark because a lit dot is stored as 0. A 64 × 32
        // screen adds 256 bytes.
        dots.insert(dots.end(), static_cast<size_t>(width) * static_cast<size_t>(height) / 8, 0xFF);
        screens = 1;
    }
    return screens;
}

int CompileProgram(ProgramNode& program, ByteVector& entries, ByteVector& dots) {
    std::vector<CUnit*> areas;
    areas.reserve(program.areas().size());
    for (const auto& area : program.areas())
        areas.push_back(area.get());
    return CompileAreas(program.screenWidth, program.screenHeight, areas, entries, dots);
}

int CompileProject(ProjectModel& project, ByteVector& param, ByteVector& dots) {
    param.clear();
    dots.clear();
    ByteVector entries;
    int total = 0;
    for (const auto& program : project.programs()) {
        if (program)
            total += CompileProgram(*program, entries, dots);
    }
    // The header needs the screen total, so it is built after every program is compiled and placed
    // in front of the entries.
    param = MakeImageHeader(total, project.screen);
    param.insert(param.end(), entries.begin(), entries.end());
    // Inversion runs once over the whole stream, so clock-only blank screens are complemented too.
    if (project.screen.DataReversed == 1)
        InvertDots(dots);
    return total;
}

void InvertDots(ByteVector& dots) {
    for (uint8_t& byte : dots)
        byte = static_cast<uint8_t>(~byte);
}

}  // namespace ledsign
