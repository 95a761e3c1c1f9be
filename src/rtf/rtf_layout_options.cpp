/*
 * Stores one document-wide layout flag as a boolean property of the root frame format. Setting it
 * to false removes the property instead of storing false, so a document that never had it set
 * reads the same as one that has it cleared.
 */
#include "rtf/rtf_layout_options.h"

#include <QTextDocument>
#include <QTextFrame>

namespace ledsign {

namespace {

constexpr int kVerticalCentreProperty = QTextFormat::UserProperty + 0x4C44;

}  // namespace

bool CentresLinesVertically(const QTextDocument& document) {
    return document.rootFrame()->frameFormat().boolProperty(kVerticalCentreProperty);
}

void SetCentresLinesVertically(QTextDocument& document, bool centre) {
    // Returning early for an unchanged value means the frame format is not set again.
    if (CentresLinesVertically(document) == centre)
        return;
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    if (centre)
        format.setProperty(kVerticalCentreProperty, true);
    else
        format.clearProperty(kVerticalCentreProperty);
    document.rootFrame()->setFrameFormat(format);
}

}  // namespace ledsign
