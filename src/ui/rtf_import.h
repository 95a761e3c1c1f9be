#pragma once
// RTF into a QTextDocument, as the editor's rich text control loads an area's stored text or
// an ".rtf" file made by another program.
//
// Input is RTF bytes (7-bit RTF with \'xx escapes; the area's stored form is code page 936).
// Groups restore the format at their end; \uN is read with its \ucN fallback skipped; \'xx
// is decoded in the charset of the current font (\fcharset134 → GBK, 0 → cp1252, …, the
// document's \ansicpg when the font gives none); \cf colours, \line, \tab and \par become
// their document form; \pict, \* and other destination groups are skipped. Whatever cannot
// be parsed is dropped, never fatal. UI thread (QTextDocument).

#include <QByteArray>
#include <QTextCharFormat>

class QTextDocument;

namespace ledsign {

// Replaces document's content with the RTF. Characters take base as their starting format
// (the control's default format) before the RTF's own properties apply.
void ImportRtf(const QByteArray& rtf, QTextDocument& document,
               const QTextCharFormat& base = QTextCharFormat());

}  // namespace ledsign
