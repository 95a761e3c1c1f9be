/*
 * Reads and writes RTF picture groups. ReadPictureGroup runs a PictureReader from a position
 * inside the group up to its closing brace. The reader applies the kind, size and scale words and
 * collects hex digits or \bin bytes into the data, up to maxBytes. It parses the {\*\ledsigndots
 * …} group into dot options and skips every other nested group. WritePictureGroup writes the same
 * words, the options group and the data as lines of hex. ReadWord is the tokenizer both sides
 * share.
 */
#include "render/picture_group.h"

#include <algorithm>
#include <limits>

namespace ledsign {

namespace {

constexpr std::string_view kDotsDestination = "ledsigndots";
// Letters past 32 are left out of the word but still passed over.
constexpr size_t kMaxWordLetters = 32;
// Hex digits a line: 64 bytes of data.
constexpr size_t kHexLineLength = 128;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Word {
    std::string_view letters;
    bool hasParameter = false;
    int32_t parameter = 0;
};

// A control word whose backslash is at position; leaves position after it and its delimiter
// space. A backslash not followed by a letter (a control symbol) gives no letters and passes
// the symbol, and the two digits of a \'xx.
Word ReadWord(std::string_view rtf, size_t& position) {
    Word word;
    ++position;  // backslash
    if (position >= rtf.size())
        return word;
    if (!IsLetter(rtf[position])) {
        // \'xx passes the quote and its two hex digits, clamped at the end of the text.
        position += rtf[position] == '\'' ? 3 : 1;
        position = std::min(position, rtf.size());
        return word;
    }
    const size_t start = position;
    while (position < rtf.size() && IsLetter(rtf[position]))
        ++position;
    word.letters = rtf.substr(start, std::min(position - start, kMaxWordLetters));
    bool negative = false;
    if (position < rtf.size() && rtf[position] == '-') {
        negative = true;
        ++position;
    }
    int64_t value = 0;
    while (position < rtf.size() && IsDigit(rtf[position])) {
        // The value stops growing at the int32 maximum, so \picw99999999999 reads as 2147483647
        // rather than overflowing.
        value = std::min<int64_t>(value * 10 + (rtf[position] - '0'),
                                  std::numeric_limits<int32_t>::max());
        word.hasParameter = true;
        ++position;
    }
    word.parameter = static_cast<int32_t>(negative ? -value : value);
    // A single space after a word is its delimiter and is consumed with it.
    if (position < rtf.size() && rtf[position] == ' ')
        ++position;
    return word;
}

// Passes over a group whose '{' is at position; leaves position after its '}'.
void SkipGroup(std::string_view rtf, size_t& position) {
    // A backslash passes itself and the next character, so \{ and \} leave the depth unchanged. An
    // unclosed group runs to the end of the text.
    int depth = 0;
    while (position < rtf.size()) {
        const char c = rtf[position];
        if (c == '\\') {
            position = std::min(position + 2, rtf.size());
            continue;
        }
        ++position;
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return;
        }
    }
}

// A group "{\*\word …}" at position: its word, or empty when it is another kind of group.
std::string_view IgnorableDestination(std::string_view rtf, size_t position) {
    if (rtf.substr(position, 3) != "{\\*")
        return {};
    size_t at = position + 3;
    // Only spaces and line ends may stand between \* and the word.
    while (at < rtf.size() && (rtf[at] == ' ' || rtf[at] == '\r' || rtf[at] == '\n'))
        ++at;
    if (at >= rtf.size() || rtf[at] != '\\')
        return {};
    return ReadWord(rtf, at).letters;
}

// position_ refers to the caller's position, so after Read the caller is left at the group's
// closing brace.
class PictureReader {
  public:
    PictureReader(std::string_view rtf, size_t& position, size_t maxBytes)
        : rtf_(rtf), position_(position), maxBytes_(maxBytes) {}

    RtfPicture Read() {
        while (position_ < rtf_.size()) {
            const char c = rtf_[position_];
            // The closing brace ends the picture but is not consumed.
            if (c == '}')
                break;
            if (c == '{') {
                ReadInnerGroup();
            } else if (c == '\\') {
                ApplyWord(ReadWord(rtf_, position_));
            } else {
                AddDigit(c);
                ++position_;
            }
        }
        // Oversized data is dropped while tooLarge stays set, so the picture is reported as too
        // large rather than read short.
        if (picture_.tooLarge)
            picture_.data.clear();
        return std::move(picture_);
    }

  private:
    void ReadInnerGroup() {
        const size_t start = position_;
        const bool dots = IgnorableDestination(rtf_, position_) == kDotsDestination;
        SkipGroup(rtf_, position_);
        if (dots) {
            // The text between the braces is parsed, for example \*\ledsigndots\ordered; \* and
            // ledsigndots are not option words, so ParseDotOptionWords passes over them.
            const size_t end = position_ > start + 1 ? position_ - 1 : position_;
            picture_.dots = ParseDotOptionWords(rtf_.substr(start + 1, end - start - 1));
        }
    }

    // A later word overrides an earlier one and unknown words are ignored. Negative sizes become
    // 0, and scales are kept to 1–10000 per cent.
    void ApplyWord(const Word& word) {
        const std::string_view w = word.letters;
        const int32_t n = word.parameter;
        if (w == "pngblip") {
            picture_.kind = RtfPicture::kPng;
        } else if (w == "jpegblip") {
            picture_.kind = RtfPicture::kJpeg;
        } else if (w == "dibitmap") {
            picture_.kind = RtfPicture::kDib;
        } else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "wbitmap" ||
                   w == "pmmetafile") {
            picture_.kind = RtfPicture::kUnsupported;
        } else if (w == "picw") {
            picture_.pixelWidth = std::max(0, n);
        } else if (w == "pich") {
            picture_.pixelHeight = std::max(0, n);
        } else if (w == "picwgoal") {
            picture_.goalWidthTwips = std::max(0, n);
        } else if (w == "pichgoal") {
            picture_.goalHeightTwips = std::max(0, n);
        } else if (w == "picscalex") {
            picture_.scaleX = std::clamp(n, 1, 10000);
        } else if (w == "picscaley") {
            picture_.scaleY = std::clamp(n, 1, 10000);
        } else if (w == "bin" && word.hasParameter) {
            // \bin's bytes are raw and may include braces, so they are taken here by count, capped
            // at what is left of the text, instead of being scanned.
            const size_t count = std::min<size_t>(std::max(0, n), rtf_.size() - position_);
            AddBytes(rtf_.substr(position_, count));
            position_ += count;
        }
    }

    void AddBytes(std::string_view bytes) {
        // Once the limit is crossed, every later byte is dropped too.
        if (picture_.tooLarge || picture_.data.size() + bytes.size() > maxBytes_) {
            picture_.tooLarge = true;
            return;
        }
        picture_.data.append(bytes);
    }

    void AddDigit(char c) {
        const int value = HexValue(c);
        if (value < 0)
            return;  // spaces and line ends between digits
        // Two digits make one byte, high digit first: "4f" gives 0x4F. A lone last digit is never
        // stored.
        if (highNibble_ < 0) {
            highNibble_ = value;
            return;
        }
        const char byte = static_cast<char>(highNibble_ * 16 + value);
        highNibble_ = -1;
        AddBytes(std::string_view(&byte, 1));
    }

    std::string_view rtf_;
    size_t& position_;
    size_t maxBytes_;
    RtfPicture picture_;
    int highNibble_ = -1;
};

// A line end comes before each 64 bytes, the first included, so the data starts on its own line.
void AppendHex(std::string& out, std::string_view data) {
    static const char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + data.size() * 2 + data.size() / (kHexLineLength / 2) + 2);
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % (kHexLineLength / 2) == 0)
            out += '\n';
        const auto byte = static_cast<unsigned char>(data[i]);
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

// Null for kinds no reader knows, so WritePictureGroup writes nothing for them.
const char* KindWord(RtfPicture::Kind kind) {
    switch (kind) {
        case RtfPicture::kPng:
            return "\\pngblip";
        case RtfPicture::kJpeg:
            return "\\jpegblip";
        case RtfPicture::kDib:
            return "\\dibitmap0";
        case RtfPicture::kUnsupported:
            break;
    }
    return nullptr;
}

}  // namespace

RtfPicture ReadPictureGroup(std::string_view rtf, size_t& position, size_t maxBytes) {
    return PictureReader(rtf, position, maxBytes).Read();
}

std::string DotOptionWords(const DotOptions& options) {
    std::string words;
    switch (options.method) {
        case DotOptions::kThreshold:
            // The level is clamped to the same range the reader accepts.
            words = "\\threshold" + std::to_string(std::clamp(options.level, 1, 255));
            break;
        case DotOptions::kOrdered:
            words = "\\ordered";
            break;
        case DotOptions::kDiffusion:
            words = "\\diffusion";
            break;
    }
    if (options.invert)
        words += "\\invert";
    return words;
}

// Text between control words is skipped and the last method word wins. \threshold without a number
// keeps the default level, and \invert0 turns invert off.
DotOptions ParseDotOptionWords(std::string_view words) {
    DotOptions options;
    size_t position = 0;
    while (position < words.size()) {
        if (words[position] != '\\') {
            ++position;
            continue;
        }
        const Word word = ReadWord(words, position);
        if (word.letters == "threshold") {
            options.method = DotOptions::kThreshold;
            if (word.hasParameter)
                options.level = std::clamp(word.parameter, 1, 255);
        } else if (word.letters == "ordered") {
            options.method = DotOptions::kOrdered;
        } else if (word.letters == "diffusion") {
            options.method = DotOptions::kDiffusion;
        } else if (word.letters == "invert") {
            options.invert = !word.hasParameter || word.parameter != 0;
        }
    }
    return options;
}

std::string WritePictureGroup(const RtfPicture& picture) {
    const char* kind = KindWord(picture.kind);
    // Nothing is written for an unknown kind or empty data.
    if (!kind || picture.data.empty())
        return {};
    std::string group = "{\\pict";
    // The options group is written only when the options differ from their defaults; sizes of 0
    // and scales of 100 are left out the same way.
    if (picture.dots != DotOptions{})
        group += "{\\*\\ledsigndots" + DotOptionWords(picture.dots) + "}";
    group += kind;
    const auto size = [&](const char* word, int32_t value) {
        if (value > 0)
            group += word + std::to_string(value);
    };
    size("\\picw", picture.pixelWidth);
    size("\\pich", picture.pixelHeight);
    size("\\picwgoal", picture.goalWidthTwips);
    size("\\pichgoal", picture.goalHeightTwips);
    if (picture.scaleX != 100)
        group += "\\picscalex" + std::to_string(picture.scaleX);
    if (picture.scaleY != 100)
        group += "\\picscaley" + std::to_string(picture.scaleY);
    AppendHex(group, picture.data);
    group += "}";
    return group;
}

}  // namespace ledsign
