// Font cells: the Windows CJK faces have no internal leading, so their stand-ins get cells of
// exactly the character height with every sample glyph's ink inside; other faces keep their
// own metrics. Then what that means for multi-line areas and the card image.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "render/font_cell.h"
#include "render/font_faces.h"
#include "render/surface.h"
#include "render/text_area_draw.h"
#include "rtf_fixture.h"
#include "text_area_fixture.h"

namespace ledsign {
namespace {

using test::LitRows;
using test::MakeTextArea;
using test::RenderPageImage;
using test::RtfText;

// Only the character height is set here, so the cell height stays at its default; the test that
// asks by cell height builds its own request with cellHeight set.
FontRequest Request(const QString& face, int charHeight, bool bold = false) {
    FontRequest r;
    r.face = face;
    r.charHeight = charHeight;
    r.bold = bold;
    return r;
}

// A document in one face and size; each paragraph of `lines` is one line of text.
std::string Document(const QString& face, int points, const QStringList& lines) {
    // Each line after the first is preceded by a \par, and one more \par closes the body, so N
    // lines make N paragraphs.
    std::string body;
    for (const QString& line : lines)
        body += (body.empty() ? "" : "\\par ") + RtfText(line);
    // RTF font sizes count half-points, so 24 points is written as \fs48. The font table names the
    // face once as f0, and the whole body uses it.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " + RtfText(face) +
           ";}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs" + std::to_string(points * 2) + " " + body +
           "\\par\r\n}\r\n";
}

// Each face is listed by both its local name and its Latin name so both spellings are checked. The
// empty QString checks that a request naming no face gets the same cells.
const QStringList kCjkFaces = {
    QStringLiteral("宋体"),
    QStringLiteral("SimSun"),
    QStringLiteral("新宋体"),
    QStringLiteral("仿宋"),
    QStringLiteral("黑体"),
    QStringLiteral("SimHei"),
    QStringLiteral("楷体"),
    QStringLiteral("KaiTi"),
    QStringLiteral("隶书"),
    QStringLiteral("LiSu"),
    QStringLiteral("幼圆"),
    QStringLiteral("YouYuan"),
    QString(),  // no face: 宋体
};

// The expected cells mean PointsToDots gives 16, 32 and 64 dots for 12, 24 and 48 points. The cell
// equals the character height because these faces get no leading.
TEST(FontCellTest, SubstitutedCjkFaces_CellAndIdeographAdvanceAreTheCharacterHeight) {
    const struct {
        int points;
        int cell;
    } sizes[] = {{12, 16}, {24, 32}, {48, 64}};
    // The image size does not matter here; the surface is only used to select fonts and measure
    // them.
    QImage image(8, 8, QImage::Format_RGB32);
    Surface surface(image);
    for (const QString& face : kCjkFaces) {
        for (const auto& size : sizes) {
            for (const bool bold : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 pt%3")
                                 .arg(face)
                                 .arg(size.points)
                                 .arg(bold ? " bold" : "")
                                 .toStdString());
                surface.SelectFont(Request(face, PointsToDots(size.points), bold));
                EXPECT_EQ(surface.CellHeight(), size.cell);
                EXPECT_EQ(surface.MeasureChar(U'中').height(), size.cell);
                // The ideograph's width is checked only at regular weight. For bold, only its
                // height must equal the cell.
                if (!bold) {
                    EXPECT_EQ(surface.MeasureChar(U'中').width(), size.cell);
                }
            }
        }
    }
}

// Asking by cellHeight instead of charHeight should give a font whose pixel size is the whole
// cell. In these faces there is no leading left over.
TEST(FontCellTest, CellHeightRequest_GetsTheFullCharacterHeightInCjkFaces) {
    // The clock's label font and the fly-in font ask by cell height.
    for (const QString& face : kCjkFaces) {
        for (const int cell : {16, 32}) {
            SCOPED_TRACE(QStringLiteral("%1 cell %2").arg(face).arg(cell).toStdString());
            FontRequest request;
            request.face = face;
            request.cellHeight = cell;
            request.bold = true;
            QImage image(8, 8, QImage::Format_RGB32);
            Surface surface(image);
            surface.SelectFont(request);
            EXPECT_EQ(surface.CellHeight(), cell);
            EXPECT_EQ(surface.font().pixelSize(), cell);
        }
    }
}

// A face asked for by its installed name is measured like an ordinary QFont of that pixel size.
// Its leading then makes the cell taller than the 32 dots asked for.
TEST(FontCellTest, FaceNamedByItsInstalledName_KeepsItsOwnLeading) {
    for (const QString& face : {kDefaultCjkFace, QStringLiteral("WenQuanYi Zen Hei")}) {
        SCOPED_TRACE(face.toStdString());
        QFont own(face);
        own.setPixelSize(32);
        QImage image(8, 8, QImage::Format_RGB32);
        Surface surface(image);
        surface.SelectFont(Request(face, 32));
        EXPECT_EQ(surface.CellHeight(), QFontMetrics(own).height());
        EXPECT_GT(surface.CellHeight(), 32);
    }
}

// 12 points is 16 dots, and 16 × 1.3 ≈ 20.8, so a cell of 20 or 21 rows is accepted.
TEST(FontCellTest, YaHei_KeepsTheLineGapOfItsStandIn) {
    // The real face's line is about 1.3 times its character height; 12 points do not fit in
    // 16 rows there either.
    for (const QString& face : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")}) {
        SCOPED_TRACE(face.toStdString());
        QImage image(8, 8, QImage::Format_RGB32);
        Surface surface(image);
        surface.SelectFont(Request(face, PointsToDots(12)));
        EXPECT_GE(surface.CellHeight(), 20);
        EXPECT_LE(surface.CellHeight(), 21);
    }
}

// Each Windows name should resolve to the Liberation family installed in its place, drawn at full
// size.
TEST(FontCellTest, LatinWindowsFaces_DrawWithTheirMetricCompatibleLiberationFaces) {
    const struct {
        const char* windows;
        const char* installed;
    } faces[] = {{"Arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"}};
    for (const auto& face : faces) {
        SCOPED_TRACE(face.windows);
        const FontCell cell = CellOf(MakeFont(Request(face.windows, 16)));
        EXPECT_EQ(QFontInfo(cell.drawFont).family(), face.installed);
        EXPECT_FALSE(cell.DrawsSmaller());
        // Their own metrics, leading included.
        EXPECT_EQ(cell.height, QFontMetrics(cell.drawFont).height());
        // Their leading is kept, so a 16-dot request gives a cell taller than 16.
        EXPECT_GT(cell.height, 16);
    }
}

// The rows lit by drawing text with its cell's top at row `margin` of the surface.
std::set<int> InkRowsOf(Surface& surface, const QString& text, int margin) {
    // The rows accumulate over all passes in a set, so a row lit in several passes counts once.
    std::set<int> rows;
    auto collect = [&] {
        // The surface is flushed before its image is read, so the drawn text is in it.
        surface.Flush();
        const auto band = LitRows(surface.image());
        rows.insert(band.begin(), band.end());
        // The image is cleared after each pass, so the next pass can start again at x = 0 without
        // landing on old ink.
        surface.FillBlack();
    };
    surface.FillBlack();
    int x = 0;
    for (const QChar ch : text) {
        const int advance = surface.MeasureChar(ch.unicode()).width();
        // A new pass starts when fewer than two advances of room remain. Each character then has a
        // spare advance to its right before the image edge. This lets a long sample span several
        // passes on one 1024-wide image.
        if (x + 2 * advance > surface.width()) {
            collect();
            x = 0;
        }
        surface.DrawText(x, margin, QString(ch));
        x += advance;
    }
    collect();
    return rows;
}

// Draws the sample in a face at a character height h with room around the cell, and checks
// that no ink falls outside the cell; returns the rows the ideographs alone light, in the cell.
std::set<int> ExpectSampleInsideCell(const QString& face, int h, bool bold) {
    // The margin gives a quarter of the cell as free room above and below. For h = 16, the image
    // is 24 rows high, and the cell covers rows 4 to 19.
    const int margin = h / 4;
    QImage image(1024, h + 2 * margin, QImage::Format_RGB32);
    Surface surface(image);
    surface.SelectFont(Request(face, h, bold));
    EXPECT_EQ(surface.CellHeight(), h);
    const std::set<int> ink = InkRowsOf(surface, kCellInkSample, margin);
    EXPECT_FALSE(ink.empty());
    if (!ink.empty()) {
        // Any ink above row `margin` or at row `margin + h` or below lies outside the cell.
        EXPECT_GE(*ink.begin(), margin) << "clipped at the top";
        EXPECT_LT(*ink.rbegin(), margin + h) << "clipped at the bottom";
    }
    // This second drawing of three ideographs alone measures how much of the cell real ideographs
    // fill. The full sample may include other characters.
    return InkRowsOf(surface, QStringLiteral("国電量"), margin);
}

TEST(FontCellTest, SampleGlyphs_InkStaysInsideTheCellAndIdeographsFillMostOfIt) {
    for (const QString& face :
         {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体")}) {
        for (const int points : {12, 24, 48}) {
            for (const bool bold : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 pt%3")
                                 .arg(face)
                                 .arg(points)
                                 .arg(bold ? " bold" : "")
                                 .toStdString());
                const int h = PointsToDots(points);
                const std::set<int> han = ExpectSampleInsideCell(face, h, bold);
                ASSERT_FALSE(han.empty());
                // The ideographs must light at least three quarters of the cell's rows. For 12
                // points (h = 16), that is 12 rows.
                EXPECT_GE(*han.rbegin() - *han.begin() + 1, h * 3 / 4);
            }
        }
    }
}

TEST(FontCellTest, CellBeyondTheMeasuredSizes_InkStillStaysInside) {
    for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("黑体")}) {
        SCOPED_TRACE(face.toStdString());
        // A character height past kExactInkSize is used, and the sample's ink must still fit the
        // cell.
        ExpectSampleInsideCell(face, kExactInkSize + 32, false);
    }
}

// At 24 points each character is 32 dots square, so a 64-wide line holds two of the four
// characters. Each 32-row page shows one line, which makes two pages.
TEST(FontCellTest, SongTwentyFourPointIn32Rows_OneLineOfFullHeightCharactersPerPage) {
    auto area = MakeTextArea(kAreaMultiLine, 64, 32,
                             Document(QStringLiteral("宋体"), 24, {QStringLiteral("欢迎光临")}));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    ASSERT_EQ(page0.result, 0);
    // The result is the index of the page drawn. Asking for page 2 of two is expected to give the
    // last page, 1.
    ASSERT_EQ(page1.result, 1);
    EXPECT_EQ(RenderPageImage(*area, 2).result, 1);
    for (const auto* page : {&page0, &page1}) {
        const std::set<int> rows = LitRows(page->image);
        ASSERT_FALSE(rows.empty());
        // Full-height characters should span at least 28 of the page's 32 rows.
        EXPECT_GE(*rows.rbegin() - *rows.begin() + 1, 28);
    }
    ByteVector dots, entries;
    // The card data holds the same two pages that rendering found.
    EXPECT_EQ(BuildTextCardData(*area, dots, entries), 2);
}

// At 12 points each character is 16 dots, so one line of two characters exactly fills a 16-row
// area.
TEST(FontCellTest, HeiTwelvePoint_FitsSixteenRowsAndTwoLinesIn32) {
    const QString hei = QStringLiteral("黑体");
    const QString line = QStringLiteral("欢迎");
    auto low = MakeTextArea(kAreaMultiLine, 64, 16, Document(hei, 12, {line}));
    EXPECT_EQ(RenderPageImage(*low, 0).result, 0);
    ByteVector dots, entries;
    EXPECT_EQ(BuildTextCardData(*low, dots, entries), 1);

    // In 32 rows, two 16-row lines share a page: page 0 has the first two lines, and page 1 has
    // the third.
    auto tall = MakeTextArea(kAreaMultiLine, 64, 32, Document(hei, 12, {line, line, line}));
    const auto page0 = RenderPageImage(*tall, 0);
    const std::set<int> rows = LitRows(page0.image);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(*rows.begin(), 16);   // first line
    EXPECT_GE(*rows.rbegin(), 16);  // second line on the same page
    EXPECT_EQ(RenderPageImage(*tall, 1).result, 1);
    EXPECT_EQ(RenderPageImage(*tall, 2).result, 1);  // the third line is the last page
}

// Each program has one area that takes two pages, as in the 64 × 32 test above. The expected 4 is
// those pages from both programs together.
TEST(FontCellTest, TwoProgramsInSongTwentyFourPoint_BothReachTheCardImage) {
    ProjectModel project;
    project.screen.Width = 64;
    project.screen.Height = 32;
    for (int i = 0; i < 2; ++i) {
        auto* area = static_cast<CText*>(project.AddProgram()->CreateArea(kAreaMultiLine));
        ASSERT_NE(area, nullptr);
        area->SetRichTextBytes(Document(QStringLiteral("宋体"), 24, {QStringLiteral("欢迎光临")}));
    }
    ByteVector param, dots;
    EXPECT_EQ(CompileProject(project, param, dots), 4);
}

}  // namespace
}  // namespace ledsign
