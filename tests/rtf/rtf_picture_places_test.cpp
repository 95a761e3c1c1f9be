// Pictures where word processors put them: LibreOffice's and Word's shapes, an object's
// result, the {\nonshppict} stand-in, and the report of every picture that could not be
// taken (which one, of what kind, why).
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <string>
#include <vector>

#include "../render/picture_fixture.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_import.h"
#include "rtf/rtf_picture.h"

namespace ledsign {

// Google Test finds this PrintTo by argument-dependent lookup, since it sits in SkippedPicture's
// namespace. A failed comparison of report lists then prints each entry as number, format and
// reason instead of raw bytes.
void PrintTo(const SkippedPicture& s, std::ostream* os) {
    *os << "#" << s.number << " " << s.format << " reason " << int(s.reason);
}

namespace {

// Counts picture characters, not fragments. Adjacent characters with one identical picture format
// can share a fragment, so its length is added: two equal pictures side by side count as 2.
int PictureCount(const QTextDocument& document) {
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (PictureOfFormat(it.fragment().charFormat()))
                count += it.fragment().length();
        }
    }
    return count;
}

// A function-local static builds the group once per process. Every case that embeds it, including
// both copies in CountedInReadingOrder, carries the same PNG group bytes.
const std::string& Png() {
    static const std::string group =
        WritePictureGroup(test::PngPicture(test::BoxImage(16, 8, QRect(2, 2, 12, 4)), 16, 8));
    return group;
}

// Wraps one shape property in a \shp group whose \shptxt words must never show in the document. It
// then appends the optional result after the shape instance; an empty result leaves the shape
// without one.
std::string Shape(const std::string& property, const std::string& value,
                  const std::string& result = "") {
    return "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright240\\shpbottom120"
           "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn " +
           property + "}{\\sv " + value + "}}{\\shptxt not shown}}" + result + "}";
}

// pictures is the number of picture characters expected in the document; skipped is the exact
// list, in order, that the import report must hold.
struct PlaceCase {
    const char* name;
    std::string group;
    int pictures;
    std::vector<SkippedPicture> skipped;
};

class PicturePlacesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PicturePlacesTest, TakesThePictureOrSaysWhyNot) {
    const PlaceCase& c = GetParam();
    QTextDocument document;
    ImportReport report;
    // No character bound is set, so only picture handling decides what is left out.
    ImportRtf(QByteArray::fromStdString(test::DocumentWithPicture("A", c.group, "B")), document,
              test::ControlFormat(), std::numeric_limits<qsizetype>::max(), &report);
    EXPECT_EQ(PictureCount(document), c.pictures);
    EXPECT_EQ(report.pictures, c.skipped);
    // The text around the picture stays, and nothing of the shape's own words shows.
    const QString text = document.toPlainText().remove(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(text, QStringLiteral("AB"));
}

// A shape's own picture is taken, and its result adds neither a picture nor a report entry;
// otherwise the metafile in WordFloatingPictureAndItsResult would be reported. A result counts
// only when the shape has no picture. A fill picture is neither taken nor reported. \nonshppict
// counts only when no \shppict sits beside it. Skipped numbers count taken pictures too, so the
// metafile between two PNGs is number 2.
INSTANTIATE_TEST_SUITE_P(
    Places, PicturePlacesTest,
    ::testing::Values(
        PlaceCase{"LibreOfficeShapeInAField",
                  "{\\field{\\*\\fldinst SHAPE  \\\\* MERGEFORMAT}{\\fldrslt " +
                      Shape("pib", Png(), "{\\shprslt{\\*\\do\\dobxcolumn}}") + "}}",
                  1,
                  {}},
        // The result is Word's stand-in for readers without shapes: the same picture again.
        PlaceCase{"WordFloatingPictureAndItsResult",
                  Shape("pib", Png(), "{\\shprslt{\\pict\\wmetafile8 0100}}"),
                  1,
                  {}},
        PlaceCase{"ShapeWithoutPictureFallsBackToItsResult",
                  Shape("fillColor", "255", "{\\shprslt " + Png() + "}"),
                  1,
                  {}},
        PlaceCase{"FillPictureIsNoPictureOfTheText", Shape("fillBlip", Png()), 0, {}},
        PlaceCase{"ObjectResult",
                  "{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 0102}"
                  "\\objw240\\objh120{\\result " +
                      Png() + "}}",
                  1,
                  {}},
        PlaceCase{"NonShapePictureBesideATakenOne",
                  "{\\*\\shppict" + Png() + "}{\\nonshppict{\\pict\\wmetafile8 0100}}",
                  1,
                  {}},
        PlaceCase{"NonShapePictureAlone", "{\\nonshppict" + Png() + "}", 1, {}},
        PlaceCase{"Metafile",
                  "{\\pict\\wmetafile8\\picw10\\pich10 0100}",
                  0,
                  {{1, "wmetafile8", SkippedPicture::kFormat}}},
        PlaceCase{"EnhancedMetafileInAShape",
                  Shape("pib", "{\\pict\\emfblip 0100}"),
                  0,
                  {{1, "emfblip", SkippedPicture::kFormat}}},
        PlaceCase{"DamagedPng",
                  "{\\pict\\pngblip 0011}",
                  0,
                  {{1, "pngblip", SkippedPicture::kUnreadable}}},
        PlaceCase{"CountedInReadingOrder",
                  Png() + "{\\pict\\wmetafile8 0100}" + Png(),
                  2,
                  {{2, "wmetafile8", SkippedPicture::kFormat}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Past the stored bound a picture is decoded to be scaled down; data that does not decode
// is named as damaged, not as too large.
TEST(PicturePlacesTest, LargeDataThatDoesNotDecode_IsReportedUnreadable) {
    // Two hex digits make one byte, so this is kMaxPictureBytes + 1 bytes, one past the stored
    // bound. A run of '0' digits is no PNG, so the scaling decode fails.
    const std::string data(2 * (kMaxPictureBytes + 1), '0');
    QTextDocument document;
    ImportReport report;
    ImportRtf(QByteArray::fromStdString(
                  test::DocumentWithPicture("A", "{\\pict\\pngblip " + data + "}", "B")),
              document, test::ControlFormat(), std::numeric_limits<qsizetype>::max(), &report);
    // Asserted first so that indexing entry 0 below cannot run past an empty list.
    ASSERT_EQ(report.pictures.size(), 1u);
    EXPECT_EQ(report.pictures[0].reason, SkippedPicture::kUnreadable);
    EXPECT_EQ(report.pictures[0].format, "pngblip");
}

}  // namespace
}  // namespace ledsign
