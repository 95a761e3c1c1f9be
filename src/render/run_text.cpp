/*
 * Writes and reads the marked run-text form. AppendUnicodeUnit adds kUnicodeMark and then the code
 * unit, high byte first. DecodeRunText splits a run into GBK stretches, decodes each with
 * FromAnsi, and turns each marked unit back into a QChar.
 */
#include "render/run_text.h"

#include "model/ansi_codec.h"

namespace ledsign {

void AppendUnicodeUnit(std::string& runText, char16_t unit) {
    runText.push_back(kUnicodeMark);
    runText.push_back(static_cast<char>(unit >> 8));
    runText.push_back(static_cast<char>(unit & 0xFF));
}

QString DecodeRunText(std::string_view runText) {
    QString text;
    size_t gbkStart = 0;
    size_t i = 0;
    while (i < runText.size()) {
        if (runText[i] != kUnicodeMark) {
            ++i;
            continue;
        }
        text += FromAnsi(runText.substr(gbkStart, i - gbkStart));
        // A mark needs two bytes after it; a mark cut short at the end becomes U+FFFD and ends the
        // loop.
        if (i + 2 < runText.size()) {
            const auto high = static_cast<unsigned char>(runText[i + 1]);
            const auto low = static_cast<unsigned char>(runText[i + 2]);
            text += QChar(static_cast<char16_t>(high << 8 | low));
            i += 3;
        } else {
            text += QChar(QChar::ReplacementCharacter);
            i = runText.size();
        }
        gbkStart = i;
    }
    text += FromAnsi(runText.substr(gbkStart));
    return text;
}

}  // namespace ledsign
