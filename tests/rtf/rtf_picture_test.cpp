// Pictures through the editor's document: read from RTF (ours, a word processor's, pandoc's),
// inserted from a file, written back, and compiled to the same card pages whichever road
// they came by.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <limits>
#include <string>
#include <vector>

#include "../render/picture_fixture.h"
#include "model/text_area.h"
#include "render/page_bits.h"
#include "render/picture_dots.h"
#include "render/picture_group.h"
#include "render/text_area_draw.h"
#include "rtf/import_notes.h"
#include "rtf/picture_file.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"
#include "rtf/rtf_picture.h"

namespace ledsign {
namespace {

// The pictures of a document in order.
std::vector<RtfPicture> Pictures(const QTextDocument& document) {
    // A fragment of n equal picture characters yields n copies of its picture. The list therefore
    // has one entry per character, in document order.
    std::vector<RtfPicture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (auto picture = PictureOfFormat(it.fragment().charFormat())) {
                for (int i = 0; i < it.fragment().length(); ++i)
                    pictures.push_back(*picture);
            }
        }
    }
    return pictures;
}

RtfPicture Logo() {
    // A 16 × 8 box picture with explicit dot options, so the tests can check that these options
    // survive import, export and SetPictureDots.
    RtfPicture logo = test::PngPicture(test::BoxImage(16, 8, QRect(2, 2, 12, 4)), 16, 8);
    logo.dots = {DotOptions::kOrdered, 128, true};
    return logo;
}

TEST(RtfPictureImportTest, PictureAmongText_IsOneImageCharacterWrittenBackTheSame) {
    const std::string group = WritePictureGroup(Logo());
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(test::DocumentWithPicture("AB", group, "CD")), document,
              test::ControlFormat());
    // U+FFFC is the object replacement character Qt puts where an image sits, so the picture is
    // exactly one character between AB and CD.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("AB\uFFFCCD"));
    ASSERT_EQ(Pictures(document).size(), 1u);
    EXPECT_EQ(Pictures(document)[0].dots, Logo().dots);

    const QByteArray written = ExportRtf(document);
    // The exported RTF holds the very bytes WritePictureGroup made, so export writes back what
    // import read.
    EXPECT_TRUE(written.contains(QByteArray::fromStdString(group))) << written.toStdString();
    // Read and written again: the same bytes.
    QTextDocument again;
    ImportRtf(written, again, test::ControlFormat());
    // A second import and export gives identical bytes, so a document does not drift when saved
    // again and again.
    EXPECT_EQ(ExportRtf(again), written);
}

TEST(RtfPictureImportTest, WordProcessorAndUnknownForms) {
    const std::string png = WritePictureGroup(Logo());
    struct Case {
        std::string group;
        int pictures;
    };
    // Only the \shppict form yields a picture. The bare metafile, the damaged PNG and a PNG inside
    // an unknown \* destination give none, yet the A and B around each must survive.
    const std::vector<Case> cases = {
        {"{\\*\\shppict" + png + "}{\\nonshppict{\\pict\\wmetafile8 0100}}", 1},
        {"{\\pict\\wmetafile8 0100}", 0},
        {"{\\pict\\pngblip 0011}", 0},  // damaged data
        {"{\\*\\unknown" + png + "}", 0},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        ImportRtf(QByteArray::fromStdString(test::DocumentWithPicture("A", c.group, "B")), document,
                  test::ControlFormat());
        EXPECT_EQ(static_cast<int>(Pictures(document).size()), c.pictures) << c.group;
        EXPECT_TRUE(document.toPlainText().startsWith('A')) << c.group;
        EXPECT_TRUE(document.toPlainText().endsWith('B')) << c.group;
    }
}

// A photograph's worth of colour noise: it compresses badly, so a few hundred pixels a side
// make more than a MiB of PNG.
QImage Noise(int width, int height) {
    // A fixed-seed linear congruential step per pixel gives the same noise on every run. The upper
    // 24 bits of the state become the colour, and the alpha is forced opaque.
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return image;
}

TEST(RtfPictureImportTest, PictureOverTheBound_IsScaledToItsShownSizeNotDropped) {
    RtfPicture photo = test::PngPicture(Noise(800, 600), 400, 300);
    photo.dots = {DotOptions::kDiffusion, 128, false};
    // Guards the fixture itself: if the encoded PNG fitted under the bound, the test would pass
    // without reaching the scaling path.
    ASSERT_GT(photo.data.size(), kMaxPictureBytes);
    const std::string rtf = test::DocumentWithPicture("A", WritePictureGroup(photo), "B");
    QTextDocument document;
    ImportReport report;
    // ImportRtf succeeds with no control format given. The empty report below shows the oversized
    // picture was kept, not skipped.
    EXPECT_TRUE(ImportRtf(QByteArray::fromStdString(rtf), document, {},
                          std::numeric_limits<qsizetype>::max(), &report));
    EXPECT_TRUE(report.pictures.empty());
    const std::vector<RtfPicture> pictures = Pictures(document);
    ASSERT_EQ(pictures.size(), 1u);
    const RtfPicture& kept = pictures.front();
    // Shown at its goal size fitted to the tallest screen, as 插入图片 would make it.
    EXPECT_EQ(kept.pixelWidth, 171);
    EXPECT_EQ(kept.pixelHeight, 128);
    EXPECT_EQ(kept.goalHeightTwips, 128 * kTwipsPerDot);
    // After scaling, the stored data fits under the bound, and the dot options carry over
    // unchanged.
    EXPECT_LE(kept.data.size(), kMaxPictureBytes);
    EXPECT_EQ(kept.dots, photo.dots);
    // Three characters: A, the picture and B.
    EXPECT_EQ(document.toPlainText().size(), 3);
}

TEST(RtfPictureImportTest, PicturesLeftOut_AreNamedWithWhy) {
    const RtfPicture logo = Logo();
    RtfPicture damaged = Logo();
    // Cut to 30 bytes, the PNG data no longer decodes, which must give kUnreadable rather than
    // kFormat.
    damaged.data.resize(30);
    // Small as data, each 4000 × 4000: the seventh passes what one document may decode.
    std::string large;
    for (int i = 0; i < 7; ++i)
        large += WritePictureGroup(test::LargePicture(i));
    // Pictures are numbered in reading order over all of them: the logo is 1, the metafile 2, the
    // damaged PNG 3, and the seven large ones 4 to 10. The seventh large one, over the total, is
    // therefore number 10.
    const std::string rtf = test::DocumentWithPicture(
        WritePictureGroup(logo) + "{\\pict\\wmetafile8\\picw10\\pich10 0100090000}",
        WritePictureGroup(damaged), large);
    QTextDocument document;
    ImportReport report;
    ImportRtf(QByteArray::fromStdString(rtf), document, {}, std::numeric_limits<qsizetype>::max(),
              &report);
    EXPECT_EQ(Pictures(document).size(), 7u);  // the logo and six large ones
    ASSERT_EQ(report.pictures.size(), 3u);
    EXPECT_EQ(report.pictures[0].number, 2);
    EXPECT_EQ(report.pictures[0].reason, SkippedPicture::kFormat);
    EXPECT_EQ(report.pictures[1].number, 3);
    EXPECT_EQ(report.pictures[1].reason, SkippedPicture::kUnreadable);
    EXPECT_EQ(report.pictures[2].number, 10);
    EXPECT_EQ(report.pictures[2].reason, SkippedPicture::kOverTotal);
    // ImportNotes gives one note per report entry, and each note must mention its picture's
    // number.
    const QStringList notes = ImportNotes(report);
    ASSERT_EQ(notes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(notes[i].contains(QString::number(report.pictures[size_t(i)].number)))
            << notes[i].toStdString();
    }
}

TEST(RtfPictureImportTest, PictureCountsAsOneCharacterOfTheLimit) {
    const std::string group = WritePictureGroup(Logo());
    QTextDocument document;
    // With a limit of 3 characters, A, B and the picture fill it, so C does not fit. ImportRtf
    // returns false but keeps what came before.
    EXPECT_FALSE(ImportRtf(QByteArray::fromStdString(test::DocumentWithPicture("AB", group, "C")),
                           document, test::ControlFormat(), 3));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("AB\uFFFC"));
}

TEST(RtfPictureImportTest, SetPictureDots_ChangesWhatIsWritten) {
    QTextDocument document;
    QTextCursor cursor(&document);
    ASSERT_TRUE(InsertPicture(cursor, Logo(), test::ControlFormat()));
    const DotOptions diffusion{DotOptions::kDiffusion, 128, false};
    // Index 0 addresses the only picture. The new options reach its character format and are
    // exported as the \ledsigndots group checked below.
    ASSERT_TRUE(SetPictureDots(document, 0, diffusion));
    EXPECT_EQ(Pictures(document).at(0).dots, diffusion);
    EXPECT_TRUE(ExportRtf(document).contains("{\\*\\ledsigndots\\diffusion}"));
    // In a one-picture document, 1 names no picture, so the call fails.
    EXPECT_FALSE(SetPictureDots(document, 1, diffusion));
}

// The card pages of a single-line area showing the stored text.
ByteVector CardDots(const QByteArray& rtf, int width, int height) {
    // The area's rectangle starts at kAreaMargin on both axes and spans width × height dots. Only
    // the dot pages from BuildTextCardData are returned; the entry table is dropped.
    CText area(kAreaSingleLine, kAreaMargin, kAreaMargin, kAreaMargin + width,
               kAreaMargin + height);
    area.SetRichTextBytes(rtf.toStdString());
    ByteVector dots;
    ByteVector entries;
    BuildTextCardData(area, dots, entries);
    return dots;
}

QByteArray ThroughEditor(const QByteArray& rtf) {
    // One pass through the editor: the bytes are imported into a document and exported again, as
    // the area would store them after editing.
    QTextDocument document;
    ImportRtf(rtf, document, test::ControlFormat());
    return ExportRtf(document);
}

TEST(RtfPictureRoadsTest, PandocRtfAndInsertedFile_GiveTheSameCardPages) {
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    // Without pandoc there is nothing to compare, so the test skips instead of failing.
    if (pandoc.isEmpty())
        GTEST_SKIP() << "pandoc is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 64 × 32 picture as high as the 32-dot area: black ground, a white square covering (4, 4)
    // to (27, 27), and a grey block.
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::black);
    {
        QPainter painter(&logo);
        painter.fillRect(QRect(4, 4, 24, 24), Qt::white);
        painter.fillRect(QRect(36, 8, 20, 16), QColor(200, 200, 200));
    }
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(png));
    QFile markdown(dir.filePath(QStringLiteral("sign.md")));
    ASSERT_TRUE(markdown.open(QIODevice::WriteOnly));
    markdown.write("![](logo.png)\n");
    markdown.close();

    QProcess run;
    run.setWorkingDirectory(dir.path());
    // -s asks pandoc for a standalone document, so the output carries a full RTF header.
    run.start(pandoc, {QStringLiteral("-s"), QStringLiteral("sign.md"), QStringLiteral("-o"),
                       QStringLiteral("sign.rtf")});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile rtfFile(dir.filePath(QStringLiteral("sign.rtf")));
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    const QByteArray fromPandoc = rtfFile.readAll();
    // Confirms pandoc embedded the picture as PNG data; without it the comparison below would
    // prove nothing about pictures.
    ASSERT_TRUE(fromPandoc.contains("\\pngblip")) << fromPandoc.toStdString();

    // 载入文本 of pandoc's file, as the area stores it.
    const ByteVector pandocPages = CardDots(ThroughEditor(fromPandoc), 128, 32);

    // 插入图片 of the same file, fitted to the area's height.
    PictureRequest request;
    request.areaHeight = 32;
    const PictureMade made = PictureFromFile(png, request);
    ASSERT_TRUE(made.picture) << made.error.toStdString();
    QTextDocument document;
    QTextCursor cursor(&document);
    ASSERT_TRUE(InsertPicture(cursor, *made.picture, test::ControlFormat()));
    const ByteVector insertedPages = CardDots(ExportRtf(document), 128, 32);

    // One bit per dot: 128 × 32 / 8 = 512 bytes, 16 bytes to a row.
    ASSERT_EQ(insertedPages.size(), 128u * 32 / 8);
    EXPECT_TRUE(pandocPages == insertedPages);
    // The square is lit, the dark corner is not (bit 7 of byte 0 is dot (0, 0); 0 = lit).
    EXPECT_EQ(insertedPages[0] & 0x80, 0x80);
    // Byte 160 starts row 10, and mask 0x08 is its fifth bit from the top, dot 4. That dot lies
    // inside the white square, so the bit must be clear.
    EXPECT_EQ(insertedPages[10 * 16] & 0x08, 0);  // row 10, dot 4
}

TEST(PictureFileTest, SizesFormatsAndRefusals) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 400 × 300 picture with its left half boxed is saved in each format. Every result is stored
    // as PNG and fitted to the 128-dot area: 400 × 128 / 300 rounds to 171.
    const QImage photo = test::BoxImage(400, 300, QRect(0, 0, 200, 300));
    for (const char* format : {"png", "bmp", "jpg"}) {
        const QString path = dir.filePath(QStringLiteral("photo.") + format);
        ASSERT_TRUE(photo.save(path)) << format;
        PictureRequest request;
        request.areaHeight = 128;
        const PictureMade made = PictureFromFile(path, request);
        ASSERT_TRUE(made.picture) << format << made.error.toStdString();
        EXPECT_EQ(made.picture->kind, RtfPicture::kPng);
        EXPECT_EQ(made.picture->pixelWidth, 171) << format;
        EXPECT_EQ(made.picture->pixelHeight, 128) << format;
        EXPECT_EQ(made.picture->goalHeightTwips, 128 * kTwipsPerDot);
    }
    // Qt reads GIF but does not write it: a 1 × 1 white GIF by hand.
    const QString gif = dir.filePath(QStringLiteral("dot.gif"));
    QFile gifFile(gif);
    ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
    gifFile.write(
        QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c"
                            "00000000010001000002024401003b"));
    gifFile.close();
    // The first request field is 4 here, and the 1 × 1 GIF comes out 4 pixels wide.
    const PictureMade fromGif = PictureFromFile(gif, PictureRequest{4, {}, {}});
    ASSERT_TRUE(fromGif.picture) << fromGif.error.toStdString();
    EXPECT_EQ(fromGif.picture->pixelWidth, 4);

    const QString svg = dir.filePath(QStringLiteral("logo.svg"));
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::WriteOnly));
    svgFile.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
        "<rect x='0' y='0' width='10' height='10' fill='white'/></svg>");
    svgFile.close();
    PictureRequest chosen;
    chosen.size = QSize(40, 16);
    // An explicit size is taken as given, not fitted: the 20 × 10 SVG would keep its shape at 32 ×
    // 16, yet the result is 40 × 16.
    const PictureMade fromSvg = PictureFromFile(svg, chosen);
    ASSERT_TRUE(fromSvg.picture) << fromSvg.error.toStdString();
    EXPECT_EQ(fromSvg.picture->pixelWidth, 40);
    EXPECT_EQ(fromSvg.picture->pixelHeight, 16);

    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("not a picture");
    textFile.close();
    // A text file with a .png name is refused, and the error names the file.
    const PictureMade refused = PictureFromFile(text, PictureRequest{16, {}, {}});
    EXPECT_FALSE(refused.picture);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("notes.png"))) << refused.error.toStdString();
    // A path that does not exist gives no picture either.
    EXPECT_FALSE(PictureFromFile(dir.filePath(QStringLiteral("missing.png")), {}).picture);
}

// A GIF of width × height (a multiple of 16 pixels) in one colour, written by hand (Qt reads
// GIF but does not write it). Its code table is cleared every two pixels, so the codes stay
// three bits wide: 36 million pixels in 20 MB.
QByteArray PlainGif(int width, int height) {
    QByteArray gif("GIF89a");
    // GIF stores 16-bit numbers low byte first.
    const auto le16 = [&gif](int value) {
        gif.append(static_cast<char>(value & 0xFF));
        gif.append(static_cast<char>(value >> 8));
    };
    le16(width);
    le16(height);
    gif.append(QByteArray::fromHex("810000"));  // a table of four colours
    gif.append(QByteArray::fromHex("ffffff00ff00ff0000ff00ff"));
    // The image descriptor places the image at (0, 0) with the full width and height. The zero
    // flags byte after it means no local colour table.
    gif.append(',');
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    gif.append('\0');
    gif.append('\2');  // two-bit codes: clear is 4, end is 5
    // clear, 0, 0 eight times: 72 bits, nine bytes.
    QByteArray codes;
    // Each nine-byte run covers 16 pixels, so 6000 × 6000 / 16 = 2,250,000 runs, about 20 MB of
    // codes. The one extra reserved byte holds the end code.
    const qint64 runs = qint64{width} * height / 16;
    codes.reserve(runs * 9 + 1);
    for (qint64 i = 0; i < runs; ++i)
        codes.append("\x04\x08\x10\x20\x40\x80\x00\x01\x02", 9);
    codes.append('\5');
    // GIF image data is split into sub-blocks of at most 255 bytes, each led by its length. A
    // zero-length block ends the data, and ';' ends the file.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const auto count = std::min<qsizetype>(255, codes.size() - at);
        gif.append(static_cast<char>(count));
        gif.append(codes.mid(at, count));
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

TEST(PictureFileTest, PictureOverQtsOwnDecodeBound_IsReadScaledNotCalledDamaged) {
    // 6000 × 6000 pixels decode to 144 MB, more than Qt's own bound of 128 MiB; a GIF does
    // not shrink while it decodes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("poster.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PlainGif(6000, 6000));
    file.close();
    // The file's full size is read correctly, though decoding it whole would pass Qt's bound.
    EXPECT_EQ(PictureFileSize(path), QSize(6000, 6000));
    PictureRequest request;
    request.areaHeight = 64;
    const PictureMade made = PictureFromFile(path, request);
    ASSERT_TRUE(made.picture) << made.error.toStdString();
    // Fitted to a 64-dot area, the square picture becomes 64 × 64.
    EXPECT_EQ(made.picture->pixelWidth, 64);
    EXPECT_EQ(made.picture->pixelHeight, 64);
    // White, so every dot is lit.
    const QImage dots = DecodePicture(*made.picture);
    EXPECT_EQ(dots.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PictureFileTest, MorePixelsThanTaken_IsCalledTooLargeWithTheLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mural.png"));
    // 11000 × 10000 is 110 million pixels. Format_Mono keeps the saved file small while the pixel
    // count stays over what is taken.
    QImage mural(11000, 10000, QImage::Format_Mono);
    mural.fill(0);
    ASSERT_TRUE(mural.save(path));
    const PictureMade made = PictureFromFile(path, PictureRequest{32, {}, {}});
    EXPECT_FALSE(made.picture);
    // The error must state the limit, so the digits 100 appear, and must not use the wording for a
    // damaged file.
    EXPECT_TRUE(made.error.contains(QStringLiteral("100"))) << made.error.toStdString();
    EXPECT_FALSE(made.error.contains(QStringLiteral("损坏"))) << made.error.toStdString();
}

}  // namespace
}  // namespace ledsign
