#pragma once
// Layout choices a document carries for the whole area rather than for its characters:
// vertical centring of a multi-line page's lines. Kept in the document's root frame format,
// so it travels with the document; RTF holds it as "{\*\ledsignvalign center}", a group that
// readers which do not know it skip. UI thread (QTextDocument).

class QTextDocument;

namespace ledsign {

bool CentresLinesVertically(const QTextDocument& document);
void SetCentresLinesVertically(QTextDocument& document, bool centre);

}  // namespace ledsign
