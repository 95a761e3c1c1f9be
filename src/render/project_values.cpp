/*
 * Checks a project's screen and area values against what the card takes, collecting one translated
 * line per value it does not take. The scan code must be in kScanModeList, and OE and DataReversed
 * must be 0 or 1. Every non-clock area of every program has its enter mode, speed and still time
 * range-checked. The lines are joined with newlines, giving an empty string when all values pass.
 */
#include "render/project_values.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "render/card_ranges.h"
#include "render/enter_mode.h"

namespace ledsign {

namespace {

// Every code in kScanModeList, joined with the translated list separator, so the message can name
// the valid choices.
QString ScanCodeList() {
    QStringList codes;
    for (const ScanModeEntry& entry : kScanModeList)
        codes << QString::number(entry.code);
    return codes.join(QCoreApplication::translate("ProjectValues", "、"));
}

bool IsScanCode(int code) {
    return std::any_of(std::begin(kScanModeList), std::end(kScanModeList),
                       [code](const ScanModeEntry& entry) { return entry.code == code; });
}

// Both ends are inclusive: EnterSpeed 0 against 1–10 adds a line, 10 adds none.
void CheckRange(QStringList& problems, const QString& where, const char* field, int value, int low,
                int high) {
    if (value >= low && value <= high)
        return;
    problems << QCoreApplication::translate("ProjectValues", "%1：%2=%3 超出范围 %4–%5")
                    .arg(where, QLatin1String(field))
                    .arg(value)
                    .arg(low)
                    .arg(high);
}

}  // namespace

QString ProjectValueProblems(const ProjectModel& project) {
    QStringList problems;
    const ScreenParams& screen = project.screen;
    const QString screenName = QStringLiteral("显示屏");
    // The scan code is a set of codes, not a range, so it gets its own check and message.
    if (!IsScanCode(screen.ScanMode)) {
        problems << QCoreApplication::translate("ProjectValues",
                                                "%1：ScanMode=%2 不是扫描方式（%3）")
                        .arg(screenName)
                        .arg(screen.ScanMode)
                        .arg(ScanCodeList());
    }
    CheckRange(problems, screenName, "OE", screen.OE, 0, 1);
    CheckRange(problems, screenName, "DataReversed", screen.DataReversed, 0, 1);
    for (int i = 0; i < project.programCount(); ++i) {
        const ProgramNode& program = *project.ProgramAt(i);
        for (const auto& area : program.areas()) {
            // Clock areas are passed over; only other areas have these three values checked.
            if (area->IsClock())
                continue;
            const QString where = QCoreApplication::translate("ProjectValues", "节目“%1”的“%2”")
                                      .arg(program.NodeName, area->NodeName);
            // Enter modes are numbered from 0, so the highest is kEnterModeCount - 1.
            CheckRange(problems, where, "EnterMode", area->EnterMode, 0, kEnterModeCount - 1);
            CheckRange(problems, where, "EnterSpeed", area->EnterSpeed, kSlowestSpeed,
                       kFastestSpeed);
            CheckRange(problems, where, "StillTime", area->StillTime, 0, kLongestStillTime);
        }
    }
    // With no problems the join is empty, which callers take as every value passing.
    return problems.join(QLatin1Char('\n'));
}

}  // namespace ledsign
