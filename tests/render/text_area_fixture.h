/*
 * Builds a CText at kAreaMargin from raw RTF, draws one page of it onto a black image the area's
 * size through Surface and RenderTextPage, and reduces that image to sorted sets of lit columns
 * and rows. Tests compare those sets with ones built from Span and Union, so a layout is checked
 * dot for dot without keeping reference images.
 */
#pragma once
// Text areas and their pages for tests: an area at the screen's origin, a page drawn the
// page-by-page way, and where its lit dots are.

#include <QImage>
#include <memory>
#include <set>
#include <string>

#include "model/text_area.h"
#include "render/page_bits.h"
#include "render/surface.h"
#include "render/text_area_draw.h"

namespace ledsign::test {

inline std::unique_ptr<CText> MakeTextArea(int type, int width, int height,
                                           const std::string& rtf) {
    // Every edge is offset by the same margin, so the area stays width by height dots whatever
    // kAreaMargin is.
    auto area = std::make_unique<CText>(type, kAreaMargin, kAreaMargin, kAreaMargin + width,
                                        kAreaMargin + height);
    area->SetRichTextBytes(rtf);
    return area;
}

struct RenderedPage {
    QImage image;
    int result = 0;  // what RenderTextPage returned
};

inline RenderedPage RenderPageImage(CText& area, int n) {
    RenderedPage page{QImage(area.Width(), area.Height(), QImage::Format_RGB32), 0};
    Surface surface(page.image);
    // Black first, so that only dots the page draws count as lit; Flush comes before the image is
    // read.
    surface.FillBlack();
    page.result = RenderTextPage(area, surface, n);
    surface.Flush();
    return page;
}

inline bool IsLit(const QImage& image, int x, int y) {
    return !IsDarkPixel(image.pixel(x, y));
}

inline std::set<int> LitColumns(const QImage& image) {
    std::set<int> columns;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsLit(image, x, y))
                columns.insert(x);
        }
    }
    return columns;
}

inline std::set<int> LitRows(const QImage& image) {
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsLit(image, x, y))
                rows.insert(y);
        }
    }
    return rows;
}

// The columns first … last, as a set.
inline std::set<int> Span(int first, int last) {
    std::set<int> s;
    for (int i = first; i <= last; ++i)
        s.insert(i);
    return s;
}

inline std::set<int> Union(std::initializer_list<std::set<int>> sets) {
    std::set<int> u;
    for (const auto& s : sets)
        u.insert(s.begin(), s.end());
    return u;
}

}  // namespace ledsign::test
