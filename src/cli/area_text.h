#pragma once
// New content for a text area from the command line: pieces of text and pictures in the
// order given, in the format the area's text starts with (宋体 12 pt when it has none), as the
// editor would store it.

#include <QString>
#include <string>
#include <variant>
#include <vector>

#include "render/picture_group.h"
#include "rtf/rtf_import.h"

namespace ledsign::cli {

// A piece: text (line breaks start paragraphs) or a picture.
using AreaPiece = std::variant<QString, RtfPicture>;

// The stored RTF (code page 936) of an area whose text was currentRtf, made of pieces.
std::string ComposeAreaText(const std::string& currentRtf, const std::vector<AreaPiece>& pieces);

// A document (".rtf", or plain text) taken as 载入文本 takes it: in the editor's default
// format, at most maxChars characters.
struct ImportedText {
    std::string rtf;      // the area's stored form
    ImportReport report;  // what was left out
    bool whole = true;    // false when the text was cut at maxChars
};
ImportedText ImportAreaDocument(const QByteArray& document, qsizetype maxChars);

// Characters the pieces take in the editor (a picture and a line break count one each).
qsizetype AreaTextLength(const std::vector<AreaPiece>& pieces);

}  // namespace ledsign::cli
