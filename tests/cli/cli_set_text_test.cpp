// ledsign-cli set-text: text and pictures into a text area from a script.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include "cli_runner.h"
#include "model/project_file.h"
#include "model/text_area.h"
#include "project_fixtures.h"
#include "render/rich_text_reader.h"
#include "render/text_area_draw.h"
#include "rtf/picture_file.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"
#include "rtf/rtf_picture.h"

namespace ledsign {
namespace {

// Reads the whole file, or yields an empty array when it cannot be opened. The refusal test
// compares these bytes before and after each run to show the project was not rewritten.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a 64 × 32 black picture with a white 40 × 20 block at (8, 4) into the temp dir and
// returns its path. The save is checked with EXPECT, so a failed save is reported without ending
// the test.
QString WriteLogo(const test::TempDir& dir) {
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::black);
    // The QPainter is a temporary, so it is destroyed, and its painting finished, at the end of
    // this statement, before save reads the image.
    QPainter(&logo).fillRect(QRect(8, 4, 40, 20), Qt::white);
    const QString path = dir.Path(QStringLiteral("logo.png"));
    EXPECT_TRUE(logo.save(path));
    return path;
}

// Builds the card data for a text area and keeps only the dot bytes; the entries output is thrown
// away. Two areas with equal dots draw the same on the sign.
ByteVector CardDots(CText& area) {
    ByteVector dots;
    ByteVector entries;
    BuildTextCardData(area, dots, entries);
    return dots;
}

TEST(CliSetTextTest, TextAndPicture_StoredInOrderAndDrawnAsTheEditorInsertsThem) {
    const test::TempDir dir;
    // A 128 × 16 single-line text area that holds the fixture's default text before the command
    // runs.
    const QString project = test::TextProject(dir, 128, 16);
    const QString logo = WriteLogo(dir);
    // The picture comes before the text on the command line, and the checks below expect them
    // stored in that same order.
    const test::CliResult result =
        test::RunCli({QStringLiteral("set-text"), project, QStringLiteral("--picture"), logo,
                      QStringLiteral("--text"), QStringLiteral("Hi"), QStringLiteral("--dots"),
                      QStringLiteral("ordered")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // "Hi" counts as 2 characters, and the one --picture counts as 1 picture.
    EXPECT_TRUE(result.out.contains(QStringLiteral("2 characters of text and 1 picture")))
        << result.out.toStdString();

    ProjectModel model;
    ASSERT_TRUE(LoadProject(project, model));
    CText* area = model.programs().at(0)->TextArea();
    ASSERT_TRUE(area);
    // Walks the stored RTF run by run; PrepareScan must come before the first NextRun.
    RichTextReader reader(area->RichTextBytes());
    reader.PrepareScan();
    TextRun run;
    // The first run must be the picture because --picture was given first.
    ASSERT_EQ(reader.NextRun(run), RichTextReader::kRun);
    ASSERT_TRUE(run.picture);
    EXPECT_EQ(run.picture->dots.method, DotOptions::kOrdered);
    EXPECT_EQ(run.picture->pixelHeight, 16);  // made as high as the area
    ASSERT_EQ(reader.NextRun(run), RichTextReader::kRun);
    EXPECT_EQ(run.text, "Hi");
    EXPECT_EQ(run.format.points, 12);  // the format the area's text had

    // The editor's road: the same file inserted into the text control's document.
    PictureRequest request;
    // The same height and dot method the command used, so PictureFromFile should make the same
    // picture the command stored.
    request.areaHeight = 16;
    request.dots.method = DotOptions::kOrdered;
    const PictureMade made = PictureFromFile(logo, request);
    ASSERT_TRUE(made.picture);
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("宋体")});
    // 12 points matches the size asserted for the stored text above.
    format.setFontPointSize(12);
    // Inserts the picture and then the text, in the order of the command's arguments.
    InsertPicture(cursor, *made.picture, format);
    cursor.insertText(QStringLiteral("Hi"), format);
    // A fresh area with the same bounds, filled from the editor document's RTF export, serves as
    // the reference.
    CText edited(kAreaSingleLine, area->left, area->top, area->right, area->bottom);
    edited.SetRichTextBytes(ExportRtf(document).toStdString());
    // Compares drawn dots, not RTF bytes, so only what shows on the sign has to match.
    EXPECT_TRUE(CardDots(*area) == CardDots(edited));

    // And compile takes it.
    const test::CliResult compiled =
        test::RunCli({QStringLiteral("compile"), project, QStringLiteral("-o"),
                      dir.Path(QStringLiteral("out"))});
    // Compiling the project that set-text just rewrote must succeed.
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
}

TEST(CliSetTextTest, Refusals_LeaveTheProjectAsItWas) {
    const test::TempDir dir;
    const QString project = test::TextProject(dir, 128, 16);
    // A project whose only area is a clock, used for the "not a text area" case.
    const QString clocks = test::ClockOnlyProject(dir, 1);
    // A .png file that holds plain words, so the picture loader has to reject it.
    QFile notPicture(dir.Path(QStringLiteral("notes.png")));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("plain words");
    notPicture.close();
    // A .rtf file whose content is binary bytes and not an RTF document.
    QFile notDocument(dir.Path(QStringLiteral("logo.rtf")));
    ASSERT_TRUE(notDocument.open(QIODevice::WriteOnly));
    notDocument.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    notDocument.close();
    // A snapshot of the project bytes; no case below may change them.
    const QByteArray before = FileBytes(project);
    // Each case gives the arguments after set-text, the expected exit code and a fragment the
    // error output must contain. In these cases, exit 2 marks malformed or conflicting arguments,
    // and exit 1 marks inputs that parse but cannot be read or applied.
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    // The 5001-character text is one past the 5000 the message names. --rtf combined with --text
    // is refused as an argument error.
    const QList<Case> cases = {
        {{project, "--picture", dir.Path("missing.png")}, 1, "missing.png"},
        {{project, "--picture", dir.Path("notes.png")}, 1, "notes.png"},
        {{project, "--text", "x", "--program", "2"}, 1, "no program 2"},
        {{project, "--text", "x", "--area", "3"}, 1, "no area 3"},
        {{clocks, "--text", "x"}, 1, "not a text area"},
        {{project, "--text", QString(5001, u'x')}, 1, "5000"},
        {{project, "--text", "x", "--dots", "sharp"}, 2, "sharp"},
        {{project, "--text", "x", "--level", "300"}, 2, "300"},
        {{project, "--picture-size", "12"}, 2, "12"},
        {{project}, 2, "nothing to put"},
        {{project, "--text"}, 2, "--text needs a value"},
        {{project, "--rtf", dir.Path("missing.rtf")}, 1, "missing.rtf"},
        {{project, "--rtf", dir.Path("missing.rtf"), "--text", "x"}, 2, "--rtf replaces"},
        {{project, "--rtf"}, 2, "--rtf needs a value"},
        {{project, "--rtf", dir.Path("logo.rtf")}, 1, "logo.rtf"},
    };
    // Every case runs against the same project file, so the check at the end also shows that
    // earlier refusals wrote nothing.
    for (const Case& c : cases) {
        const test::CliResult result =
            test::RunCli(QStringList{QStringLiteral("set-text")} + c.args);
        // Arguments are cut to 80 characters in failure messages so that the 5001-character case
        // stays readable.
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.join(' ').left(80).toStdString();
        EXPECT_TRUE(result.err.contains(c.message))
            << c.args.join(' ').left(80).toStdString() << ": " << result.err.toStdString();
        EXPECT_EQ(FileBytes(project), before);
    }
}

// Writes the bytes to dir/name and returns the path. The QFile closes when the function returns,
// so the bytes are on disk before the caller uses the path.
QString WriteFile(const test::TempDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(CliSetTextTest, RtfDocument_TakenAsTheEditorLoadsIt) {
    const test::TempDir dir;
    // A 32-dot-high area for a real document from the RTF corpus.
    const QString project = test::TextProject(dir, 128, 32);
    // LEDSIGN_RTF_CORPUS_DIR joins the file name by string-literal concatenation.
    const QByteArray document =
        FileBytes(QStringLiteral(LEDSIGN_RTF_CORPUS_DIR "/notice.libreoffice.rtf"));
    // Stops the test early if the corpus file is missing or empty.
    ASSERT_FALSE(document.isEmpty());
    const QString path = WriteFile(dir, QStringLiteral("notice.rtf"), document);
    const test::CliResult result =
        test::RunCli({QStringLiteral("set-text"), project, QStringLiteral("--rtf"), path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("notice.rtf written to")))
        << result.out.toStdString();
    // This document must import with no warning at all on stderr.
    EXPECT_FALSE(result.err.contains(QStringLiteral("warning"))) << result.err.toStdString();

    // The same text the editor's 载入文本 stores: read into the control, written back.
    QTextDocument editor;
    // The starting format for ImportRtf: 12 points and a red foreground. The stored bytes are
    // compared exactly, so the command has to start from the same format.
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("宋体")});
    format.setFontPointSize(12);
    format.setForeground(QColor(255, 0, 0));
    ImportRtf(document, editor, format, 5000);
    ProjectModel model;
    ASSERT_TRUE(LoadProject(project, model));
    // The stored RTF must equal the editor's export byte for byte.
    EXPECT_EQ(model.programs().at(0)->TextArea()->RichTextBytes(), ExportRtf(editor).toStdString());
}

TEST(CliSetTextTest, RtfDocument_WarnsOfWhatIsLeftOutAndOfALineTooTall) {
    const test::TempDir dir;
    const QString project = test::TextProject(dir, 128, 16);
    // The text is set with \fs48, which is 24 points because RTF counts half-points. It is
    // followed by a WMF picture and a hidden group, all going into a 16-dot-high area.
    const QString path =
        WriteFile(dir, QStringLiteral("memo.rtf"),
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 Big{\\pict\\wmetafile8 0100}"
                  "{\\v hidden}\\par}");
    const test::CliResult result =
        test::RunCli({QStringLiteral("set-text"), project, QStringLiteral("--rtf"), path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Each non-empty stderr line counts as one warning.
    const QStringList warnings = result.err.split(u'\n', Qt::SkipEmptyParts);
    // Expected: one warning for the WMF picture, one that contains "6", and one that names the
    // tall line "Big" with its 24-point size.
    ASSERT_EQ(warnings.size(), 3) << result.err.toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("WMF"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("6"))) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[2].contains(QStringLiteral("“Big”"))) << warnings[2].toStdString();
    EXPECT_TRUE(warnings[2].contains(QStringLiteral("24"))) << warnings[2].toStdString();
}

}  // namespace
}  // namespace ledsign
