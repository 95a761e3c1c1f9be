#pragma once
// Small project files written for one test: screens of any size, many programs.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "support/temp_dir.h"

namespace ledsign::test {

inline QString WriteProjectFile(const TempDir& dir, const QString& name, int width, int height,
                                const QString& programs) {
    const QString path = dir.Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<LEDProject><Screen NodeName=\"s\" Width=\"%1\" Height=\"%2\" "
                              "OpenColseFlag=\"0\" openTime=\"8-0\" closeTime=\"17-30\" "
                              "ScanMode=\"49\" OE=\"1\">%3</Screen></LEDProject>")
                   .arg(width)
                   .arg(height)
                   .arg(programs)
                   .toUtf8());
    return path;
}

// A project of `programs` programs, each holding only a clock, on a 160 × 16 screen.
inline QString ClockOnlyProject(const TempDir& dir, int programs) {
    QString xml;
    for (int i = 0; i < programs; ++i) {
        xml += QStringLiteral(
                   "<Program NodeName=\"p%1\"><Unit NodeName=\"t\" type=\"3\" "
                   "timeFlag=\"1\"/></Program>")
                   .arg(i);
    }
    return WriteProjectFile(dir, QStringLiteral("clocks-%1.pro").arg(programs), 160, 16, xml);
}

// One program whose single-line text area (plain ASCII text, 12 points, shown at once) covers a
// width × height screen.
inline QString TextProject(const TempDir& dir, int width, int height,
                           const QString& text = QStringLiteral("ABCD")) {
    const QString program =
        QStringLiteral(
            "<Program NodeName=\"p\"><Unit NodeName=\"t\" type=\"0\" left=\"3\" top=\"3\" "
            "right=\"%1\" bottom=\"%2\" EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"1\">"
            "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
            "\\'cb\\'ce\\'cc\\'e5;}}\n\\viewkind4\\uc1\\pard\\f0\\fs24 %3\\par\n}\n</Unit>"
            "</Program>")
            .arg(width + 3)
            .arg(height + 3)
            .arg(text);
    return WriteProjectFile(dir, QStringLiteral("text-%1x%2.pro").arg(width).arg(height), width,
                            height, program);
}

}  // namespace ledsign::test
