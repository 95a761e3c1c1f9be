#pragma once
// A QTextDocument as RTF in the form the platform's rich edit control writes and the card's
// run reader expects: {\rtf1\ansi\ansicpg936\deff0\deflang1033\deflangfe2052{\fonttbl…}
// {\colortbl ;…}…\viewkind4\uc1\pard … \par}, non-ASCII text as code page 936 bytes in \'xx
// escapes (characters GBK cannot hold as \uN with a '?' fallback), font table entries with
// \fcharset, \fs in half points, \b \i \ul \strike and their ends (\b0 \i0 \ulnone
// \strike0), \cfN colours, a \par per paragraph.

#include <QByteArray>

class QTextDocument;

namespace ledsign {

QByteArray ExportRtf(const QTextDocument& document);

}  // namespace ledsign
