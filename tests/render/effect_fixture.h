#pragma once
// A text area playing its enter effect against hand-made pages, so every lit pixel of the
// preview window says which page and which dot of it is shown there.
//
// Page p's dot (x, y) has the colour (p + 1, x, y): never black, and unique for areas up to
// 256 dots in each direction. Fly-in characters are solid 32-dot blocks coloured (c + 1, 0, 0)
// for character c.

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <sstream>
#include <string>

#include "model/text_area.h"
#include "render/enter_effects.h"
#include "render/surface.h"

namespace ledsign::test {

// What a window dot shows: dot (x, y) of page `page`, or nothing (page -1).
struct Shown {
    int page = -1;
    int x = 0;
    int y = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
};

inline Shown Dark() {
    return {};
}

inline std::string Describe(const Shown& s) {
    if (s.page < 0)
        return "dark";
    std::ostringstream out;
    out << "page " << s.page << " (" << s.x << ", " << s.y << ")";
    return out.str();
}

class CodedPages : public PageSource {
  public:
    // pageCount -1 stands for an area without usable text.
    CodedPages(int width, int height, int pageCount, int characters = 0)
        : width_(width), height_(height), pageCount_(pageCount), characters_(characters) {}

    int Page(Surface& target, int n) override {
        ++pagesAsked;
        if (pageCount_ < 0)
            return -1;
        if (n >= pageCount_)
            return pageCount_ - 1;
        target.Flush();
        QImage& image = target.image();
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                image.setPixel(x, y, qRgb(n + 1, x, y));
        }
        return n;
    }

    // Follows the fly-in contract with one solid block per character.
    int FlyInFrame(Surface& a, Surface& b, int n) override {
        if (pageCount_ < 0)
            return -1;
        int slotX = 0;
        int placed = 0;
        for (int c = 0; c < characters_; ++c) {
            if (slotX + kFlyInSlot > width_) {
                slotX = 0;
                a.FillBlack();
            }
            if (placed >= n) {
                b.Fill(QRect(0, 0, kFlyInSlot, height_), QColor(c + 1, 0, 0));
                return n;
            }
            a.Fill(QRect(slotX, 0, kFlyInSlot, height_), QColor(c + 1, 0, 0));
            ++placed;
            slotX += kFlyInSlot;
        }
        return placed + 1;
    }

    int pagesAsked = 0;

  private:
    int width_;
    int height_;
    int pageCount_;
    int characters_;
};

// One text area at screen dot (0, 0) (window position (3, 3)) on a window with a margin
// around it, erased before every tick as the preview window is.
class EffectRig {
  public:
    static constexpr int kLeft = 3;
    static constexpr int kTop = 3;

    EffectRig(int mode, int width, int height, int pageCount, int stillTime = 0, int characters = 0)
        : area(kAreaSingleLine, kLeft, kTop, kLeft + width, kTop + height),
          pages(width, height, pageCount, characters),
          window(width + 2 * kLeft + 8, height + 2 * kTop + 8, QImage::Format_RGB32) {
        area.EnterMode = mode;
        area.StillTime = stillTime;
        area.ResetPlay();
    }

    int Tick() {
        window.fill(Qt::black);
        Surface surface(window);
        const int result = PlayEnterEffect(area, surface, pages);
        surface.Flush();
        return result;
    }

    // Ticks until one ends the cycle; returns that tick's number (1-based), or 0 if none did
    // within limit ticks.
    int TicksUntilCycleEnds(int limit) {
        for (int t = 1; t <= limit; ++t) {
            if (Tick() != 0)
                return t;
        }
        return 0;
    }

    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            Tick();
    }

    // What the window shows at area dot (x, y).
    Shown At(int x, int y) const { return Decode(window.pixel(kLeft + x, kTop + y)); }

    static Shown Decode(QRgb rgb) {
        if ((rgb & 0xFFFFFF) == 0)
            return Dark();
        return {qRed(rgb) - 1, qGreen(rgb), qBlue(rgb)};
    }

    // Checks every dot of the area against expected(x, y), and that nothing was drawn outside.
    ::testing::AssertionResult Shows(const std::function<Shown(int x, int y)>& expected) const {
        for (int y = 0; y < window.height(); ++y) {
            for (int x = 0; x < window.width(); ++x) {
                const int ax = x - kLeft;
                const int ay = y - kTop;
                const bool inside = ax >= 0 && ay >= 0 && ax < area.Width() && ay < area.Height();
                const Shown want = inside ? expected(ax, ay) : Dark();
                const Shown got = Decode(window.pixel(x, y));
                if (!(got == want)) {
                    return ::testing::AssertionFailure()
                           << "area dot (" << ax << ", " << ay << ") shows " << Describe(got)
                           << ", expected " << Describe(want);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The area shows page p in place, whole.
    ::testing::AssertionResult ShowsPage(int p) const {
        return Shows([p](int x, int y) { return Shown{p, x, y}; });
    }
    ::testing::AssertionResult ShowsNothing() const {
        return Shows([](int, int) { return Dark(); });
    }

    CText area;
    CodedPages pages;
    QImage window;
};

}  // namespace ledsign::test
