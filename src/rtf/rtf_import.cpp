#include "rtf/rtf_import.h"

#include <QColor>
#include <QFont>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ansi_codec.h"
#include "rtf/rtf_charset.h"
#include "rtf/rtf_layout_options.h"
#include "rtf/rtf_picture.h"
#include "rtf/rtf_tokenizer.h"

namespace ledsign {

namespace {

// Deeper nesting than this is read as if flat: hostile input cannot grow the stack.
constexpr size_t kMaxGroupDepth = 200;
// The largest size RTF can state (1638 points); more would make the editor lay out
// monstrous glyphs.
constexpr int kMaxHalfPoints = 3276;
// Face names are cut to this many characters once decoded, whatever their bytes, so a name
// reads back the same after the writer has spelled it in other bytes.
constexpr qsizetype kMaxFaceNameChars = 255;
constexpr size_t kMaxFaceNameBytes = 4 * kMaxFaceNameChars;

enum class Destination { kBody, kFontTable, kColorTable, kSkip };

struct GroupState {
    Destination destination = Destination::kBody;
    int font = -1;       // font number; -1 = the document's default font
    int halfPoints = 0;  // 0 = the base format's size
    int color = 0;       // colour table index; auto entries keep the base format's colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int unicodeSkip = 1;                  // \ucN: fallback characters that follow each \uN
    Qt::Alignment align = Qt::AlignLeft;  // of the paragraph the text belongs to
};

// Whether two states give text the same character format.
bool SameLook(const GroupState& a, const GroupState& b) {
    return a.font == b.font && a.halfPoints == b.halfPoints && a.color == b.color &&
           a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strike == b.strike;
}

struct FontEntry {
    QString face;
    std::string charset;  // empty = the document's code page
};

// Groups whose content is never text of the document.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "annotation", "bkmkstart",  "bkmkend",      "datastore",
        "do",         "fldinst",    "filetbl",      "footer",
        "footerf",    "footerl",    "footerr",      "footnote",
        "generator",  "header",     "headerf",      "headerl",
        "headerr",    "info",       "latentstyles", "listoverridetable",
        "listtable",  "nonshppict", "object",       "pn",
        "private",    "revtbl",     "rsidtbl",      "rxe",
        "shpinst",    "stylesheet", "tc",           "themedata",
        "txe",        "xe",         "xmlnstbl",     "colorschememapping",
    };
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Characters the document cannot hold as text (controls, Qt's own block and frame marks,
// lone surrogates) are dropped or replaced.
QString CleanText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar::ReplacementCharacter;
        } else if ((u < 0x20 && u != '\t') || u == 0x7F || u == QChar::ParagraphSeparator ||
                   u == QChar::ObjectReplacementCharacter || (u >= 0xFDD0 && u <= 0xFDEF) ||
                   u >= 0xFFFE) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

class RtfImporter {
  public:
    RtfImporter(std::string_view rtf, QTextDocument& document, const QTextCharFormat& base,
                qsizetype maxChars, std::vector<LeftOutPicture>* leftOut)
        : rtf_(rtf),
          tokens_(rtf),
          cursor_(&document),
          base_(base),
          room_(maxChars),
          leftOut_(leftOut) {
        GroupState initial;
        initial.bold = base.fontWeight() > QFont::Medium;
        initial.italic = base.fontItalic();
        initial.underline = base.fontUnderline();
        initial.strike = base.fontStrikeOut();
        baseState_ = initial;
        stack_.push_back(initial);
    }

    // False when the text was cut at maxChars.
    bool Run() {
        while (!cut_) {
            const RtfToken token = tokens_.Next();
            if (token.kind == RtfToken::kEnd)
                break;
            if (SkipFallback(token))
                continue;
            if (!IsByte(token))
                FlushBytes();
            if (!Handle(token))
                break;
        }
        FlushBytes();
        FlushText();
        if (!cut_)
            DropFinalParagraphMark();
        if (!afterParagraph_)
            AlignParagraph(closingAlign_.value_or(top().align));  // a last paragraph, no mark
        if (verticalCentre_)
            SetCentresLinesVertically(*cursor_.document(), true);
        return !cut_;
    }

  private:
    GroupState& top() { return stack_.back(); }
    const GroupState& top() const { return stack_.back(); }

    // Whether the token adds to the bytes waiting for decoding.
    bool IsByte(const RtfToken& token) const {
        return token.kind == RtfToken::kHexByte ||
               (token.kind == RtfToken::kText && (token.byte >= 0x80 || expectTrailByte_)) ||
               (token.kind == RtfToken::kSymbol && expectTrailByte_ && IsEscapedText(token.symbol));
    }

    static bool IsEscapedText(char symbol) {
        return symbol == '\\' || symbol == '{' || symbol == '}';
    }

    // Passes over the fallback of the last \uN; true when the token belonged to it. A
    // double-byte character counts as one fallback character, as writers that put \uc1
    // before two \'xx escapes mean it.
    bool SkipFallback(const RtfToken& token) {
        if (fallbackLeft_ == 0 && !skipTrailByte_)
            return false;
        switch (token.kind) {
            case RtfToken::kGroupStart:
            case RtfToken::kGroupEnd:
                fallbackLeft_ = 0;
                skipTrailByte_ = false;
                return false;
            case RtfToken::kHexByte:
            case RtfToken::kText:
                if (skipTrailByte_) {
                    skipTrailByte_ = false;
                    return true;
                }
                --fallbackLeft_;
                afterLeadByte_ = !afterLeadByte_ && IsLeadByte(CurrentCharset(), token.byte);
                skipTrailByte_ = fallbackLeft_ == 0 && afterLeadByte_;
                return true;
            default:
                if (skipTrailByte_) {
                    skipTrailByte_ = false;
                    if (fallbackLeft_ == 0)
                        return false;
                }
                --fallbackLeft_;
                return true;
        }
    }

    // Returns false when the document's outermost group has closed.
    bool Handle(const RtfToken& token) {
        const bool afterStar = afterStar_;
        afterStar_ = false;
        switch (token.kind) {
            case RtfToken::kGroupStart:
                if (stack_.size() < kMaxGroupDepth)
                    stack_.push_back(top());
                else
                    ++flattenedGroups_;
                return true;
            case RtfToken::kGroupEnd:
                if (readingVerticalAlign_)
                    verticalCentre_ = verticalAlign_ == "center";
                readingVerticalAlign_ = false;
                return CloseGroup();
            case RtfToken::kWord:
                if (afterStar && token.word == "shppict") {
                    // A word processor's picture: its \pict is read, its stand-in skipped.
                    top().destination = stack_.size() > 1 ? stack_[stack_.size() - 2].destination
                                                          : Destination::kBody;
                    return true;
                }
                ApplyWord(token);
                return true;
            case RtfToken::kSymbol:
                ApplySymbol(token.symbol);
                return true;
            case RtfToken::kHexByte:
            case RtfToken::kText:
                AddByte(token.byte);
                return true;
            case RtfToken::kEnd:
                break;
        }
        return false;
    }

    bool CloseGroup() {
        if (flattenedGroups_ > 0) {
            --flattenedGroups_;
            return true;
        }
        if (top().destination == Destination::kFontTable)
            FinishFont();
        if (stack_.size() <= 1)
            return true;  // a stray '}' before the document's group opened
        if (stack_.size() == 2)
            closingAlign_ = top().align;
        stack_.pop_back();
        return stack_.size() > 1;
    }

    void ApplySymbol(char symbol) {
        GroupState& state = top();
        if (symbol == '*') {
            state.destination = Destination::kSkip;
            afterStar_ = true;
            return;
        }
        if (state.destination == Destination::kFontTable) {
            if (IsEscapedText(symbol))
                AddByte(static_cast<unsigned char>(symbol));
            return;
        }
        if (state.destination != Destination::kBody)
            return;
        if (expectTrailByte_ && IsEscapedText(symbol)) {  // "\'95\\" is one Shift-JIS character
            AddByte(static_cast<unsigned char>(symbol));
            return;
        }
        switch (symbol) {
            case '\\':
            case '{':
            case '}':
                AddText(QChar(symbol));
                break;
            case '~':
                AddText(QChar(0x00A0));
                break;
            case '-':
                AddText(QChar(0x00AD));
                break;
            case '_':
                AddText(QChar(0x2011));
                break;
            case '\n':
            case '\r':
                Paragraph();
                break;
            default:
                break;
        }
    }

    void ApplyWord(const RtfToken& token) {
        const std::string_view word = token.word;
        const int32_t n = token.parameter;
        GroupState& state = top();
        if (word == "bin") {
            tokens_.SkipBytes(token.hasParameter ? n : 0);
            return;
        }
        if (word == "ledsignvalign" && state.destination == Destination::kSkip) {
            readingVerticalAlign_ = true;  // its value is the group's text
            verticalAlign_.clear();
            return;
        }
        if (state.destination == Destination::kSkip)
            return;
        if (word == "fonttbl") {
            state.destination = Destination::kFontTable;
            return;
        }
        if (word == "colortbl") {
            state.destination = Destination::kColorTable;
            return;
        }
        if (word == "pict" && state.destination == Destination::kBody) {
            ReadPicture();
            return;
        }
        if (IsSkippedDestination(word) || word == "pict") {
            state.destination = Destination::kSkip;
            return;
        }
        if (word == "u") {
            AddUnicode(n);
            return;
        }
        if (word == "uc") {
            state.unicodeSkip = std::max(0, n);
            return;
        }
        switch (state.destination) {
            case Destination::kFontTable:
                ApplyFontTableWord(word, token.hasParameter, n);
                return;
            case Destination::kColorTable:
                ApplyColorTableWord(word, n);
                return;
            case Destination::kBody:
                break;
            case Destination::kSkip:
                return;
        }
        ApplyBodyWord(state, word, token.hasParameter, n);
    }

    void ApplyBodyWord(GroupState& state, std::string_view word, bool hasParameter, int32_t n) {
        const bool on = !hasParameter || n != 0;
        if (word == "par" || word == "page" || word == "sect" || word == "row") {
            Paragraph();
        } else if (word == "line") {
            AddText(QChar(QChar::LineSeparator));
        } else if (word == "tab" || word == "cell") {
            AddText(QChar('\t'));
        } else if (word == "plain") {
            const int skip = state.unicodeSkip;
            const Destination destination = state.destination;
            state = baseState_;
            state.unicodeSkip = skip;
            state.destination = destination;
        } else if (word == "pard" || word == "ql" || word == "qj" || word == "qd") {
            state.align = Qt::AlignLeft;  // the sign never spreads dots to both edges
        } else if (word == "qc") {
            state.align = Qt::AlignHCenter;
        } else if (word == "qr") {
            state.align = Qt::AlignRight;
        } else if (word == "f") {
            if (hasParameter)
                state.font = n;
        } else if (word == "fs") {
            state.halfPoints = hasParameter ? std::clamp(n, 0, kMaxHalfPoints) : 0;
        } else if (word == "b") {
            state.bold = on;
        } else if (word == "i") {
            state.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "ulth" || word == "uldash" || word == "ulwave") {
            state.underline = on;
        } else if (word == "ulnone") {
            state.underline = false;
        } else if (word == "strike" || word == "striked") {
            state.strike = on;
        } else if (word == "cf") {
            state.color = hasParameter ? n : 0;
        } else if (word == "ansicpg") {
            documentCharset_ = CharsetForCodePage(n);
        } else if (word == "ansi") {
            documentCharset_ = "CP1252";
        } else if (word == "mac") {
            documentCharset_ = "MACINTOSH";
        } else if (word == "pc") {
            documentCharset_ = "CP437";
        } else if (word == "pca") {
            documentCharset_ = "CP850";
        } else if (word == "deff") {
            defaultFont_ = n;
            formatState_.reset();
        } else {
            AddSpecialCharacter(word);
        }
    }

    void AddSpecialCharacter(std::string_view word) {
        static const std::map<std::string_view, char16_t> kCharacters = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003},
            {"enspace", 0x2002},   {"qmspace", 0x2005},
        };
        const auto found = kCharacters.find(word);
        if (found != kCharacters.end())
            AddText(QChar(found->second));
    }

    void ApplyFontTableWord(std::string_view word, bool hasParameter, int32_t n) {
        if (word == "f" && hasParameter) {
            FinishFont();
            fontNumber_ = n;
            fontCharset_ = -1;
            fontCodePage_ = 0;
            definingFont_ = true;
        } else if (word == "fcharset") {
            fontCharset_ = n;
        } else if (word == "cpg") {
            fontCodePage_ = n;
        }
    }

    void ApplyColorTableWord(std::string_view word, int32_t n) {
        const int value = std::clamp(n, 0, 255);
        if (word == "red")
            red_ = value;
        else if (word == "green")
            green_ = value;
        else if (word == "blue")
            blue_ = value;
        else
            return;
        colorGiven_ = true;
    }

    // The charset a font entry's bytes are in; empty = the document's.
    std::string FontDefinitionCharset() const {
        std::string charset = CharsetForFontCharset(fontCharset_);
        if (charset.empty() && fontCodePage_ > 0)
            charset = CharsetForCodePage(fontCodePage_);
        return charset;
    }

    void FinishFont() {
        if (!definingFont_)
            return;
        FlushFontNameBytes();
        definingFont_ = false;
        fontName_.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
        FontEntry entry{fontName_.left(kMaxFaceNameChars).trimmed(), FontDefinitionCharset()};
        fontName_.clear();
        fonts_.emplace(fontNumber_, std::move(entry));  // the first entry for a number wins
        formatState_.reset();
    }

    void FlushFontNameBytes() {
        if (fontNameBytes_.empty())
            return;
        const std::string charset = FontDefinitionCharset();
        if (fontName_.size() < 2 * kMaxFaceNameChars)
            fontName_ +=
                DecodeRtfBytes(fontNameBytes_, charset.empty() ? documentCharset_ : charset);
        fontNameBytes_.clear();
    }

    void AddByte(unsigned char byte) {
        switch (top().destination) {
            case Destination::kBody:
                if (byte < 0x80 && !expectTrailByte_) {
                    AddText(QChar(byte));
                    return;
                }
                if (!pendingBytes_.empty() && pendingCharset_ != CurrentCharset())
                    FlushBytes();
                if (pendingBytes_.empty())
                    pendingCharset_ = CurrentCharset();
                pendingBytes_.push_back(static_cast<char>(byte));
                expectTrailByte_ = !expectTrailByte_ && IsLeadByte(pendingCharset_, byte);
                return;
            case Destination::kFontTable:
                if (!definingFont_)
                    return;
                if (byte == ';') {
                    FinishFont();
                } else if (fontNameBytes_.size() < kMaxFaceNameBytes) {
                    fontNameBytes_.push_back(static_cast<char>(byte));
                }
                return;
            case Destination::kColorTable:
                if (byte == ';') {
                    colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
                    formatState_.reset();
                    red_ = green_ = blue_ = 0;
                    colorGiven_ = false;
                }
                return;
            case Destination::kSkip:
                if (readingVerticalAlign_ && byte != ' ' && verticalAlign_.size() < 16)
                    verticalAlign_.push_back(static_cast<char>(byte));
                return;
        }
    }

    // \uN: N is a signed 16-bit value (negative ones stand for N + 65536).
    void AddUnicode(int32_t n) {
        fallbackLeft_ = top().unicodeSkip;
        afterLeadByte_ = false;
        skipTrailByte_ = false;
        const char16_t unit = n >= -32768 && n <= 65535 ? static_cast<char16_t>(n & 0xFFFF)
                                                        : char16_t{QChar::ReplacementCharacter};
        if (top().destination == Destination::kBody) {
            AddText(QChar(unit));
        } else if (top().destination == Destination::kFontTable && definingFont_) {
            FlushFontNameBytes();
            if (fontName_.size() < 2 * kMaxFaceNameChars)
                fontName_ += QChar(unit);
        }
    }

    const FontEntry* FindFont(int number) const {
        auto found = fonts_.find(number);
        if (found == fonts_.end())
            found = fonts_.find(defaultFont_);
        return found == fonts_.end() ? nullptr : &found->second;
    }

    const std::string& CurrentCharset() const {
        const FontEntry* font = FindFont(top().font);
        return font && !font->charset.empty() ? font->charset : documentCharset_;
    }

    QTextCharFormat FormatOf(const GroupState& state) const {
        QTextCharFormat format = base_;
        if (const FontEntry* font = FindFont(state.font); font && !font->face.isEmpty()) {
            format.clearProperty(QTextFormat::FontFamily);
            format.setFontFamilies(QStringList{font->face});
        }
        if (state.halfPoints > 0)
            format.setFontPointSize(state.halfPoints / 2.0);
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state.italic);
        format.setFontUnderline(state.underline);
        format.setFontStrikeOut(state.strike);
        if (state.color >= 0 && static_cast<size_t>(state.color) < colors_.size() &&
            colors_[state.color].isValid()) {
            format.setForeground(colors_[state.color]);
        }
        return format;
    }

    void FlushBytes() {
        if (pendingBytes_.empty())
            return;
        const std::string bytes = std::move(pendingBytes_);
        pendingBytes_.clear();
        expectTrailByte_ = false;
        AddText(DecodeRtfBytes(bytes, pendingCharset_));
    }

    void AddText(const QString& text) {
        if (top().destination != Destination::kBody)
            return;
        FlushBytes();
        if (!formatState_ || !SameLook(*formatState_, top())) {
            QTextCharFormat format = FormatOf(top());
            if (format != pendingFormat_) {
                FlushText();
                pendingFormat_ = std::move(format);
            }
            formatState_ = top();
        }
        pendingText_ += text;
        afterParagraph_ = false;
        if (pendingText_.size() > room_)
            FlushText();
    }

    void FlushText() {
        QString text = CleanText(pendingText_);
        pendingText_.clear();
        if (!text.isEmpty() && markBeyondRoom_)
            cut_ = true;
        if (text.size() > room_) {
            text.truncate(room_);
            cut_ = true;
        }
        room_ -= text.size();
        if (text.isEmpty())
            return;
        if (cursor_.block().length() <= 1)
            cursor_.setBlockCharFormat(pendingFormat_);
        cursor_.insertText(text, pendingFormat_);
    }

    // The picture group after "\pict": read whole from the bytes, the tokens resuming on its
    // closing brace. A picture that cannot be shown is left out, and said so.
    void ReadPicture() {
        size_t position = tokens_.position();
        const RtfPicture picture = ReadPictureGroup(rtf_, position, kMaxDocumentPictureBytes);
        tokens_.SkipBytes(static_cast<int64_t>(position - tokens_.position()));
        top().destination = Destination::kSkip;
        const QTextCharFormat format = FormatOf(top());
        if (picture.usable()) {
            FlushText();
            if (cut_ || room_ < 1 || markBeyondRoom_) {
                cut_ = true;
                return;
            }
            if (cursor_.block().length() <= 1)
                cursor_.setBlockCharFormat(format);
        }
        const DocumentPicture read = InsertDocumentPicture(cursor_, picture, format, budget_);
        if (read.inserted) {
            --room_;
            afterParagraph_ = false;
        }
        if (read.leftOut && leftOut_)
            leftOut_->push_back(*read.leftOut);
    }

    void Paragraph() {
        FlushText();
        if (cut_ || room_ < 1) {
            // The mark that ends the last paragraph takes no room: only what follows it
            // makes the text longer than the room.
            cut_ = cut_ || markBeyondRoom_;
            markBeyondRoom_ = true;
            return;
        }
        --room_;
        const QTextCharFormat format = FormatOf(top());
        if (cursor_.block().length() <= 1)
            cursor_.setBlockCharFormat(format);
        AlignParagraph(top().align);
        cursor_.insertBlock(QTextBlockFormat(), format);
        afterParagraph_ = true;
    }

    // The alignment in force when a paragraph ends is the paragraph's; only a paragraph that
    // is not left-aligned gets a block format of its own.
    void AlignParagraph(Qt::Alignment align) {
        if (align == Qt::AlignLeft)
            return;
        QTextBlockFormat format = cursor_.blockFormat();
        format.setAlignment(align);
        cursor_.setBlockFormat(format);
    }

    // The control writes a paragraph mark after the last paragraph too; that mark ends the
    // document rather than opening an empty paragraph.
    void DropFinalParagraphMark() {
        if (!afterParagraph_ || cursor_.document()->blockCount() < 2)
            return;
        cursor_.movePosition(QTextCursor::End);
        cursor_.deletePreviousChar();
    }

    std::string_view rtf_;
    RtfTokenizer tokens_;
    bool afterStar_ = false;  // the last token was \*
    QTextCursor cursor_;
    const QTextCharFormat base_;
    GroupState baseState_;
    std::vector<GroupState> stack_;
    size_t flattenedGroups_ = 0;

    std::string documentCharset_ = "CP1252";
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    std::vector<QColor> colors_;

    // The font table entry being read.
    bool definingFont_ = false;
    int fontNumber_ = 0;
    int fontCharset_ = -1;
    int fontCodePage_ = 0;
    QString fontName_;
    std::string fontNameBytes_;

    // The colour table entry being read.
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool colorGiven_ = false;

    // \uN fallback still to pass over.
    int64_t fallbackLeft_ = 0;
    bool afterLeadByte_ = false;
    bool skipTrailByte_ = false;

    // Text read and not yet in the document: bytes waiting for their multi-byte partners,
    // then characters waiting for a format change.
    std::string pendingBytes_;
    std::string pendingCharset_;
    // The last pending byte leads a double-byte character, whose trail byte may be < 0x80.
    bool expectTrailByte_ = false;
    QString pendingText_;
    QTextCharFormat pendingFormat_;
    std::optional<GroupState> formatState_;  // the state pendingFormat_ was made from
    bool afterParagraph_ = false;
    bool verticalCentre_ = false;  // "{\*\ledsignvalign center}" was read
    bool readingVerticalAlign_ = false;
    std::optional<Qt::Alignment> closingAlign_;  // in force when the document's group closed
    std::string verticalAlign_;

    // Characters the document may still take (a paragraph break counts one); once the text
    // is cut, reading stops, so the cost stays bounded by the room as well as the input.
    qsizetype room_;
    bool cut_ = false;
    bool markBeyondRoom_ = false;  // a paragraph mark came when the room was full
    PictureBudget budget_;
    std::vector<LeftOutPicture>* leftOut_;
};

// Text that is not RTF is taken as plain text: UTF-8 when it is valid UTF-8, else GBK.
QString DecodePlainText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = FromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    if (text.endsWith(QChar('\n')))
        text.chop(1);
    return text;
}

}  // namespace

bool ImportRtf(const QByteArray& rtf, QTextDocument& document, const QTextCharFormat& base,
               qsizetype maxChars, std::vector<LeftOutPicture>* leftOut) {
    document.clear();
    SetCentresLinesVertically(document, false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool whole = true;
    if (rtf.startsWith("{\\rtf")) {
        whole = RtfImporter(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())),
                            document, base, maxChars, leftOut)
                    .Run();
    } else {
        const QStringList lines = DecodePlainText(rtf).split(QChar('\n'));
        cursor.setBlockCharFormat(base);
        qsizetype room = maxChars;
        for (qsizetype i = 0; i < lines.size() && whole; ++i) {
            if (i > 0) {
                if (room < 1) {
                    whole = false;
                    break;
                }
                --room;
                cursor.insertBlock(QTextBlockFormat(), base);
            }
            QString line = CleanText(lines[i]);
            if (line.size() > room) {
                line.truncate(room);
                whole = false;
            }
            room -= line.size();
            cursor.insertText(line, base);
        }
    }
    cursor.endEditBlock();
    return whole;
}

}  // namespace ledsign
