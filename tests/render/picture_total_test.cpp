// Pictures decoded once at the size they are shown, and the bound on a project's pictures
// together: the cached dots are those of a whole decode, the size is read from the header
// alone, and a project whose pictures would cost too much to decode is refused with the
// numbers before anything is compiled.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <memory>
#include <vector>

#include "model/program_node.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "picture_fixture.h"
#include "render/compile_for_card.h"
#include "render/picture_dots.h"
#include "render/picture_total.h"

namespace ledsign {
namespace {

// Twelve rectangles, each a different hue, are placed from the seed, so different seeds give
// different pictures. The std::max(1, ...) keeps the modulus nonzero for images narrower than 2
// pixels. For example, width 300, seed 1, i 0 gives x = 37 % 240 = 37, with rectangles 61 pixels
// wide.
QImage Pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int i = 0; i < 12; ++i) {
        const int x = (seed * 37 + i * 53) % std::max(1, width - width / 5);
        const int y = (seed * 11 + i * 29) % std::max(1, height - height / 5);
        painter.fillRect(QRect(x, y, width / 5 + 1, height / 7 + 1),
                         QColor::fromHsv(i * 30, 200, 255 - i * 9));
    }
    return image;
}

// The image is encoded in memory by Qt's writer for the given format, such as "BMP" or "JPEG", and
// then tagged with the picture kind.
RtfPicture Encoded(const QImage& image, const char* format, RtfPicture::Kind kind) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    RtfPicture picture;
    picture.kind = kind;
    // A DIB picture holds no BMP file header, so the 14-byte file header of the saved BMP is cut
    // off and the data starts at the bitmap info header.
    picture.data = kind == RtfPicture::kDib ? bytes.mid(14).toStdString() : bytes.toStdString();
    return picture;
}

// The dots as made before the cache decoded at the shown size: the whole picture decoded,
// then scaled and made into dots.
QImage WholeDecodeDots(const RtfPicture& picture, QSize limit) {
    // PictureDotSize picks the shown size from the full decoded size and the limit, and MakeDots
    // applies the picture's own dot options.
    const QImage whole = DecodePicture(picture);
    return MakeDots(whole, PictureDotSize(picture, whole.size(), limit), picture.dots);
}

// Counts the pixels that differ. When the sizes differ, the areas of both images are returned
// instead, so a mismatch in size cannot pass a check for zero unless both areas are empty.
int Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// Every case clears the cache, so the cached dots are made fresh and not left over from an earlier
// case. The cases cover PNG, DIB and JPEG, the ordered, diffusion and threshold methods,
// inversion, and several limits.
TEST(CachedPictureDotsTest, SameDotsAsAWholeDecode_ForEveryKindSizeAndMethod) {
    struct Case {
        const char* name;
        RtfPicture picture;
        QSize limit;
    };
    RtfPicture ordered = test::PngPicture(Pattern(300, 200, 1));
    ordered.dots = {DotOptions::kOrdered, 128, false};
    RtfPicture diffused = Encoded(Pattern(640, 480, 2), "BMP", RtfPicture::kDib);
    diffused.dots = {DotOptions::kDiffusion, 128, true};
    RtfPicture goal = test::PngPicture(Pattern(500, 500, 3), 40, 40);
    goal.dots = {DotOptions::kThreshold, 60, false};
    const std::vector<Case> cases = {
        {"small png, unscaled", test::PngPicture(Pattern(20, 10, 4)), {0, 0}},
        {"png fitted to a line", test::PngPicture(Pattern(1200, 900, 5)), {0, 32}},
        {"png ordered", ordered, {512, 64}},
        {"dib diffused inverted", diffused, {0, 128}},
        {"goal size", goal, {0, 128}},
        {"small jpeg", Encoded(Pattern(60, 40, 6), "JPEG", RtfPicture::kJpeg), {0, 32}},
    };
    for (const Case& c : cases) {
        // Without this, a picture equal to one from an earlier case could be answered from the
        // cache without being decoded again.
        ClearPictureDotsCache();
        const auto cached = CachedPictureDots(c.picture, c.limit);
        ASSERT_NE(cached, nullptr) << c.name;
        EXPECT_EQ(Differences(*cached, WholeDecodeDots(c.picture, c.limit)), 0) << c.name;
        // Asked again, the same result: nothing decoded twice.
        EXPECT_EQ(CachedPictureDots(c.picture, c.limit), cached) << c.name;
    }
}

// A 2400 by 1600 JPEG fitted to a height of 64 keeps its 3:2 shape: 64 times 1.5 is 96. Decoding
// it at a reduced size may move some edge dots.
TEST(CachedPictureDotsTest, LargeJpeg_DecodedSmallerGivesNearlyTheSameDots) {
    // A photo shrunk while it decodes: the same picture, a few dots apart at most at edges.
    const RtfPicture photo = Encoded(Pattern(2400, 1600, 7), "JPEG", RtfPicture::kJpeg);
    ClearPictureDotsCache();
    const auto cached = CachedPictureDots(photo, {0, 64});
    ASSERT_NE(cached, nullptr);
    const QImage whole = WholeDecodeDots(photo, {0, 64});
    EXPECT_EQ(cached->size(), QSize(96, 64));
    // 96 by 64 is 6144 dots, so fewer than 307 of them may differ.
    EXPECT_LT(Differences(*cached, whole), whole.width() * whole.height() / 20);
}

TEST(PictureSourceSizeTest, ReadFromTheHeader_DamagedBodyAndTooManyPixels) {
    PictureStatus status;
    RtfPicture cut = test::PngPicture(Pattern(3000, 2000, 8));
    cut.data.resize(cut.data.size() / 2);  // the header stays, half of the pixels are gone
    // Only the header is needed for the size, so half a body still gives 3000 by 2000 and the
    // status kDecoded.
    EXPECT_EQ(PictureSourceSize(cut, &status), QSize(3000, 2000));
    EXPECT_EQ(status, PictureStatus::kDecoded);

    // 4200 by 4200 is 17,640,000 pixels, which PictureSourceSize refuses without returning a size.
    // A one-bit, all-zero image keeps the encoded PNG small.
    QImage huge(4200, 4200, QImage::Format_Mono);
    huge.fill(0);
    EXPECT_FALSE(PictureSourceSize(test::PngPicture(huge), &status).isValid());
    EXPECT_EQ(status, PictureStatus::kTooLarge);

    // Data that no picture reader recognises gives an invalid size and kUnsupported. The kind is
    // left at its default.
    RtfPicture metafile;
    metafile.data = "not a picture";
    EXPECT_FALSE(PictureSourceSize(metafile, &status).isValid());
    EXPECT_EQ(status, PictureStatus::kUnsupported);
}

// The pictures shared out over programs of one text area each.
std::unique_ptr<ProjectModel> ProjectWithPictures(const std::vector<RtfPicture>& pictures,
                                                  int programs = 1) {
    // Every program sits on a 128 by 32 screen.
    auto project = std::make_unique<ProjectModel>();
    project->screen.Width = 128;
    project->screen.Height = 32;
    // This divides with rounding up. Six pictures over two programs gives each = (6 + 1) / 2 = 3,
    // so the programs get pictures 0 to 2 and 3 to 5. Fewer than `programs` programs are made when
    // pictures run out first. With no pictures, each is 0 and no program is made.
    const size_t each =
        (pictures.size() + static_cast<size_t>(programs) - 1) / static_cast<size_t>(programs);
    for (size_t first = 0; first < pictures.size(); first += each) {
        std::string groups;
        for (size_t i = first; i < std::min(pictures.size(), first + each); ++i)
            groups += WritePictureGroup(pictures[i]);
        ProgramNode* program = project->AddProgram();
        auto* area = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
        area->SetRichTextBytes(test::DocumentWithPicture("A", groups, "B"));
    }
    return project;
}

// Picture a appears three times and b twice, spread over both programs, yet each counts once. The
// total is 2 * 16,000,000 for the two large pictures plus 30 * 20 = 600 for the small one.
TEST(ProjectPictureTotalTest, DistinctPicturesCountOnceAcrossPrograms) {
    const RtfPicture a = test::LargePicture(1);
    const RtfPicture b = test::LargePicture(2);
    const RtfPicture small = test::PngPicture(Pattern(30, 20, 9));
    const auto project = ProjectWithPictures({a, b, a, small, b, a}, 2);
    const PictureTotal total = ProjectPictureTotal(*project);
    EXPECT_EQ(total.pictures, 3);
    EXPECT_EQ(total.pixels, 2 * 16'000'000 + 600);
    EXPECT_TRUE(CheckProjectPictures(*project));
}

// Seven large pictures come to 7 * 16,000,000 = 112,000,000 pixels. The refusal names this as
// 112.0, next to the bound shown as 100.0.
TEST(ProjectPictureTotalTest, OverTheBound_RefusedBeforeCompilingWithTheNumbers) {
    std::vector<RtfPicture> pictures;
    for (int i = 0; i < 7; ++i)
        pictures.push_back(test::LargePicture(i));
    const auto project = ProjectWithPictures(pictures);
    EXPECT_EQ(ProjectPictureTotal(*project).pixels, 112'000'000);
    const CardImageForModel image = CompileForCard(*project, kCardKvS1);
    EXPECT_EQ(image.check.status, CardLimitStatus::kTooManyPixels);
    EXPECT_TRUE(image.check.message.contains(QStringLiteral("112.0")))
        << image.check.message.toStdString();
    EXPECT_TRUE(image.check.message.contains(QStringLiteral("100.0")));
    // No dots at all show that the refusal came before any compiling.
    EXPECT_TRUE(image.dots.empty());

    // Six of them are taken and compiled.
    pictures.pop_back();
    // Six large pictures, 96,000,000 pixels, stay under the bound, so the check passes and screens
    // are produced.
    const auto taken = ProjectWithPictures(pictures);
    const CardImageForModel compiled = CompileForCard(*taken, kCardKvS1);
    EXPECT_TRUE(compiled.check) << compiled.check.message.toStdString();
    EXPECT_GT(compiled.screens, 0);
}

}  // namespace
}  // namespace ledsign
