#pragma once
// RichTextReader: turns RTF, as the rich edit control writes it, into runs of uniformly
// formatted text (TextRun).
//
// A small single-pass scanner, not a general RTF parser: it reads the font table, passes over
// the colour table and walks the body, applying a handful of control words to the current
// format. There is no group stack: a format change stays in force until another word changes
// it, whatever braces lie between. Text stays in code page 936 (GBK) bytes; a character
// given as a Unicode escape (\uN, its \ucN fallback passed over) is marked in the run's text
// as run_text.h describes, and DecodeRunText reads both.
//
// Any byte string is safe input: the scanner never reads past the end, always moves forward
// and holds at most one run's text besides the source. One reader is used by one thread at a
// time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/picture_group.h"
#include "render/run_format.h"

namespace ledsign {

struct TextRun {
    std::string text;  // never empty; GBK bytes with marked \uN characters (run_text.h); line
                       // feeds only at the start (see NextRun)
    RunFormat format;
    // A picture run ({\pict} group): text is the marked kPictureCharacter alone, drawn as the
    // picture. Null for text.
    std::shared_ptr<const RtfPicture> picture;
};

struct FontTableEntry {
    std::string family;  // family word such as "fnil" or "fswiss", at most 63 letters
    std::string face;    // face name in GBK, at most 63 bytes
};

class RichTextReader {
  public:
    // What NextRun returns.
    static constexpr int kRun = 0;         // a run was returned
    static constexpr int kScanEnded = -2;  // text exhausted, or a malformed \'xx escape

    RichTextReader() = default;
    explicit RichTextReader(std::string text) { SetSourceText(std::move(text)); }

    // Replaces the text and forgets everything read from the old one (font table included).
    void SetSourceText(std::string text);
    const std::string& GetSourceText() const { return text_; }

    // True when the text starts with "{\rtf" and is at least 10 bytes long. Every scan starts
    // with this test; without it the area counts as having no rich text.
    bool IsRichText() const;

    // Starts a scan: reads the font table, then passes over the colour table. Font numbers
    // already known keep their first face until SetSourceText.
    void PrepareScan();
    // The next run in document order: kRun with the outputs filled, or kScanEnded. A paragraph
    // mark's (or a \line break's) line feed travels at the start of the following run; the
    // line feeds of trailing paragraph marks are never returned. \tab is a '\t' in the text,
    // \txN a stop in the format (\pard clears them). Text after the last control word is returned
    // as a final run. A picture that can be decoded is a run of its own; line feeds before it are
    // returned first as a run without other text. Pictures of kinds no reader knows, and the
    // {\nonshppict} stand-ins of word processors, are passed over.
    int NextRun(TextRun& run);
    // The same without the picture (a picture run's text still marks its place).
    int NextRun(RunFormat& format, std::string& text);
    // Ends a scan: back to the start with a cleared format (text and font table stay).
    void RewindScan();

    const std::map<int32_t, FontTableEntry>& fontTable() const { return fontTable_; }

  private:
    enum WordResult { kEnd = -2, kSymbol = -1, kWord = 0, kWordWithParameter = 1 };
    enum Pending { kReset = 0, kNothingCollected = 1, kTextCollected = 2 };

    WordResult ReadControlWord();
    void ReadFontTable();
    void ReadColourTable();
    bool ReadFontEntry();
    void ApplyWord(bool hasParameter);
    void SkipRestOfGroup();
    // On the '*' of "{\*\shppict": a word processor's picture, read as the picture it holds.
    bool AtShapePicture() const;
    // After the word "pict": the picture run when the group holds a usable picture.
    bool ReadPicture(TextRun& run);
    void ResetScan();
    RunFormat RunFormatOut() const;
    bool AtEnd() const { return position_ >= text_.size(); }
    uint8_t Byte() const { return static_cast<uint8_t>(text_[position_]); }
    void AddText(const char* bytes);
    void AddByte(uint8_t byte);
    void AddUnicode(int64_t value);
    // \ucN scoping: a brace group restores the count its \ucN words changed.
    void OpenGroup();
    void CloseGroup();
    void SetUnicodeSkip(int32_t count);
    // The \uN fallback: text units after a \uN that readers knowing Unicode pass over.
    bool InFallback() const { return fallbackLeft_ > 0 || skipTrailByte_; }
    void DropFallbackUnit(uint8_t byte);

    std::string text_;
    size_t position_ = 0;
    Pending pending_ = kReset;
    size_t markPosition_ = 0;
    std::string word_;
    int32_t parameter_ = 0;
    bool negative_ = false;  // the parameter had a '-' (only \uN uses the sign)
    std::string collected_;
    RunFormat format_;
    std::map<int32_t, FontTableEntry> fontTable_;

    struct UnicodeSkipChange {
        int64_t depth;         // the group depth at which \ucN changed the count
        int32_t previous = 1;  // the count that group's end restores
    };
    int64_t groupDepth_ = 0;
    int32_t unicodeSkip_ = 1;  // \ucN: fallback units after each \uN (default 1)
    std::vector<UnicodeSkipChange> unicodeSkipChanges_;
    int64_t fallbackLeft_ = 0;
    bool afterLeadByte_ = false;  // the last fallback byte led a double-byte character
    bool skipTrailByte_ = false;  // ... whose trail byte belongs to the fallback too
};

}  // namespace ledsign
