#include "render/rich_text_reader.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "render/run_text.h"

namespace ledsign {

namespace {

constexpr size_t kMaxWordLetters = 63;
constexpr size_t kMaxParameterDigits = 63;
constexpr size_t kMaxTableFaceBytes = 63;
constexpr size_t kMaxFormatFaceBytes = 511;
constexpr char kLineFeed = '\n';
// A tab byte in the text (not the word \tab) stays a control character without a glyph.
constexpr char kStrayTab = '\x1F';
// More stops than any paragraph needs; further \tx words are passed over.
constexpr size_t kMaxTabStops = 64;
// What a \uN outside UTF-16 stands for.
constexpr char16_t kReplacement = 0xFFFD;

// Table searches ignore a match this close to the start: it cannot follow "{\rtf".
constexpr size_t kEarliestTable = 3;

bool IsAsciiLetter(uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

bool IsGbkLeadByte(uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}

bool IsDigit(uint8_t b) {
    return b >= '0' && b <= '9';
}

int HexValue(uint8_t b) {
    if (b >= '0' && b <= '9')
        return b - '0';
    if (b >= 'a' && b <= 'f')
        return b - 'a' + 10;
    if (b >= 'A' && b <= 'F')
        return b - 'A' + 10;
    return -1;
}

// The byte of a \'xx escape whose apostrophe is at `apostrophe`, or -1 when the two digits are
// missing or not hexadecimal.
int HexEscapeByte(std::string_view text, size_t apostrophe) {
    if (apostrophe + 2 >= text.size())
        return -1;
    const int high = HexValue(static_cast<uint8_t>(text[apostrophe + 1]));
    const int low = HexValue(static_cast<uint8_t>(text[apostrophe + 2]));
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

// A switch word: off with parameter 0, on with any other parameter or none.
uint8_t SwitchValue(bool hasParameter, int32_t parameter) {
    return (!hasParameter || parameter != 0) ? 1 : 0;
}

}  // namespace

void RichTextReader::SetSourceText(std::string text) {
    text_ = std::move(text);
    ResetScan();
    fontTable_.clear();
}

bool RichTextReader::IsRichText() const {
    return text_.size() >= 10 && text_.compare(0, 5, "{\\rtf") == 0;
}

void RichTextReader::ResetScan() {
    position_ = 0;
    pending_ = kReset;
    markPosition_ = 0;
    word_.clear();
    format_ = RunFormat{};
    collected_.clear();
    groupDepth_ = 0;
    unicodeSkip_ = 1;
    unicodeSkipChanges_.clear();
    fallbackLeft_ = 0;
    afterLeadByte_ = false;
    skipTrailByte_ = false;
}

void RichTextReader::PrepareScan() {
    ResetScan();
    ReadFontTable();
    ReadColourTable();
    pending_ = kNothingCollected;
}

void RichTextReader::RewindScan() {
    ResetScan();
}

RichTextReader::WordResult RichTextReader::ReadControlWord() {
    if (AtEnd())
        return kEnd;
    if (!IsAsciiLetter(Byte()))
        return kSymbol;
    word_.clear();
    while (!AtEnd() && IsAsciiLetter(Byte())) {
        if (word_.size() < kMaxWordLetters)
            word_.push_back(static_cast<char>(Byte()));
        ++position_;
    }
    negative_ = !AtEnd() && Byte() == '-';
    if (negative_)
        ++position_;
    WordResult result = kWord;
    if (!AtEnd() && IsDigit(Byte())) {
        // Saturates rather than overflowing: the value only ever sets a size or a font number.
        int64_t value = 0;
        size_t digits = 0;
        while (!AtEnd() && IsDigit(Byte())) {
            if (digits++ < kMaxParameterDigits) {
                value = std::min<int64_t>(value * 10 + (Byte() - '0'),
                                          std::numeric_limits<int32_t>::max());
            }
            ++position_;
        }
        parameter_ = static_cast<int32_t>(value);
        result = kWordWithParameter;
    }
    if (!AtEnd() && Byte() == ' ')
        ++position_;
    return result;
}

void RichTextReader::ReadFontTable() {
    static constexpr std::string_view kFontTable = "\\fonttbl";
    const size_t at = text_.find(kFontTable);
    if (at == std::string::npos || at < kEarliestTable)
        return;
    position_ = at + kFontTable.size();
    while (!AtEnd() && Byte() == '{') {
        if (!ReadFontEntry())
            return;
    }
}

// One "{\fN\family\fcharsetM name;}" entry. A malformed entry (no font number, no family
// word) ends the table, leaving the position where the entry went wrong; false then.
bool RichTextReader::ReadFontEntry() {
    ++position_;  // '{'
    if (!AtEnd() && Byte() == '\\')
        ++position_;
    if (ReadControlWord() != kWordWithParameter)
        return false;
    const int32_t number = parameter_;
    if (!AtEnd())
        ++position_;  // the backslash of the family word
    if (ReadControlWord() < kWord)
        return false;
    FontTableEntry entry{word_, {}};
    // Pass over the remaining words (the character set) up to the name.
    while (!AtEnd() && Byte() != ' ' && Byte() != '}')
        ++position_;
    if (!AtEnd())
        ++position_;
    if (!AtEnd() && Byte() != '}') {
        while (!AtEnd() && Byte() != ';' && Byte() != '}') {
            int byte = Byte();
            size_t length = 1;
            if (byte == '\\' && position_ + 1 < text_.size() && text_[position_ + 1] == '\'') {
                const int escaped = HexEscapeByte(text_, position_ + 1);
                if (escaped >= 0) {
                    byte = escaped;
                    length = 4;
                }
            }
            if (entry.face.size() < kMaxTableFaceBytes)
                entry.face.push_back(static_cast<char>(byte));
            position_ += length;
        }
    }
    fontTable_.try_emplace(number, std::move(entry));
    if (!AtEnd() && Byte() == ';')
        ++position_;
    if (!AtEnd() && Byte() == '}')
        ++position_;
    return true;
}

void RichTextReader::ReadColourTable() {
    static constexpr std::string_view kColourTable = "\\colortbl";
    const size_t at = text_.find(kColourTable);
    if (at == std::string::npos || at < kEarliestTable)
        return;
    position_ = at + kColourTable.size();
    if (!AtEnd() && Byte() == ' ')
        ++position_;
    if (!AtEnd() && Byte() == ';')
        ++position_;
    // "\redR\greenG\blueB;" per colour; the values are not kept (all text is drawn red).
    while (!AtEnd() && Byte() == '\\') {
        ++position_;
        if (ReadControlWord() != kWordWithParameter)
            return;
        for (int component = 0; component < 2; ++component) {
            if (!AtEnd())
                ++position_;
            if (ReadControlWord() < kWord)
                return;
        }
        if (!AtEnd() && Byte() == ';')
            ++position_;
    }
}

void RichTextReader::SkipRestOfGroup() {
    int depth = 1;
    while (!AtEnd()) {
        const uint8_t b = Byte();
        const bool escaped = position_ > 0 && text_[position_ - 1] == '\\';
        if (b == '{' && !escaped) {
            ++depth;
        } else if (b == '}' && !escaped) {
            if (--depth == 0)
                return;
        }
        ++position_;
    }
}

void RichTextReader::AddText(const char* bytes) {
    collected_ += bytes;
    pending_ = kTextCollected;
}

void RichTextReader::AddByte(uint8_t byte) {
    // 0xFF would read as a Unicode mark; GBK decoding makes U+FFFD of it anyway.
    if (byte == static_cast<uint8_t>(kUnicodeMark))
        AppendUnicodeUnit(collected_, kReplacement);
    else if (byte == '\t')
        collected_.push_back(kStrayTab);  // only \tab advances to a stop
    else
        collected_.push_back(static_cast<char>(byte));
    pending_ = kTextCollected;
}

// N is a signed 16-bit value: writers put units above 32767 as N - 65536.
void RichTextReader::AddUnicode(int64_t value) {
    const char16_t unit =
        value >= -32768 && value <= 65535 ? static_cast<char16_t>(value & 0xFFFF) : kReplacement;
    AppendUnicodeUnit(collected_, unit);
    pending_ = kTextCollected;
    fallbackLeft_ = unicodeSkip_;
    afterLeadByte_ = false;
    skipTrailByte_ = false;
}

void RichTextReader::DropFallbackUnit(uint8_t byte) {
    if (skipTrailByte_) {
        skipTrailByte_ = false;
        return;
    }
    --fallbackLeft_;
    // Writers that put \uc1 before a two-byte GBK fallback mean the whole character.
    afterLeadByte_ = !afterLeadByte_ && IsGbkLeadByte(byte);
    skipTrailByte_ = fallbackLeft_ == 0 && afterLeadByte_;
}

void RichTextReader::OpenGroup() {
    ++groupDepth_;
    fallbackLeft_ = 0;
    skipTrailByte_ = false;
}

void RichTextReader::CloseGroup() {
    while (!unicodeSkipChanges_.empty() && unicodeSkipChanges_.back().depth >= groupDepth_) {
        unicodeSkip_ = unicodeSkipChanges_.back().previous;
        unicodeSkipChanges_.pop_back();
    }
    --groupDepth_;
    fallbackLeft_ = 0;
    skipTrailByte_ = false;
}

void RichTextReader::SetUnicodeSkip(int32_t count) {
    if (unicodeSkipChanges_.empty() || unicodeSkipChanges_.back().depth != groupDepth_)
        unicodeSkipChanges_.push_back({groupDepth_, unicodeSkip_});
    unicodeSkip_ = std::max(count, 0);
}

void RichTextReader::ApplyWord(bool hasParameter) {
    const std::string& w = word_;
    if (w == "b") {
        format_.bold = SwitchValue(hasParameter, parameter_);
    } else if (w == "i") {
        format_.italic = SwitchValue(hasParameter, parameter_);
    } else if (w == "strike") {
        format_.strikeout = SwitchValue(hasParameter, parameter_);
    } else if (w == "ul") {
        format_.underline = SwitchValue(hasParameter, parameter_);
    } else if (w == "ulnone") {
        format_.underline = 0;
    } else if (w == "fs") {
        if (hasParameter)
            format_.points = parameter_ / 2;  // half points
    } else if (w == "f") {
        const auto it = hasParameter ? fontTable_.find(parameter_) : fontTable_.end();
        if (it != fontTable_.end())
            format_.face = it->second.face.substr(0, kMaxFormatFaceBytes);
    } else if (w == "uc") {
        if (hasParameter)
            SetUnicodeSkip(negative_ ? 0 : parameter_);
    } else if (w == "pard") {
        format_.align = ParagraphAlign::kLeft;  // the paragraph defaults again
        format_.tabStops.clear();
    } else if (w == "tx") {
        if (hasParameter && !negative_ && format_.tabStops.size() < kMaxTabStops)
            format_.tabStops.push_back(parameter_);
    } else if (w == "super") {
        format_.script = 1;
    } else if (w == "sub") {
        format_.script = 2;
    } else if (w == "nosupersub") {
        format_.script = 0;
    } else if (w == "tab") {
        AddText("\t");
    } else if (w == "line") {
        collected_.push_back(kLineFeed);  // a break within the paragraph ends the line as \par does
    } else if (w == "ql" || w == "qj" || w == "qd") {
        format_.align = ParagraphAlign::kLeft;  // dots are never spread out to both edges
    } else if (w == "qc") {
        format_.align = ParagraphAlign::kCentre;
    } else if (w == "qr") {
        format_.align = ParagraphAlign::kRight;
    } else if (w == "pict" || w == "nonshppict") {
        SkipRestOfGroup();
    } else if (w == "par") {
        // Travels at the start of the next run; a mark alone does not make a run.
        collected_.push_back(kLineFeed);
    } else if (w == "emdash") {
        AddText("\xA1\xAA");
    } else if (w == "endash") {
        AddText("-");
    } else if (w == "lquote") {
        AddText("\xA1\xAE");
    } else if (w == "rquote") {
        AddText("\xA1\xAF");
    } else if (w == "ldblquote") {
        AddText("\xA1\xB0");
    } else if (w == "rdblquote") {
        AddText("\xA1\xB1");
    }
    // Every other word (rtf, ansi, plain, lang, s, …) is ignored.
}

bool RichTextReader::AtShapePicture() const {
    static constexpr std::string_view kShapePicture = "\\shppict";
    size_t at = position_ + 1;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\r' || text_[at] == '\n'))
        ++at;
    return std::string_view(text_).substr(at, kShapePicture.size()) == kShapePicture &&
           (at + kShapePicture.size() >= text_.size() ||
            !IsAsciiLetter(static_cast<uint8_t>(text_[at + kShapePicture.size()])));
}

bool RichTextReader::ReadPicture(TextRun& run) {
    auto picture = std::make_shared<RtfPicture>(ReadPictureGroup(text_, position_));
    if (!picture->usable())
        return false;
    run.text.clear();
    AppendUnicodeUnit(run.text, kPictureCharacter);
    run.format = format_;
    run.picture = std::move(picture);
    return true;
}

// The format a run is drawn in: superscript and subscript at the size the editor shows them.
RunFormat RichTextReader::RunFormatOut() const {
    RunFormat format = format_;
    if (format.script != 0) {
        constexpr int kDefaultPoints = 12;
        const int points = format.points > 0 ? format.points : kDefaultPoints;
        format.points = std::max(1, (points * 7 + 5) / 10);
    }
    return format;
}

int RichTextReader::NextRun(RunFormat& format, std::string& text) {
    TextRun run;
    const int result = NextRun(run);
    if (result == kRun) {
        format = std::move(run.format);
        text = std::move(run.text);
    }
    return result;
}

int RichTextReader::NextRun(TextRun& run) {
    run.picture.reset();
    RunFormat& format = run.format;
    std::string& text = run.text;
    collected_.clear();
    for (;;) {
        if (AtEnd()) {
            // Text after the last control word (files not written by the rich edit control).
            if (pending_ == kTextCollected) {
                pending_ = kNothingCollected;
                text = collected_;
                format = RunFormatOut();
                return kRun;
            }
            return kScanEnded;
        }
        const uint8_t b = Byte();
        if (b == '\n' || b == '\r') {
            ++position_;
            continue;
        }
        if (b == '{' || b == '}') {
            if (b == '{')
                OpenGroup();
            else
                CloseGroup();
            ++position_;
            continue;
        }
        if (b != '\\') {
            if (InFallback())
                DropFallbackUnit(b);
            else
                AddByte(b);
            ++position_;
            continue;
        }
        markPosition_ = position_;
        ++position_;
        const WordResult result = ReadControlWord();
        if (result == kEnd)
            return kScanEnded;
        if (result == kSymbol) {
            const uint8_t symbol = Byte();
            if (symbol == '*' && AtShapePicture()) {
                ++position_;  // the group's own words are ignored; its \pict is read
            } else if (symbol == '*') {
                SkipRestOfGroup();
                if (!AtEnd()) {
                    ++position_;
                    CloseGroup();
                }
            } else if (symbol == '\'') {
                const int escaped = HexEscapeByte(text_, position_);
                if (escaped < 0) {
                    // Stay on the escape so that every further call ends here too.
                    position_ = markPosition_;
                    return kScanEnded;
                }
                if (InFallback())
                    DropFallbackUnit(static_cast<uint8_t>(escaped));
                else
                    AddByte(static_cast<uint8_t>(escaped));
                position_ += 3;
            } else {
                if (InFallback())
                    DropFallbackUnit(symbol);
                else
                    AddByte(symbol);
                ++position_;
            }
            continue;
        }
        skipTrailByte_ = false;
        if (word_ == "u" && result == kWordWithParameter) {
            // A character, not a format change: it joins the run being collected.
            AddUnicode(negative_ ? -int64_t{parameter_} : int64_t{parameter_});
            continue;
        }
        if (pending_ == kTextCollected) {
            // The word ends the run; it is read again, and applied, by the next call.
            position_ = markPosition_;
            pending_ = kNothingCollected;
            text = collected_;
            format = RunFormatOut();
            return kRun;
        }
        if (word_ == "pict") {
            if (!collected_.empty()) {
                // Paragraph marks before the picture end their lines in the text's font.
                position_ = markPosition_;
                text = collected_;
                format = RunFormatOut();
                return kRun;
            }
            if (ReadPicture(run))
                return kRun;
            continue;
        }
        ApplyWord(result == kWordWithParameter);
    }
}

}  // namespace ledsign
