// Lays out arbitrary rich text in small single- and multi-line areas: card data must end, hold
// whole pages with one entry each, and match the page count that fetching pages one at a time
// reaches. The first two bytes choose the area's type and size.
// fontconfig and FreeType keep their caches to the end: run with fuzz/lsan.supp (the fuzz
// test preset passes it), which forgives those two libraries and no other leak.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/text_area.h"
#include "render/headless.h"
#include "render/screen_entry.h"
#include "render/surface.h"
#include "render/text_area_draw.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ledsign::PrepareHeadlessGui();
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int type = data[0] & 1;
    const int width = 8 + (data[1] & 0x0F) * 8;  // 8–128 dots
    const int height = 8 + (data[1] >> 4) * 4;   // 8–68 dots
    ledsign::CText area(type, 3, 3, 3 + width, 3 + height);
    area.SetRichTextBytes(std::string(reinterpret_cast<const char*>(data + 2), size - 2));

    ledsign::ByteVector dots, entries;
    const int pages = ledsign::BuildTextCardData(area, dots, entries);
    if (pages < 0 || dots.size() != size_t(pages) * (width * height / 8) ||
        entries.size() != size_t(pages) * ledsign::kScreenEntrySize) {
        std::abort();
    }
    QImage image(width, height, QImage::Format_RGB32);
    ledsign::Surface surface(image);
    surface.FillBlack();
    const int last = ledsign::RenderTextPage(area, surface, pages);
    if (pages > 0 && last != pages - 1 && last != -1)  // -1: a later run too tall
        std::abort();
    return 0;
}
