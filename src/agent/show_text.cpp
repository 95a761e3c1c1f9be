/*
 * Turns plain text into the RTF a text area stores, and reads text back out of that RTF.
 * Characters are written as escaped GBK bytes where the code page holds them, else as RTF Unicode
 * escapes. PutText keeps the face and size of the area's first run and replaces the rest.
 * MakeNotice builds a fresh default show and fills its first text area the same way, with default
 * face and size.
 */
#include "show_text.h"

#include <algorithm>

#include "model/ansi_codec.h"
#include "model/program_node.h"
#include "model/text_area.h"
#include "render/rich_text_reader.h"
#include "render/run_text.h"

namespace ledsign::agent {

namespace {

const char* const kDefaultFace = "\xcb\xce\xcc\xe5";  // 宋体 in GBK

void AppendEscaped(std::string& rtf, const std::string& gbk) {
    static const char* const hex = "0123456789abcdef";
    auto escapeByte = [&](uint8_t byte) {
        rtf += "\\'";
        rtf += hex[byte >> 4];
        rtf += hex[byte & 15];
    };
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<uint8_t>(gbk[i]);
        // Any byte from 0x80 up starts a double-byte character in the code page.
        if (byte >= 0x80) {
            // Both bytes of a double-byte character, as its trail byte may look like '\\' or '{'.
            escapeByte(byte);
            if (i + 1 < gbk.size())
                escapeByte(static_cast<uint8_t>(gbk[++i]));
        } else if (byte == '\n') {
            rtf += "\\par ";
        } else if (byte == '\\' || byte == '{' || byte == '}') {
            rtf += '\\';
            rtf += static_cast<char>(byte);
        } else if (byte >= 0x20) {
            rtf += static_cast<char>(byte);
        }
    }
}

// Text in the stored code page where it holds the character, else as a Unicode escape: the
// editor writes the same, so every character it can put on a sign arrives.
void AppendText(std::string& rtf, const QString& text) {
    // When the whole text survives the round trip through the code page, it is written in one
    // pass.
    if (const std::string bytes = ToAnsi(text); FromAnsi(bytes) == text) {
        AppendEscaped(rtf, bytes);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is kept as one character, so a character outside the Basic Multilingual
        // Plane is converted whole.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        i += character.size() - 1;
        if (const std::string bytes = ToAnsi(character); FromAnsi(bytes) == character) {
            AppendEscaped(rtf, bytes);
            continue;
        }
        for (const QChar unit : character)
            rtf += "\\u" + std::to_string(static_cast<int16_t>(unit.unicode())) + '?';
    }
}

}  // namespace

std::string PlainTextRtf(const QString& text, const RunFormat& format, int areaHeight) {
    const std::string face = format.face.empty() ? kDefaultFace : format.face;
    // About three fifths of the height in points leaves room for the font's line spacing.
    const int points = format.points > 0 ? format.points : std::max(6, areaHeight * 3 / 5);
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Code page 936 and charset 134 declare the Chinese code page that the escaped face and text
    // bytes are in.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 ";
    AppendEscaped(rtf, face);
    // \fs takes half-points, so 9 points becomes \fs18. \cf1 selects the red in colour table entry
    // 1.
    rtf += ";}}{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\cf1\\f0\\fs" +
           std::to_string(points * 2) + ' ';
    AppendText(rtf, normalised);
    rtf += "\\par}";
    return rtf;
}

RunFormat FirstRunFormat(const std::string& richText) {
    RichTextReader reader(richText);
    TextRun run;
    if (!reader.IsRichText())
        return {};
    reader.PrepareScan();
    if (reader.NextRun(run) != RichTextReader::kRun)
        return {};
    return run.format;
}

QString PlainText(const std::string& richText) {
    RichTextReader reader(richText);
    if (!reader.IsRichText())
        return {};
    reader.PrepareScan();
    QString text;
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        // Picture runs add no text.
        if (!run.picture)
            text += DecodeRunText(run.text);
    }
    return text.trimmed();
}

CText* FirstTextArea(const ProjectModel& project) {
    for (const auto& program : project.programs()) {
        if (CText* text = program->TextArea())
            return text;
    }
    return nullptr;
}

bool PutText(ProjectModel& project, const QString& text) {
    CText* area = FirstTextArea(project);
    if (!area) {
        // Without any text area, the first program is used, or a new one is added when the project
        // has none.
        ProgramNode* first = project.ProgramAt(0);
        if (!first)
            first = project.AddProgram();
        if (!first)
            return false;
        area = dynamic_cast<CText*>(first->CreateArea(kAreaSingleLine));
        if (!area)
            return false;
    }
    // Only the first run's face and size carry over; any other formatting in the old rich text is
    // replaced.
    area->SetRichTextBytes(
        PlainTextRtf(text, FirstRunFormat(area->RichTextBytes()), area->Height()));
    return true;
}

QString ShowText(const ProjectModel& project) {
    const CText* area = FirstTextArea(project);
    return area ? PlainText(area->RichTextBytes()) : QString();
}

void MakeNotice(ProjectModel& notice, const ScreenParams& screen, const QString& text,
                int enterMode) {
    notice.screen = screen;
    notice.MakeDefault();
    CText* area = FirstTextArea(notice);
    area->EnterMode = enterMode;
    // An empty format takes the default face and a size from the area's height.
    area->SetRichTextBytes(PlainTextRtf(text, {}, area->Height()));
}

}  // namespace ledsign::agent
