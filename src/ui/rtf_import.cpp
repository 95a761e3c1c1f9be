#include "ui/rtf_import.h"

#include <QTextCursor>
#include <QTextDocument>

namespace ledsign {

// Placeholder until the full reader lands: the bytes as plain text.
void ImportRtf(const QByteArray& rtf, QTextDocument& document, const QTextCharFormat& base) {
    document.clear();
    QTextCursor cursor(&document);
    cursor.insertText(QString::fromLatin1(rtf), base);
}

}  // namespace ledsign
