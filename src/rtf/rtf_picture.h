#pragma once
// Pictures in Qt's text document: an image character whose format carries the picture's RTF
// group, so that what was read is written back unchanged, and whose image (the resource the
// editor shows) is the picture's dots. UI thread (QTextDocument).

#include <QTextImageFormat>
#include <optional>

#include "render/picture_group.h"

class QTextCursor;
class QTextDocument;

namespace ledsign {

// The property of an image format that holds its "{\pict…}" group.
inline constexpr int kPictureGroupProperty = QTextFormat::UserProperty + 0x4C53;
// The tallest a picture is shown in the editor (the tallest screen).
inline constexpr int kEditorPictureHeight = 128;

// Inserts picture at the cursor with the character format base (its font is the one the
// run reader keeps for the text after it); false (and nothing inserted) when it cannot be
// decoded.
bool InsertPicture(QTextCursor& cursor, const RtfPicture& picture, const QTextCharFormat& base);

// The picture an image format carries; none for other formats.
std::optional<RtfPicture> PictureOfFormat(const QTextFormat& format);

// Shows again the pictures whose image the document lacks (text moved in from another
// document brings the formats but not their images).
void RestorePictureImages(QTextDocument& document);

// Gives the picture at position of document new dot options (shown at once); false when no
// picture is there.
bool SetPictureDots(QTextDocument& document, int position, const DotOptions& options);

}  // namespace ledsign
