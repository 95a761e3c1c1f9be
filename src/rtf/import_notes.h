#pragma once
// What the operator is told of a document the editor took in part: one line for each picture
// left out (which one, of what kind, why) and one for hidden text. Shared by 载入文本 and
// ledsign-cli set-text so both say the same. Any thread.

#include <QStringList>

#include "rtf/rtf_import.h"

namespace ledsign {

QStringList ImportNotes(const ImportReport& report);

}  // namespace ledsign
