/*
 * Checks how SendProgress reports a send. Bar draws a bar of fixed width followed by
 * position/total. Play feeds one run of observer calls to a SendProgress built on a QTextStream.
 * With the second constructor argument false, that run prints one plain line per status and
 * summary. With it true, the same run draws a single bar line that is redrawn in place and ended
 * once.
 */
#include "cli/send_progress.h"

#include <gtest/gtest.h>

namespace ledsign::cli {
namespace {

TEST(SendProgressTest, BarFillsInProportionAndNeverOverflows) {
    // The third argument is the bar width, and the position is padded to the width of the total ("
    // 0/10"). A position of 12 out of 10 fills the bar without going past it, and a total of 0
    // draws an empty bar.
    EXPECT_EQ(SendProgress::Bar(0, 10, 10), "[..........]  0/10");
    EXPECT_EQ(SendProgress::Bar(5, 10, 10), "[#####.....]  5/10");
    EXPECT_EQ(SendProgress::Bar(10, 10, 10), "[##########] 10/10");
    EXPECT_EQ(SendProgress::Bar(12, 10, 4), "[####] 12/10");
    EXPECT_EQ(SendProgress::Bar(0, 0, 4), "[....] 0/0");
}

// The same sequence is played in both modes. Progress reaches 2 twice, so a repeated position is
// included.
void Play(SendProgress& p) {
    p.OnStatus("提示：正在准备数据，请稍后！");
    p.OnSummary("共有1屏，总2帧需要发送。");
    p.OnProgressRange(2);
    p.OnStatus("对时成功");
    p.OnProgress(1);
    p.OnStatus("发送第1帧成功.");
    p.OnProgress(2);
    p.OnStatus("发送第2帧成功.");
    p.OnProgress(2);
    p.OnFinished({});
}

TEST(SendProgressTest, PipeGetsOneLinePerStatus) {
    QString text;
    QTextStream stream(&text);
    SendProgress progress(stream, false);
    Play(progress);
    stream.flush();
    EXPECT_EQ(text,
              "提示：正在准备数据，请稍后！\n共有1屏，总2帧需要发送。\n对时成功\n"
              "发送第1帧成功.\n发送第2帧成功.\n");
}

TEST(SendProgressTest, TerminalRedrawsOneLineAndEndsIt) {
    QString text;
    QTextStream stream(&text);
    SendProgress progress(stream, true);
    Play(progress);
    stream.flush();
    EXPECT_TRUE(text.startsWith("提示：正在准备数据，请稍后！\n共有1屏，总2帧需要发送。\n"));
    // 1 of 2 on a 30-wide bar fills 15 cells. \r returns to the start of the line, and \x1b[K
    // clears whatever the longer earlier text left behind.
    EXPECT_TRUE(text.contains("\r[###############...............] 1/2  发送第1帧成功.\x1b[K"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("2/2  发送第2帧成功.\x1b[K\n")) << text.toStdString();
    // Three newlines: two for the lines printed before the bar, and one that ends the bar at
    // finish.
    EXPECT_EQ(text.count(u'\n'), 3);
}

}  // namespace
}  // namespace ledsign::cli
