#include "rtf/rtf_import.h"

#include <QColor>
#include <QFont>
#include <QScopedValueRollback>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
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

enum class Destination {
    kBody,
    kFontTable,
    kColorTable,
    kSkip,
    kShape,       // a shape's instructions (\shpinst): only its picture property is read
    kShapeName,   // a shape property's name (\sn)
    kShapeValue,  // the value (\sv) of the property "pib": the shape's picture
    kObject,      // an embedded object: only its \result is read
};

constexpr int kNotGiven = -1;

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
    std::vector<int> tabStops;            // \txN of the paragraph, twips, as given
    bool inTable = false;                 // \intbl: the paragraph is a table cell's
    int script = 0;                       // \super 1, \sub 2, \nosupersub 0
    bool hidden = false;                  // \v: not shown, not taken
    bool caps = false;                    // \caps, \scaps: shown in capitals
    // Associated properties (\af, \afs, \ab, \ai) speak of the characters \dbch chose
    // (CJK); under \loch, \hich or \rtlch they repeat or concern what the sign never shows.
    bool associatedDoubleByte = false;
    // Which was given last, the property or its associated one, counted in words read: the
    // later one wins for CJK text.
    uint32_t fontGiven = 0;
    uint32_t sizeGiven = 0;
    uint32_t boldGiven = 0;
    uint32_t italicGiven = 0;
    uint32_t asianGiven[4] = {};  // font, size, bold, italic
    int asianFont = kNotGiven;
    int asianHalfPoints = kNotGiven;
    int asianBold = kNotGiven;
    int asianItalic = kNotGiven;
};

// More stops than any paragraph needs; further \tx words are passed over.
constexpr size_t kMaxTabStops = 64;
// Qt places tab positions in pixels at 96 dpi, as the sign places dots.
constexpr double kTwipsPerPixel = 15.0;

// Whether two states give text the same character format.
bool SameLook(const GroupState& a, const GroupState& b) {
    return a.font == b.font && a.halfPoints == b.halfPoints && a.color == b.color &&
           a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strike == b.strike && a.script == b.script && a.asianFont == b.asianFont &&
           a.asianHalfPoints == b.asianHalfPoints && a.asianBold == b.asianBold &&
           a.asianItalic == b.asianItalic && a.fontGiven == b.fontGiven &&
           a.sizeGiven == b.sizeGiven && a.boldGiven == b.boldGiven &&
           a.italicGiven == b.italicGiven &&
           std::equal(std::begin(a.asianGiven), std::end(a.asianGiven), std::begin(b.asianGiven));
}

// The characters a word processor files under \dbch: CJK and Hangul, with their punctuation,
// full-width forms and the supplementary planes' ideographs.
bool IsDoubleByteClass(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0xA4CF) ||
           (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

struct FontEntry {
    QString face;
    std::string charset;  // empty = the document's code page
};

// Groups whose content is never text of the document.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "annotation",
        "bkmkstart",
        "bkmkend",
        "datastore",
        "do",
        "fldinst",
        "filetbl",
        "footer",
        "footerf",
        "footerl",
        "footerr",
        "footnote",
        "generator",
        "header",
        "headerf",
        "headerl",
        "headerr",
        "info",
        "latentstyles",
        "listoverridetable",
        "listtable",
        "pn",
        "private",
        "revtbl",
        "rsidtbl",
        "rxe",
        "stylesheet",
        "tc",
        "themedata",
        "txe",
        "xe",
        "xmlnstbl",
        "colorschememapping",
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

// The word naming a picture's data kind, looked for in its group from `from` to `to`.
SkippedPicture::Reason SkippedReason(PictureLeftOutReason reason) {
    switch (reason) {
        case PictureLeftOutReason::kUnsupportedKind:
            return SkippedPicture::kFormat;
        case PictureLeftOutReason::kTooLarge:
            return SkippedPicture::kTooLarge;
        case PictureLeftOutReason::kOverTotal:
            return SkippedPicture::kOverTotal;
        case PictureLeftOutReason::kUndecodable:
            break;
    }
    return SkippedPicture::kUnreadable;
}

std::string PictureDataWord(std::string_view rtf, size_t from, size_t to) {
    static constexpr std::string_view kKinds[] = {
        "pngblip",   "jpegblip", "dibitmap", "wbitmap",
        "wmetafile", "emfblip",  "macpict",  "pmmetafile",
    };
    to = std::min(to, rtf.size());
    for (size_t i = from; i + 1 < to; ++i) {
        if (rtf[i] != '\\')
            continue;
        size_t end = i + 1;
        while (end < to && std::isalpha(static_cast<unsigned char>(rtf[end])))
            ++end;
        const std::string_view word = rtf.substr(i + 1, end - i - 1);
        if (std::find(std::begin(kKinds), std::end(kKinds), word) != std::end(kKinds)) {
            while (end < to && std::isdigit(static_cast<unsigned char>(rtf[end])))
                ++end;  // \wmetafile8 says which mapping mode: part of the name operators see
            return std::string(rtf.substr(i + 1, end - i - 1));
        }
    }
    return {};
}

class RtfImporter {
  public:
    RtfImporter(std::string_view rtf, QTextDocument& document, const QTextCharFormat& base,
                qsizetype maxChars, ImportReport* report)
        : rtf_(rtf),
          tokens_(rtf),
          cursor_(&document),
          base_(base),
          report_(report),
          room_(maxChars) {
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
        pendingCellTabs_ = 0;
        if (!cut_)
            FlushPending();  // a table the document never closed with \row
        FlushText();
        if (!cut_)
            DropFinalParagraphMark();
        if (!afterParagraph_) {
            // a last paragraph, no mark
            AlignParagraph(closingAlign_.value_or(top().align));
            SetTabStops(closingTabStops_.value_or(top().tabStops));
        }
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
                    top().destination = ParentDestination();
                    return true;
                }
                if (afterStar && token.word == "shpinst" &&
                    ParentDestination() == Destination::kBody) {
                    // A shape (LibreOffice's pictures, Word's floating ones): its picture
                    // property is read, everything else about it passed over.
                    top().destination = Destination::kShape;
                    shapeProperty_.clear();
                    shapePictureTaken_ = false;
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

    Destination ParentDestination() const {
        return stack_.size() > 1 ? stack_[stack_.size() - 2].destination : Destination::kBody;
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
        if (stack_.size() == 2) {
            closingAlign_ = top().align;
            closingTabStops_ = top().tabStops;
        }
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
        if (ApplyEmbeddedWord(state, word))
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
        if (state.destination == Destination::kBody && word == "object") {
            state.destination = Destination::kObject;
            return;
        }
        if (state.destination == Destination::kBody &&
            ((word == "nonshppict" && pictureTaken_) ||
             (word == "shprslt" && shapePictureTaken_))) {
            // A stand-in for the picture just taken.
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
            default:
                return;
        }
        ApplyBodyWord(state, word, token.hasParameter, n);
    }

    // Words inside a shape or an object; true when the word was theirs (\\bin never reaches
    // here).
    bool ApplyEmbeddedWord(GroupState& state, std::string_view word) {
        switch (state.destination) {
            case Destination::kShape:
                if (word == "sn") {
                    state.destination = Destination::kShapeName;
                    shapeProperty_.clear();
                } else if (word == "sv") {
                    state.destination =
                        shapeProperty_ == "pib" ? Destination::kShapeValue : Destination::kSkip;
                }
                return true;
            case Destination::kShapeValue:
                if (word == "pict" && !shapePictureTaken_) {
                    ReadPicture();
                    shapePictureTaken_ = true;
                }
                return true;
            case Destination::kShapeName:
                return true;
            case Destination::kObject:
                if (word == "result")
                    state.destination = Destination::kBody;
                return true;
            default:
                return false;
        }
    }

    void ApplyBodyWord(GroupState& state, std::string_view word, bool hasParameter, int32_t n) {
        const bool on = !hasParameter || n != 0;
        if (word == "par" && state.inTable) {
            // A cell's last paragraph mark (pandoc writes one in every cell) is no break of
            // the row: the \cell after it decides.
            FlushPending();
            ++pendingCellParagraphs_;
        } else if (word == "cell") {
            // The row is one line on the sign, its cells apart by tabs; a tab after the last
            // cell would only push the line's width.
            pendingCellParagraphs_ = 0;
            ++pendingCellTabs_;
        } else if (word == "row") {
            pendingCellParagraphs_ = 0;
            pendingCellTabs_ = 0;
            Paragraph();
            cellStops_.clear();
        } else if (word == "trowd") {
            cellStops_.clear();
        } else if (word == "cellx") {
            if (hasParameter && n > 0 && cellStops_.size() < kMaxTabStops)
                cellStops_.push_back(n);
        } else if (word == "intbl") {
            state.inTable = true;
        } else if (word == "par" || word == "page" || word == "sect") {
            FlushPending();
            Paragraph();
        } else if (word == "line") {
            AddText(QChar(QChar::LineSeparator));
        } else if (word == "tab") {
            AddText(QChar('\t'));
        } else if (word == "plain") {
            const int skip = state.unicodeSkip;
            const Destination destination = state.destination;
            state = baseState_;
            state.unicodeSkip = skip;
            state.destination = destination;
        } else if (word == "pard") {
            state.align = Qt::AlignLeft;
            state.tabStops.clear();
            state.inTable = false;
        } else if (word == "tx") {
            if (hasParameter && n > 0 && state.tabStops.size() < kMaxTabStops)
                state.tabStops.push_back(n);
        } else if (word == "ql" || word == "qj" || word == "qd") {
            state.align = Qt::AlignLeft;  // the sign never spreads dots to both edges
        } else if (word == "qc") {
            state.align = Qt::AlignHCenter;
        } else if (word == "qr") {
            state.align = Qt::AlignRight;
        } else if (word == "dbch") {
            state.associatedDoubleByte = true;
        } else if (word == "loch" || word == "hich" || word == "rtlch" || word == "ltrch") {
            state.associatedDoubleByte = false;
        } else if (word == "af" || word == "afs" || word == "ab" || word == "ai") {
            if (state.associatedDoubleByte)
                ApplyAssociated(state, word, hasParameter, n);
        } else if (word == "super") {
            state.script = 1;
        } else if (word == "sub") {
            state.script = 2;
        } else if (word == "nosupersub") {
            state.script = 0;
        } else if (word == "v") {
            state.hidden = on;
        } else if (word == "caps" || word == "scaps") {
            state.caps = on;
        } else if (word == "f") {
            if (hasParameter) {
                state.font = n;
                state.fontGiven = ++wordsGiven_;
            }
        } else if (word == "fs") {
            state.halfPoints = hasParameter ? std::clamp(n, 0, kMaxHalfPoints) : 0;
            state.sizeGiven = ++wordsGiven_;
        } else if (word == "b") {
            state.bold = on;
            state.boldGiven = ++wordsGiven_;
        } else if (word == "i") {
            state.italic = on;
            state.italicGiven = ++wordsGiven_;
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

    void ApplyAssociated(GroupState& state, std::string_view word, bool hasParameter, int32_t n) {
        const bool on = !hasParameter || n != 0;
        if (word == "af") {
            state.asianFont = hasParameter ? n : kNotGiven;
            state.asianGiven[0] = ++wordsGiven_;
        } else if (word == "afs") {
            state.asianHalfPoints = hasParameter ? std::clamp(n, 0, kMaxHalfPoints) : kNotGiven;
            state.asianGiven[1] = ++wordsGiven_;
        } else if (word == "ab") {
            state.asianBold = on;
            state.asianGiven[2] = ++wordsGiven_;
        } else {
            state.asianItalic = on;
            state.asianGiven[3] = ++wordsGiven_;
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
            case Destination::kShapeName:
                if (byte != ' ' && shapeProperty_.size() < 16)
                    shapeProperty_.push_back(static_cast<char>(byte));
                return;
            case Destination::kShape:
            case Destination::kShapeValue:
            case Destination::kObject:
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

    // The format of CJK text (doubleByte) or of any other.
    QTextCharFormat FormatOf(GroupState state, bool doubleByte = false) const {
        if (doubleByte) {
            if (state.asianFont != kNotGiven && state.asianGiven[0] > state.fontGiven)
                state.font = state.asianFont;
            if (state.asianHalfPoints > 0 && state.asianGiven[1] > state.sizeGiven)
                state.halfPoints = state.asianHalfPoints;
            if (state.asianBold != kNotGiven && state.asianGiven[2] > state.boldGiven)
                state.bold = state.asianBold != 0;
            if (state.asianItalic != kNotGiven && state.asianGiven[3] > state.italicGiven)
                state.italic = state.asianItalic != 0;
        }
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
        if (state.script != 0)
            format.setVerticalAlignment(state.script == 1 ? QTextCharFormat::AlignSuperScript
                                                          : QTextCharFormat::AlignSubScript);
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
        if (top().hidden) {
            if (report_)
                report_->hiddenCharacters += text.size();
            return;
        }
        FlushPending();
        // CJK characters and the others may wear different formats (associated properties).
        qsizetype start = 0;
        while (start < text.size()) {
            const bool doubleByte = IsDoubleByteClass(text[start]);
            qsizetype end = start + 1;
            while (end < text.size() && IsDoubleByteClass(text[end]) == doubleByte)
                ++end;
            const QString piece = text.mid(start, end - start);
            AddTextIn(top().caps ? piece.toUpper() : piece, doubleByte);
            start = end;
        }
    }

    // What a table's \par and \cell left waiting, now that more of the row follows.
    void FlushPending() {
        if (flushingPending_)
            return;
        const QScopedValueRollback<bool> flushing(flushingPending_, true);
        for (; pendingCellParagraphs_ > 0; --pendingCellParagraphs_)
            Paragraph();
        for (; pendingCellTabs_ > 0; --pendingCellTabs_)
            AddText(QChar('\t'));
    }

    void AddTextIn(const QString& text, bool doubleByte) {
        if (!formatState_ || !SameLook(*formatState_, top()) || formatDoubleByte_ != doubleByte) {
            QTextCharFormat format = FormatOf(top(), doubleByte);
            if (format != pendingFormat_) {
                FlushText();
                pendingFormat_ = std::move(format);
            }
            formatState_ = top();
            formatDoubleByte_ = doubleByte;
        }
        pendingText_ += text;
        afterParagraph_ = false;
        pictureTaken_ = false;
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
        const size_t start = tokens_.position();
        size_t position = start;
        const RtfPicture picture = ReadPictureGroup(rtf_, position, kMaxDocumentPictureBytes);
        tokens_.SkipBytes(static_cast<int64_t>(position - tokens_.position()));
        top().destination = Destination::kSkip;
        const int number = ++pictures_;
        const auto skipped = [&](SkippedPicture::Reason reason) {
            if (report_)
                report_->pictures.push_back(
                    {number, PictureDataWord(rtf_, start, position), reason});
        };
        if (!picture.usable()) {
            skipped(picture.tooLarge ? SkippedPicture::kTooLarge : SkippedPicture::kFormat);
            return;
        }
        FlushPending();
        FlushText();
        if (cut_ || room_ < 1 || markBeyondRoom_) {
            cut_ = true;
            return;
        }
        const QTextCharFormat format = FormatOf(top());
        if (cursor_.block().length() <= 1)
            cursor_.setBlockCharFormat(format);
        const DocumentPicture read = InsertDocumentPicture(cursor_, picture, format, budget_);
        if (read.inserted) {
            --room_;
            afterParagraph_ = false;
            pictureTaken_ = true;
        } else if (read.leftOut) {
            skipped(SkippedReason(read.leftOut->reason));
        } else {
            skipped(SkippedPicture::kUnreadable);
        }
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
        SetTabStops(top().inTable && top().tabStops.empty() ? CellStops() : top().tabStops);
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

    // A row's cells start at the right edges of the cells before them.
    std::vector<int> CellStops() const {
        std::vector<int> stops = cellStops_;
        if (!stops.empty())
            stops.pop_back();  // the last cell's edge starts nothing
        return stops;
    }

    // Only a paragraph with stops of its own gets them.
    void SetTabStops(const std::vector<int>& twips) {
        if (twips.empty())
            return;
        QList<QTextOption::Tab> tabs;
        for (const int stop : twips)
            tabs.append(QTextOption::Tab(stop / kTwipsPerPixel, QTextOption::LeftTab));
        QTextBlockFormat format = cursor_.blockFormat();
        format.setTabPositions(tabs);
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
    bool formatDoubleByte_ = false;          // ... for CJK characters
    uint32_t wordsGiven_ = 0;                // format words read (see GroupState)

    // Tables: the cells' right edges of the row being read (twips), and a cell's paragraph
    // marks and tabs waiting to see whether the row goes on.
    std::vector<int> cellStops_;
    int pendingCellParagraphs_ = 0;
    int pendingCellTabs_ = 0;
    bool flushingPending_ = false;
    bool afterParagraph_ = false;
    bool verticalCentre_ = false;  // "{\*\ledsignvalign center}" was read

    // Pictures: how many were met, whether the last thing placed was one (its {\nonshppict}
    // stand-in is then passed over), the shape property being named, and whether the shape
    // being read gave its picture (its \shprslt stand-in is then passed over).
    ImportReport* report_;
    int pictures_ = 0;
    bool pictureTaken_ = false;
    std::string shapeProperty_;
    bool shapePictureTaken_ = false;
    bool readingVerticalAlign_ = false;
    std::optional<Qt::Alignment> closingAlign_;  // in force when the document's group closed
    std::optional<std::vector<int>> closingTabStops_;
    std::string verticalAlign_;

    // Characters the document may still take (a paragraph break counts one); once the text
    // is cut, reading stops, so the cost stays bounded by the room as well as the input.
    qsizetype room_;
    bool cut_ = false;
    bool markBeyondRoom_ = false;  // a paragraph mark came when the room was full
    PictureBudget budget_;         // what the document's pictures may still decode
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
               qsizetype maxChars, ImportReport* report) {
    document.clear();
    SetCentresLinesVertically(document, false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    bool whole = true;
    if (rtf.startsWith("{\\rtf")) {
        whole = RtfImporter(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())),
                            document, base, maxChars, report)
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
