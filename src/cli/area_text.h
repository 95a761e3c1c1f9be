#pragma once
// New content for a text area from the command line: pieces of text and pictures in the
// order given, in the format the area's text starts with (宋体 12 pt when it has none), as the
// editor would store it.

#include <QString>
#include <string>
#include <variant>
#include <vector>

#include "render/picture_group.h"

namespace ledsign::cli {

// A piece: text (line breaks start paragraphs) or a picture.
using AreaPiece = std::variant<QString, RtfPicture>;

// The stored RTF (code page 936) of an area whose text was currentRtf, made of pieces.
std::string ComposeAreaText(const std::string& currentRtf, const std::vector<AreaPiece>& pieces);

// Characters the pieces take in the editor (a picture and a line break count one each).
qsizetype AreaTextLength(const std::vector<AreaPiece>& pieces);

}  // namespace ledsign::cli
