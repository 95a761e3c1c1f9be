// Writes the ready-made shows that 新建 offers (res/templates) with the program's own model,
// RTF writer and project writer, so they are ordinary project files in the editor's form.
//     cmake --build build/dev --target make_templates
//     build/dev/tools/templates/make_templates res/templates
#include <QDir>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <functional>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/program_node.h"
#include "model/project_file.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/font_faces.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_layout_options.h"

namespace ledsign {
namespace {

// Every template text is red, with the face given by family name, the point size, and bold or
// normal weight.
QTextCharFormat Face(const QString& face, int points, bool bold = false) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{face});
    format.setFontPointSize(points);
    format.setForeground(QColor(255, 0, 0));
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// The body and heading formats shared by all the templates.
const QTextCharFormat kSong = Face(QStringLiteral("宋体"), 12);
const QTextCharFormat kSongBold = Face(QStringLiteral("宋体"), 12, true);

// A document of paragraphs, each a list of (text, format) pieces with its alignment.
struct Piece {
    QString text;
    QTextCharFormat format;
};
struct Paragraph {
    std::vector<Piece> pieces;
    Qt::Alignment align = Qt::AlignLeft;
};

// Requires every paragraph to have at least one piece, because front() is read. The first
// paragraph reuses the document's initial block, and each later one opens a new block.
std::string Rtf(const std::vector<Paragraph>& paragraphs, bool centreVertically = false) {
    QTextDocument document;
    QTextCursor cursor(&document);
    bool first = true;
    for (const Paragraph& paragraph : paragraphs) {
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), paragraph.pieces.front().format);
        first = false;
        QTextBlockFormat block;
        block.setAlignment(paragraph.align);
        cursor.setBlockFormat(block);
        // Sets the block's own character format as well, so the block's format matches its first
        // piece.
        cursor.setBlockCharFormat(paragraph.pieces.front().format);
        for (const Piece& piece : paragraph.pieces)
            cursor.insertText(piece.text, piece.format);
    }
    // Stores the vertical-centring choice in the document before export, so it travels with the
    // RTF.
    SetCentresLinesVertically(document, centreVertically);
    return ExportRtf(document).toStdString();
}

// A project of width × height whose programs are made by the fill functions.
struct Show {
    const char* file;
    int width;
    int height;
    std::vector<std::function<void(ProjectModel&)>> programs;
};

// Adds a program to the project and gives it a first area of the given type.
ProgramNode* AddProgram(ProjectModel& project, const QString& name, int type) {
    ProgramNode* program = project.AddProgram();
    program->NodeName = name;
    program->CreateArea(type);
    return program;
}

// Returns the program's text area after setting how it enters, its speed and its still time, so
// the caller can chain SetRichTextBytes.
CText* Text(ProgramNode* program, int enterMode, int speed, int still) {
    CText* text = program->TextArea();
    text->EnterMode = enterMode;
    text->EnterSpeed = speed;
    text->StillTime = still;
    return text;
}

// Builds a fresh project for each show, sized to that show's screen before the fill functions run.
// On success it prints the path to stdout; otherwise it prints the path and reason to stderr and
// returns false.
bool Write(const Show& show, const QDir& folder) {
    ProjectModel project;
    project.screen.Width = show.width;
    project.screen.Height = show.height;
    project.Clear();
    for (const auto& fill : show.programs)
        fill(project);
    const QString path = folder.filePath(QString::fromLatin1(show.file));
    QString reason;
    if (!SaveProject(project, path, &reason)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(reason));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int Run(const QDir& folder) {
    const Show shows[] = {
        {"01-greeting-clock.pro", 256, 32, {[](ProjectModel& project) {
             ProgramNode* program =
                 AddProgram(project, QStringLiteral("欢迎光临"), kAreaSingleLine);
             // The clock's band along the top; the text scrolls below it.
             program->CreateArea(kAreaClock);
             // The clock area shows a single line, so it stays a thin band above the text.
             program->SetClockStyle(kClockSingleLine);
             Text(program, kEnterScrollLeft, 6, 0)
                 ->SetRichTextBytes(Rtf(
                     {{{{QStringLiteral("欢迎光临！Welcome! 今日营业，祝您购物愉快。"), kSong}}}}));
         }}},
        {"02-price-list.pro", 192, 64, {[](ProjectModel& project) {
             ProgramNode* program = AddProgram(project, QStringLiteral("价目表"), kAreaMultiLine);
             Text(program, kEnterMoveUp, 8, 5)
                 ->SetRichTextBytes(Rtf({
                     {{{QStringLiteral("今日价目"), kSongBold}}, Qt::AlignHCenter},
                     {{{QStringLiteral("美式咖啡 ........ 18元"), kSong}}},
                     {{{QStringLiteral("拿铁咖啡 ........ 22元"), kSong}}},
                     {{{QStringLiteral("鲜榨橙汁 ........ 16元"), kSong}}},
                     {{{QStringLiteral("今日特价"), kSongBold}}, Qt::AlignHCenter},
                     {{{QStringLiteral("牛角面包 ......... 9元"), kSong}}},
                     {{{QStringLiteral("芝士蛋糕 ........ 20元"), kSong}}},
                     {{{QStringLiteral("价格含税，欢迎品尝"), kSong}}, Qt::AlignHCenter},
                 }));
         }}},
        {"03-opening-hours.pro", 128, 64, {[](ProjectModel& project) {
             ProgramNode* program = AddProgram(project, QStringLiteral("营业时间"), kAreaMultiLine);
             Text(program, kEnterCurtainFromMiddle, 8, 10)
                 ->SetRichTextBytes(Rtf(
                     {
                         {{{QStringLiteral("营业时间"), kSongBold}}, Qt::AlignHCenter},
                         {{{QStringLiteral("周一至周五"), kSong}}, Qt::AlignHCenter},
                         {{{QStringLiteral("9:00-21:00"), kSong}}, Qt::AlignHCenter},
                         {{{QStringLiteral("周末 10:00-22:00"), kSong}}, Qt::AlignHCenter},
                         {{{QStringLiteral("节假日照常营业"), kSong}}, Qt::AlignHCenter},
                     },
                     true));
         }}},
        {"04-notice-pictogram.pro", 128, 32, {[](ProjectModel& project) {
             ProgramNode* program = AddProgram(project, QStringLiteral("订餐热线"), kAreaMultiLine);
             // The pictogram is a character of the CJK sans face (☎ in WenQuanYi Zen Hei).
             Text(program, kEnterImmediate, 8, 5)
                 ->SetRichTextBytes(Rtf(
                     {
                         {{{QStringLiteral("☎"), Face(QStringLiteral("黑体"), 18)},
                           {QStringLiteral(" 订餐热线"), kSong}},
                          Qt::AlignHCenter},
                         {{{QStringLiteral("8888-6666"), kSongBold}}, Qt::AlignHCenter},
                     },
                     true));
         }}},
    };
    // Stops at the first file that cannot be saved and returns 1. Files written before it stay on
    // disk.
    for (const Show& show : shows) {
        if (!Write(show, folder))
            return 1;
    }
    return 0;
}

}  // namespace
}  // namespace ledsign

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Exactly one argument, the output folder, is required. Anything else exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates FOLDER\n");
        return 2;
    }
    // Installed before Run builds any of the documents that use these face names.
    ledsign::InstallFontSubstitutions();
    // The folder argument is decoded from the local 8-bit encoding.
    return ledsign::Run(QDir(QString::fromLocal8Bit(argv[1])));
}
