#pragma once
// RTF into a QTextDocument, as the editor's rich text control loads an area's stored text or
// an ".rtf" file made by another program.
//
// Input is RTF bytes (7-bit RTF with \'xx escapes; the area's stored form is code page 936).
// Groups restore the format at their end; \uN is read with its \ucN fallback skipped; \'xx
// escapes and raw bytes above 0x7F are decoded in the charset of the current font
// (\fcharset134 → GBK, 0 → cp1252, 136 → Big5, 128 → Shift-JIS, …, the document's \ansicpg
// when the font gives none); \cf colours, \line (U+2028), \tab and \par become their
// document form; pictures are read where word processors put them (\pict in the text,
// {\*\shppict}, a shape's "pib" property in \shpinst, an \object's \result, and
// {\nonshppict} only when no picture stands beside it); \*, \info, \stylesheet, headers and other
// destination groups are skipped. The paragraph mark after the last paragraph ends the document
// (the control writes one), it opens no empty paragraph. Bytes not starting with "{\rtf" are read
// as plain text (UTF-8 when valid, else GBK). Whatever cannot be parsed is dropped, never fatal;
// time and memory stay linear in the input. UI thread (QTextDocument).

#include <QByteArray>
#include <QTextCharFormat>
#include <limits>
#include <string>
#include <vector>

#include "rtf/rtf_picture.h"

class QTextDocument;

namespace ledsign {

// A picture of the document that the editor could not take. Pictures are counted from 1 in
// reading order, over every picture the document shows (a stand-in beside a picture that was
// taken is not counted).
struct SkippedPicture {
    enum Reason : uint8_t {
        kFormat,      // data of a kind no reader here decodes (format says which)
        kTooLarge,    // more data or pixels than a document's picture may carry
        kUnreadable,  // the data did not decode
        kOverTotal,   // the document's earlier pictures took all it may decode
    };
    int number = 0;
    std::string format;  // the data's word: "pngblip", "wmetafile8", "emfblip", …
    Reason reason = kFormat;

    friend bool operator==(const SkippedPicture&, const SkippedPicture&) = default;
};

// What ImportRtf left out, for the operator to hear of (the caller words it).
struct ImportReport {
    std::vector<SkippedPicture> pictures;
    qsizetype hiddenCharacters = 0;  // hidden text (\v), left out as it is not shown
};

// Replaces document's content with the RTF as one undo step. Characters take base as their
// starting format (the control's default format) before the RTF's own properties apply: the
// font family is the face name as stored (宋体, not the installed face standing for it), the
// size comes from \fs in half points (\fs0 or none: base's size), \cf0 and the automatic
// colour keep base's colour. At most maxChars characters are taken (a paragraph break counts
// one) and reading stops there; returns false when the text was cut. Pictures are read as
// InsertDocumentPicture reads them (one over the stored bound is scaled down); those left out
// are added to the report, with why, when it is given.
bool ImportRtf(const QByteArray& rtf, QTextDocument& document,
               const QTextCharFormat& base = QTextCharFormat(),
               qsizetype maxChars = std::numeric_limits<qsizetype>::max(),
               ImportReport* report = nullptr);

}  // namespace ledsign
