#pragma once
// Rich text documents for the RTF tests: the control's default format and a compact text
// form of a document's formatted runs that tables of cases can state.

#include <QColor>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <ostream>
#include <string>

#include "rtf/rtf_import.h"

namespace ledsign::test {

// The rich text control's default format: 宋体, 12 points, red.
inline QTextCharFormat ControlFormat() {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("宋体")});
    format.setFontPointSize(12);
    format.setForeground(QColor(255, 0, 0));
    return format;
}

// One run as "[face size b i u s #rrggbb]text", naming only what differs from the control's
// default format ("text" alone when nothing does).
inline QString DescribeRun(const QTextCharFormat& format, const QString& text) {
    QStringList parts;
    const QStringList families = format.fontFamilies().toStringList();
    const QString face = families.value(0);
    if (face != QStringLiteral("宋体"))
        parts << (face.isEmpty() ? QStringLiteral("?") : face);
    if (format.fontPointSize() != 12)
        parts << QString::number(format.fontPointSize());
    if (format.fontWeight() > QFont::Medium)
        parts << "b";
    if (format.fontItalic())
        parts << "i";
    if (format.fontUnderline())
        parts << "u";
    if (format.fontStrikeOut())
        parts << "s";
    const QColor color =
        format.foreground().style() == Qt::NoBrush ? QColor() : format.foreground().color();
    if (color != QColor(255, 0, 0))
        parts << (color.isValid() ? color.name() : QStringLiteral("auto"));
    QString shown = text;
    shown.replace(QChar::LineSeparator, QStringLiteral("⏎"));
    shown.replace(QChar('\t'), QStringLiteral("→"));
    return parts.isEmpty() ? shown : "[" + parts.join(' ') + "]" + shown;
}

// Runs joined by "|", paragraphs by " ¶ ".
inline QString Describe(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QStringList runs;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs << DescribeRun(it.fragment().charFormat(), it.fragment().text());
        paragraphs << runs.join('|');
    }
    return paragraphs.join(QStringLiteral(" ¶ "));
}

// Paragraphs joined by '\n', line breaks as U+2028.
inline QString PlainText(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    return paragraphs.join('\n');
}

inline QString DescribeImport(const QByteArray& rtf) {
    QTextDocument document;
    ImportRtf(rtf, document, ControlFormat());
    return Describe(document);
}

inline QByteArray ReadTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ledsign::test

// Readable strings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
