// Feeds arbitrary bytes to the rich text control's RTF reader: reading must end, make no more
// characters than the input has bytes, and what the writer makes of the document must read
// back to the same text and write out unchanged.
// fontconfig and FreeType keep their caches to the end: run with fuzz/lsan.supp (the fuzz
// test preset passes it), which forgives those two libraries and no other leak.
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "render/headless.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace {

QString Text(const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        text += block.text() + QChar('\n');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ledsign::PrepareHeadlessGui();
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextCharFormat base;
    base.setFontFamilies(QStringList{QStringLiteral("宋体")});
    base.setFontPointSize(12);

    QTextDocument document;
    ledsign::ImportRtf(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), document,
        base);
    if (static_cast<size_t>(document.characterCount()) > size + 1)
        std::abort();

    const QByteArray written = ledsign::ExportRtf(document);
    QTextDocument again;
    ledsign::ImportRtf(written, again, base);
    if (Text(again) != Text(document))
        std::abort();
    if (ledsign::ExportRtf(again) != written)
        std::abort();
    return 0;
}
