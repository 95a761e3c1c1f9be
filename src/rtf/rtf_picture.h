#pragma once
// Pictures in Qt's text document: an image character whose format carries the picture's RTF
// group, so that what was read is written back unchanged, and whose image (the resource the
// editor shows) is the picture's dots. UI thread (QTextDocument).

#include <QString>
#include <QTextImageFormat>
#include <cstdint>
#include <optional>

#include "render/picture_group.h"
#include "render/picture_total.h"

class QTextCursor;
class QTextDocument;

namespace ledsign {

// The property of an image format that holds its "{\pict…}" group.
inline constexpr int kPictureGroupProperty = QTextFormat::UserProperty + 0x4C53;
// The tallest a picture is shown in the editor (the tallest screen).
inline constexpr int kEditorPictureHeight = 128;

// The most data a picture of a document may carry: more than the text keeps, since such a
// picture is scaled down when it is read (as large as an image file that 插入图片 takes).
inline constexpr size_t kMaxDocumentPictureBytes = 64 * 1024 * 1024;

// Why a picture of a document was not taken into the text.
enum class PictureLeftOutReason {
    kUnsupportedKind,  // a kind no reader here knows (metafiles, device-dependent bitmaps)
    kTooLarge,         // more data or pixels than an image file may have
    kUndecodable,      // damaged, or not what its kind says
    kOverTotal,        // the document's pictures before it took all there is to decode
};

struct LeftOutPicture {
    int number = 0;  // the document's pictures counted from 1 in reading order
    PictureLeftOutReason reason = PictureLeftOutReason::kUndecodable;
    QString why;  // the operator's words: which picture and why, a sentence
};

// What reading one document may still decode: its first pictures take it, those beyond it are
// left out, so a document of many large pictures is read in bounded time.
struct PictureBudget {
    int64_t pixels = kMaxProjectPicturePixels;
    int pictures = 0;  // pictures met so far
};

struct DocumentPicture {
    bool inserted = false;
    bool scaled = false;  // over the bound of a picture in the text, stored at its shown size
    std::optional<LeftOutPicture> leftOut;
};

// A picture met in a document (read with kMaxDocumentPictureBytes) inserted at the cursor as
// InsertPicture does. One over the bound of a picture kept in the text (kMaxPictureBytes of
// data, kMaxPicturePixels) is scaled to the size it is shown at, at most the tallest screen
// high, as 插入图片 scales an image file, and keeps its dot options. Otherwise it is left out
// and the result says why; budget counts the pixels decoded.
DocumentPicture InsertDocumentPicture(QTextCursor& cursor, const RtfPicture& picture,
                                      const QTextCharFormat& base, PictureBudget& budget);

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
