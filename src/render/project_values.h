#pragma once
// The values of a project the card takes, as the editor's lists offer them: scan code (the six
// wirings), OE polarity and data inversion 0 or 1, enter effect 0–20, speed 1–10, still time
// 0–10 seconds. A project file or LED.ini can hold anything else; such a project is refused
// before it is compiled or sent, since the card would get the low byte of a value it has no
// meaning for. Pure function; any thread.

#include <QCoreApplication>
#include <QString>

#include "model/project_model.h"

namespace ledsign {

inline constexpr int kSlowestSpeed = 1;
inline constexpr int kFastestSpeed = 10;
inline constexpr int kLongestStillTime = 10;  // seconds

// The first line of the refusal, before the problems.
inline QString ValueProblemsText() {
    return QCoreApplication::translate("ProjectValues",
                                       "提示：项目中有控制卡不接受的值，请修改后再发送：\n");
}

// Empty when every value is one the card takes; otherwise one line per value that is not,
// naming the field as stored, where it is (the screen, or the program and area by name) and
// what it may be.
QString ProjectValueProblems(const ProjectModel& project);

}  // namespace ledsign
