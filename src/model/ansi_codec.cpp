#include "ansi_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace ledsign {

namespace {

// CP936 is GBK plus the euro sign at 0x80, which is what Windows means by code page 936.
constexpr const char* kAnsiCharset = "CP936";
const char* ansiCharset = kAnsiCharset;

// One conversion descriptor per call keeps the codec thread-safe: the transfer worker
// converts while the UI thread may too.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; invalid input is handed to onInvalid, which writes a replacement and
    // returns how many input bytes to skip.
    template <typename OnInvalid>
    std::string Run(std::string_view input, OnInvalid onInvalid) {
        std::string out;
        out.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end): replace and move on.
            size_t skip = onInvalid(std::string_view(in, inLeft), out);
            skip = std::max<size_t>(1, std::min(skip, inLeft));
            in += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t cd_;
};

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

}  // namespace

bool AnsiCodecAvailable() {
    return Converter(ansiCharset, "UTF-8").ok() && Converter("UTF-8", ansiCharset).ok();
}

std::string ToAnsi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Converter conv(ansiCharset, "UTF-8");
    if (!conv.ok()) {
        // Only ASCII is the same in both; anything else cannot be converted.
        std::string out;
        for (const QChar c : text) {
            if (!c.isLowSurrogate())
                out.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        }
        return out;
    }
    return conv.Run(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                    [](std::string_view rest, std::string& out) {
                        out.push_back('?');
                        return Utf8SequenceLength(static_cast<unsigned char>(rest.front()));
                    });
}

QString FromAnsi(std::string_view bytes) {
    QString text;
    if (FromCharset(bytes, ansiCharset, text))
        return text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter));
    }
    return text;
}

bool FromCharset(std::string_view bytes, const char* charset, QString& out) {
    out.clear();
    const CharsetText decoded = DecodeCharset(bytes, charset);
    if (decoded.status == CharsetStatus::kUnknownCharset)
        return false;
    out = QString::fromUtf8(decoded.utf8.data(), static_cast<qsizetype>(decoded.utf8.size()));
    return true;
}

CharsetText DecodeCharset(std::string_view bytes, const char* charset) {
    CharsetText result;
    Converter conv("UTF-8", charset);
    if (!conv.ok()) {
        result.status = CharsetStatus::kUnknownCharset;
        return result;
    }
    result.utf8 = conv.Run(bytes, [&](std::string_view rest, std::string& out) {
        if (result.status == CharsetStatus::kOk) {
            result.status = CharsetStatus::kInvalidBytes;
            result.invalidOffset = bytes.size() - rest.size();
        }
        out.append("\xEF\xBF\xBD");
        return size_t{1};
    });
    return result;
}

void SetAnsiCharsetForTesting(const char* charset) {
    ansiCharset = charset != nullptr ? charset : kAnsiCharset;
}

}  // namespace ledsign
