#pragma once
// A QTextDocument as RTF in the form the platform's rich edit control writes and the card's
// run reader expects: {\rtf1\ansi\ansicpg936\deff0\deflang1033\deflangfe2052{\fonttbl…}
// {\colortbl ;…}\viewkind4\uc1\pard\cf1\lang2052\f0\fs24 text\par …}. Fonts are numbered
// in order of first use (\fcharset134 for CJK faces, \fcharset0 otherwise), colours too (no
// colour table when all text has the automatic colour); non-ASCII text and face names are
// code page 936 bytes in \'xx escapes (characters GBK cannot hold as \uN with a '?'
// fallback); \fs in half points, \b \i \ul \strike and their ends (\b0 \i0 \ulnone
// \strike0) and \cfN only where the format changes; \line for U+2028, \tab; a \par after
// every paragraph, the last one too. An empty paragraph keeps its block's character format.
// UI thread (QTextDocument).

#include <QByteArray>

class QTextDocument;

namespace ledsign {

QByteArray ExportRtf(const QTextDocument& document);

}  // namespace ledsign
