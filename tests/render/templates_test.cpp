// The ready-made shows 新建 offers: each is an ordinary project file that compiles for its own
// screen within the card's limits, draws every character with an installed face, and is
// exactly what the project writer writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>

#include "model/project_file.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "render/card_limits.h"
#include "render/glyph_coverage.h"
#include "render/project_values.h"
#include "render/surface.h"

namespace ledsign {
namespace {

QStringList Templates() {
    return QDir(QStringLiteral(LEDSIGN_TEMPLATES_DIR))
        .entryList({QStringLiteral("*.pro")}, QDir::Files, QDir::Name);
}

TEST(TemplatesTest, FourShowsShip) {
    EXPECT_GE(Templates().size(), 4);
}

TEST(TemplatesTest, EachCompilesForItsScreenWithEveryCharacterDrawable) {
    for (const QString& name : Templates()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(QStringLiteral(LEDSIGN_TEMPLATES_DIR)).filePath(name);
        ProjectModel project;
        ASSERT_TRUE(LoadProject(path, project));
        EXPECT_TRUE(ProjectValueProblems(project).isEmpty())
            << ProjectValueProblems(project).toStdString();

        ByteVector param;
        ByteVector dots;
        const int screens = CompileProject(project, param, dots);
        EXPECT_GT(screens, 0);
        const CardLimitCheck check = CheckCardLimits(project.screen.cardType, screens, dots.size());
        EXPECT_TRUE(check) << check.message.toStdString();
        EXPECT_EQ(dots.size(),
                  static_cast<size_t>(screens) * project.screen.Width * project.screen.Height / 8);

        for (const auto& program : project.programs()) {
            if (const CText* area = program->TextArea()) {
                EXPECT_TRUE(UndrawableCharacters(*area).isEmpty())
                    << UndrawableCharacters(*area).toStdString();
            }
        }
        // What the project writer writes, byte for byte.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), ProjectToXml(project));
    }
}

// The pictogram is drawn by the shipped sans CJK face itself, not by a fallback face the
// package does not bring.
TEST(TemplatesTest, PictogramIsInTheCjkSansFace) {
    FontRequest request;
    request.face = QStringLiteral("黑体");
    request.charHeight = 24;
    EXPECT_TRUE(QFontMetrics(MakeFont(request)).inFontUcs4(U'☎'));
}

}  // namespace
}  // namespace ledsign
