#include "rtf/rtf_export.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/ansi_codec.h"
#include "rtf/rtf_layout_options.h"
#include "rtf/rtf_picture.h"

namespace ledsign {

namespace {

constexpr int kMaxHalfPoints = 3276;  // RTF's largest size, 1638 points

// What the card's reader and the rich edit control see of a character format.
struct RtfFormat {
    QString face;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int script = 0;  // 0 = on the line, 1 = superscript, 2 = subscript
    QColor color;    // invalid = automatic
};

QString FaceOf(const QTextCharFormat& format, const QTextDocument& document) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    const QString family = format.property(QTextFormat::FontFamily).toString();
    return family.isEmpty() ? document.defaultFont().family() : family;
}

// The face name as it can be written and read back: no ';' (it ends a name) or control
// characters (readers skip line ends), what GBK holds and no surrounding spaces.
QString WritableFace(QString face) {
    face.removeIf([](QChar c) { return c == ';' || c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return FromAnsi(ToAnsi(face)).trimmed();
}

RtfFormat Describe(const QTextCharFormat& format, const QTextDocument& document) {
    RtfFormat rtf;
    rtf.face = WritableFace(FaceOf(format, document));
    if (rtf.face.isEmpty())
        rtf.face = WritableFace(document.defaultFont().family());
    double points = format.fontPointSize();
    if (points <= 0)
        points = document.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    rtf.halfPoints = std::clamp(qRound(points * 2), 1, kMaxHalfPoints);
    rtf.bold = format.fontWeight() > QFont::Medium;
    rtf.italic = format.fontItalic();
    rtf.underline = format.fontUnderline();
    rtf.strike = format.fontStrikeOut();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        rtf.script = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        rtf.script = 2;
    if (format.foreground().style() != Qt::NoBrush)
        rtf.color = format.foreground().color();
    return rtf;
}

// Faces that Windows files under the Chinese character set: any name outside ASCII, and
// the common CJK faces known by their Latin names.
bool IsCjkFace(const QString& face) {
    if (std::any_of(face.begin(), face.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return true;
    static const QStringList kLatinNamedCjkFaces = {
        "SimSun",
        "NSimSun",
        "SimHei",
        "KaiTi",
        "FangSong",
        "Microsoft YaHei",
        "DengXian",
        "MingLiU",
        "PMingLiU",
        "Microsoft JhengHei",
        "AR PL UMing CN",
        "AR PL UKai CN",
        "WenQuanYi Zen Hei",
        "WenQuanYi Micro Hei",
    };
    return kLatinNamedCjkFaces.contains(face, Qt::CaseInsensitive) ||
           face.contains(QStringLiteral("CJK"));
}

void AppendHexByte(std::string& out, unsigned char byte) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\'";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// GBK bytes as \'xx escapes, both bytes of a double-byte character even when the trail byte
// is ASCII; ASCII as it is with RTF's three special characters escaped.
void AppendAnsi(std::string& out, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            AppendHexByte(out, byte);
            if (byte >= 0x81 && byte <= 0xFE && i + 1 < bytes.size())
                AppendHexByte(out, static_cast<unsigned char>(bytes[++i]));
        } else {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += c;
        }
    }
}

// The paragraph word for a block's alignment; empty for left (and for justified text, which
// the sign lays out as left).
const char* AlignmentOf(const QTextBlock& block) {
    const Qt::Alignment horizontal = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return "\\qc";
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        return "\\qr";
    return "";
}

// The paragraph's own tab stops as \txN words (twips; Qt's positions are pixels at 96 dpi);
// empty for a paragraph without any.
std::string TabStopsOf(const QTextBlock& block) {
    constexpr double kTwipsPerPixel = 15.0;
    constexpr long kMaxTwips = 31680;  // 22 inches, the widest page RTF describes
    std::string words;
    for (const QTextOption::Tab& tab : block.blockFormat().tabPositions()) {
        const long twips = std::lround(tab.position * kTwipsPerPixel);
        if (twips > 0 && twips <= kMaxTwips)
            words += "\\tx" + std::to_string(twips);
    }
    return words;
}

class RtfWriter {
  public:
    explicit RtfWriter(const QTextDocument& document) : document_(document) {}

    QByteArray Write() {
        CollectTables();
        body_ = "\\viewkind4\\uc1\\pard";
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            WriteParagraph(AlignmentOf(block), TabStopsOf(block));
            bool wroteText = false;
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment piece = fragment.fragment();
                if (!piece.isValid() || piece.text().isEmpty())
                    continue;
                WriteFormat(Describe(piece.charFormat(), document_));
                if (const auto picture = PictureOfFormat(piece.charFormat()))
                    WritePictures(*picture, piece.text());
                else
                    WriteText(piece.text());
                wroteText = true;
            }
            if (!wroteText)
                WriteFormat(Describe(block.charFormat(), document_));
            body_ += "\\par\n";
            pendingSpace_ = false;
        }

        std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
        for (size_t i = 0; i < faces_.size(); ++i) {
            // Text is always GBK: a face that carries any beyond ASCII must say so, or
            // readers that honour the charset would decode it as code page 1252.
            const std::string nameBytes = ToAnsi(faces_[i]);
            const bool cjk = IsCjkFace(faces_[i]);
            rtf += "{\\f" + std::to_string(i) + (cjk ? "\\fnil" : "\\fswiss") +
                   (cjk || carriesGbk_[i] ? "\\fcharset134 " : "\\fcharset0 ");
            AppendAnsi(rtf, nameBytes);
            rtf += ";}";
        }
        rtf += "}\n";
        if (!colors_.empty()) {
            rtf += "{\\colortbl ;";
            for (const QColor& color : colors_) {
                rtf += "\\red" + std::to_string(color.red()) + "\\green" +
                       std::to_string(color.green()) + "\\blue" + std::to_string(color.blue()) +
                       ";";
            }
            rtf += "}\n";
        }
        if (CentresLinesVertically(document_))
            rtf += "{\\*\\ledsignvalign center}\n";
        rtf += body_;
        rtf += "}\n";
        return QByteArray::fromStdString(rtf);
    }

  private:
    // Fonts and colours in order of first use, as the control numbers them.
    void CollectTables() {
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            bool hasText = false;
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment piece = fragment.fragment();
                if (!piece.isValid() || piece.text().isEmpty())
                    continue;
                const RtfFormat format = Describe(piece.charFormat(), document_);
                Register(format);
                const QString text = piece.text();
                if (std::any_of(text.begin(), text.end(),
                                [](QChar c) { return c.unicode() >= 0x80; })) {
                    carriesGbk_[FontIndex(format.face)] = true;
                }
                hasText = true;
            }
            if (!hasText)
                Register(Describe(block.charFormat(), document_));
        }
    }

    void Register(const RtfFormat& format) {
        FontIndex(format.face);
        ColorIndex(format.color);
    }

    int FontIndex(const QString& face) {
        const auto found = std::find(faces_.begin(), faces_.end(), face);
        if (found != faces_.end())
            return static_cast<int>(found - faces_.begin());
        faces_.push_back(face);
        carriesGbk_.push_back(false);
        return static_cast<int>(faces_.size()) - 1;
    }

    // 0 = automatic; table entries count from 1 after the empty automatic entry.
    int ColorIndex(const QColor& color) {
        if (!color.isValid())
            return 0;
        const auto found = std::find_if(colors_.begin(), colors_.end(),
                                        [&](const QColor& c) { return c.rgb() == color.rgb(); });
        if (found != colors_.end())
            return static_cast<int>(found - colors_.begin()) + 1;
        colors_.push_back(color);
        return static_cast<int>(colors_.size());
    }

    void Word(const std::string& word) {
        body_ += word;
        pendingSpace_ = true;
    }

    // Before anything but another control word, the delimiter of the last control word.
    void BeginText() {
        if (pendingSpace_)
            body_ += ' ';
        pendingSpace_ = false;
    }

    void Flag(bool wanted, bool& current, const char* on, const char* off) {
        if (wanted != current)
            Word(wanted ? on : off);
        current = wanted;
    }

    // Only a paragraph that is not left-aligned says so; \pard brings back the default, so a
    // document without alignment is written as it always was.
    void WriteAlignment(const char* word) {
        if (std::string_view(word) == alignment_)
            return;
        Word(*word ? word : "\\pard");
        alignment_ = word;
    }

    // Tab stops add up until \pard, which clears the alignment too: a change of stops starts
    // the paragraph's properties afresh. Paragraphs without stops are written as before.
    void WriteParagraph(const char* alignment, const std::string& tabStops) {
        if (tabStops == tabStops_) {
            WriteAlignment(alignment);
            return;
        }
        if (!tabStops_.empty()) {
            Word("\\pard");
            alignment_.clear();
        }
        WriteAlignment(alignment);
        if (!tabStops.empty())
            Word(tabStops);
        tabStops_ = tabStops;
    }

    void WriteFormat(const RtfFormat& format) {
        const int color = ColorIndex(format.color);
        if (color != color_)
            Word("\\cf" + std::to_string(color));
        color_ = color;
        if (!languageWritten_)
            Word("\\lang2052");
        languageWritten_ = true;
        Flag(format.bold, bold_, "\\b", "\\b0");
        Flag(format.italic, italic_, "\\i", "\\i0");
        Flag(format.underline, underline_, "\\ul", "\\ulnone");
        Flag(format.strike, strike_, "\\strike", "\\strike0");
        if (format.script != script_)
            Word(format.script == 1 ? "\\super" : format.script == 2 ? "\\sub" : "\\nosupersub");
        script_ = format.script;
        const int font = FontIndex(format.face);
        if (font != font_)
            Word("\\f" + std::to_string(font));
        font_ = font;
        if (format.halfPoints != halfPoints_)
            Word("\\fs" + std::to_string(format.halfPoints));
        halfPoints_ = format.halfPoints;
    }

    void WriteText(const QString& text) {
        QString wide;  // characters waiting to be converted to GBK together
        auto flushWide = [&] {
            if (!wide.isEmpty())
                WriteWide(wide);
            wide.clear();
        };
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 && u != 0x00A0 && u != 0x00AD && u != 0x2011 && u != 0x2028 &&
                u != QChar::ObjectReplacementCharacter && !(u >= 0xFDD0 && u <= 0xFDEF)) {
                wide += c;
                continue;
            }
            flushWide();
            switch (u) {
                case '\t':
                    Word("\\tab");
                    break;
                case 0x2028:
                    Word("\\line");
                    break;
                case 0x00A0:
                    Symbol("\\~");
                    break;
                case 0x00AD:
                    Symbol("\\-");
                    break;
                case 0x2011:
                    Symbol("\\_");
                    break;
                case '\\':
                    Symbol("\\\\");
                    break;
                case '{':
                    Symbol("\\{");
                    break;
                case '}':
                    Symbol("\\}");
                    break;
                default:
                    if (u >= 0x20 && u < 0x7F) {
                        BeginText();
                        body_ += static_cast<char>(u);
                    }
                    break;  // control characters and Qt's object marks are no text
            }
        }
        flushWide();
    }

    // One group per picture character (equal pictures side by side share a fragment).
    void WritePictures(const RtfPicture& picture, const QString& text) {
        const std::string group = WritePictureGroup(picture);
        for (const QChar c : text) {
            if (c == QChar::ObjectReplacementCharacter)
                body_ += group;
        }
        pendingSpace_ = false;
    }

    void Symbol(const char* symbol) {
        BeginText();
        body_ += symbol;
    }

    // Non-ASCII text as GBK escapes; a character GBK cannot hold, or holds only as another
    // character, as \uN with '?' for readers without Unicode.
    void WriteWide(const QString& wide) {
        if (const std::string bytes = ToAnsi(wide); FromAnsi(bytes) == wide) {
            BeginText();
            AppendAnsi(body_, bytes);
            return;
        }
        for (qsizetype i = 0; i < wide.size(); ++i) {
            const bool pair =
                wide[i].isHighSurrogate() && i + 1 < wide.size() && wide[i + 1].isLowSurrogate();
            const QString character = wide.mid(i, pair ? 2 : 1);
            i += character.size() - 1;
            if (const std::string bytes = ToAnsi(character); FromAnsi(bytes) == character) {
                BeginText();
                AppendAnsi(body_, bytes);
                continue;
            }
            for (const QChar unit : character) {
                body_ += "\\u" + std::to_string(static_cast<int16_t>(unit.unicode())) + "?";
                pendingSpace_ = false;
            }
        }
    }

    const QTextDocument& document_;
    std::vector<QString> faces_;
    std::vector<bool> carriesGbk_;  // per face: text beyond ASCII written in it
    std::vector<QColor> colors_;
    std::string body_;
    bool pendingSpace_ = false;
    bool languageWritten_ = false;
    std::string alignment_;  // the paragraph word in force; empty = left
    std::string tabStops_;   // the \tx words in force
    int color_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool strike_ = false;
    int script_ = 0;
    int font_ = -1;
    int halfPoints_ = -1;
};

}  // namespace

QByteArray ExportRtf(const QTextDocument& document) {
    return RtfWriter(document).Write();
}

}  // namespace ledsign
