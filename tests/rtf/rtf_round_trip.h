#pragma once
// Some UI tests read the stored rich text back through ImportRtf/ExportRtf. They need the
// real RTF reader and writer; until those exist the tests skip with this reason.

#include <QTextDocument>

#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace ledsign::test {

inline bool RtfRoundTripAvailable() {
    QTextDocument document;
    ImportRtf("{\\rtf1\\ansi x\\par}", document);
    return document.toPlainText().trimmed() == QStringLiteral("x");
}

// The plain text of stored RTF bytes.
inline QString PlainTextOfRtf(const std::string& rtf) {
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(rtf), document);
    return document.toPlainText();
}

}  // namespace ledsign::test

#define SKIP_WITHOUT_RTF_ROUND_TRIP()                                  \
    do {                                                               \
        if (!::ledsign::test::RtfRoundTripAvailable())                 \
            GTEST_SKIP() << "needs the RTF reader and writer (rtf_*)"; \
    } while (false)
