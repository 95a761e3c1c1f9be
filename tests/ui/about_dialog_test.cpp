// The about box: our picture, the name and version for screen readers, closed by Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ui/dialogs/about_dialog.h"

namespace ledsign {
namespace {

TEST(AboutDialogTest, ShowsThePictureWithNameAndVersionAndClosesWithEscape) {
    QApplication::setApplicationVersion(QStringLiteral("2.3.4"));
    CDiaHelp about;
    about.show();

    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于LED控制软件"));
    ASSERT_NE(about.picture(), nullptr);
    EXPECT_EQ(about.picture()->pixmap().deviceIndependentSize().toSize(), QSize(425, 280));
    EXPECT_EQ(about.picture()->accessibleName(), QStringLiteral("LED控制软件 V2.3.4"));
    EXPECT_EQ(about.size(), QSize(425, 280));

    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Rejected);
    QApplication::setApplicationVersion({});
}

}  // namespace
}  // namespace ledsign
