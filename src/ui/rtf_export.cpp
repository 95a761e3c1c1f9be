#include "ui/rtf_export.h"

#include <QTextDocument>

namespace ledsign {

// Placeholder until the full writer lands: plain ASCII text in one paragraph.
QByteArray ExportRtf(const QTextDocument& document) {
    return "{\\rtf1\\ansi\\ansicpg936 " + document.toPlainText().toLatin1() + "\\par}";
}

}  // namespace ledsign
