/*
 * Turns command-line pieces and whole documents into a text area's stored RTF. ComposeAreaText
 * reads the area's current RTF to find the format its text starts with, then writes the text
 * pieces (split into paragraphs at line ends) and the pictures into a fresh QTextDocument in that
 * format and exports it. ImportAreaDocument imports a document in the default format, limited to
 * maxChars, and exports the result. AreaTextLength counts characters the same way ComposeAreaText
 * splits them.
 */
#include "cli/area_text.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"
#include "rtf/rtf_picture.h"

namespace ledsign::cli {

namespace {

// The editor's default: 宋体 12 pt in LED red.
QTextCharFormat DefaultFormat() {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("宋体")});
    format.setFontPointSize(12);
    format.setForeground(QColor(255, 0, 0));
    return format;
}

// The format the area's text starts with, so new text looks like the text it replaces.
QTextCharFormat LeadingFormat(const std::string& currentRtf) {
    QTextDocument current;
    // The current text is parsed into a scratch document only to read its formatting.
    ImportRtf(QByteArray::fromStdString(currentRtf), current, DefaultFormat());
    if (current.isEmpty())
        return DefaultFormat();
    QTextCursor cursor(&current);
    // A cursor's charFormat is the format of the character before it, so the cursor steps past the
    // first character.
    cursor.movePosition(QTextCursor::NextCharacter);
    QTextCharFormat format = cursor.charFormat();
    // When the text starts with a picture, its character properties are kept over the default, but
    // the image-specific ones are removed so new text is not marked as an image.
    if (format.isImageFormat()) {
        format = DefaultFormat();
        format.merge(cursor.charFormat());
        format.setObjectType(QTextFormat::NoObject);
        format.clearProperty(QTextFormat::ImageName);
        format.clearProperty(kPictureGroupProperty);
    }
    return format;
}

QString Normalised(QString text) {
    // "\r\n" is replaced before a lone "\r", so "a\r\nb" gives one line break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text;
}

}  // namespace

std::string ComposeAreaText(const std::string& currentRtf, const std::vector<AreaPiece>& pieces) {
    const QTextCharFormat format = LeadingFormat(currentRtf);
    QTextDocument document;
    QTextCursor cursor(&document);
    // This also formats the first block, so an empty first paragraph still carries the format.
    cursor.setBlockCharFormat(format);
    for (const AreaPiece& piece : pieces) {
        if (const auto* text = std::get_if<QString>(&piece)) {
            const QStringList lines = Normalised(*text).split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Each line after the first starts a new paragraph. For example, "a\nb" gives two
                // blocks.
                if (i > 0)
                    cursor.insertBlock(QTextBlockFormat(), format);
                cursor.insertText(lines[i], format);
            }
        } else {
            InsertPicture(cursor, std::get<RtfPicture>(piece), format);
        }
    }
    return ExportRtf(document).toStdString();
}

ImportedText ImportAreaDocument(const QByteArray& document, qsizetype maxChars) {
    ImportedText imported;
    QTextDocument text;
    imported.whole = ImportRtf(document, text, DefaultFormat(), maxChars, &imported.report);
    imported.rtf = ExportRtf(text).toStdString();
    return imported;
}

qsizetype AreaTextLength(const std::vector<AreaPiece>& pieces) {
    qsizetype length = 0;
    for (const AreaPiece& piece : pieces) {
        // Normalising first makes "\r\n" count as one character, the same as the single break
        // ComposeAreaText makes of it.
        if (const auto* text = std::get_if<QString>(&piece))
            length += Normalised(*text).size();
        else
            length += 1;
    }
    return length;
}

}  // namespace ledsign::cli
