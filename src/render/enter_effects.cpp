#include "render/enter_effects.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "render/enter_mode.h"
#include "render/text_play_state.h"

namespace ledsign {

int StillTicks(int stillTime) {
    // Stored values outside 0–10 come only from edited files; keep them from overflowing.
    const long long ticks = static_cast<long long>(stillTime) * 1000 / CText::tickMs;
    return static_cast<int>(std::clamp<long long>(ticks, 0, std::numeric_limits<int>::max()));
}

namespace {

constexpr QImage::Format kBitmapFormat = QImage::Format_RGB32;

enum class Axis { kX, kY };

// The travel families share one shape: an edge moves each tick until it passes its limit, then
// the page stands still for the hold and the next page is fetched.
enum class Family {
    kMove,     // the new page comes in over a dark area
    kScroll,   // the new page pushes the previous one out (continuous move)
    kCurtain,  // the page is revealed in place behind a moving edge
    kBlinds,   // the page is revealed in place in 16-dot bands
};

struct Travel {
    Axis axis;
    Family family;
    bool towardLow;  // towards the left or the top
};

std::optional<Travel> TravelOf(int mode) {
    switch (mode) {
        case kEnterMoveLeft:
            return Travel{Axis::kX, Family::kMove, true};
        case kEnterMoveRight:
            return Travel{Axis::kX, Family::kMove, false};
        case kEnterMoveUp:
            return Travel{Axis::kY, Family::kMove, true};
        case kEnterMoveDown:
            return Travel{Axis::kY, Family::kMove, false};
        case kEnterScrollLeft:
            return Travel{Axis::kX, Family::kScroll, true};
        case kEnterScrollRight:
            return Travel{Axis::kX, Family::kScroll, false};
        case kEnterScrollUp:
            return Travel{Axis::kY, Family::kScroll, true};
        case kEnterScrollDown:
            return Travel{Axis::kY, Family::kScroll, false};
        case kEnterCurtainLeft:
            return Travel{Axis::kX, Family::kCurtain, true};
        case kEnterCurtainRight:
            return Travel{Axis::kX, Family::kCurtain, false};
        case kEnterCurtainUp:
            return Travel{Axis::kY, Family::kCurtain, true};
        case kEnterCurtainDown:
            return Travel{Axis::kY, Family::kCurtain, false};
        case kEnterBlindsLeft:
            return Travel{Axis::kX, Family::kBlinds, true};
        case kEnterBlindsRight:
            return Travel{Axis::kX, Family::kBlinds, false};
        case kEnterBlindsUp:
            return Travel{Axis::kY, Family::kBlinds, true};
        case kEnterBlindsDown:
            return Travel{Axis::kY, Family::kBlinds, false};
        default:
            return std::nullopt;
    }
}

class EffectTick {
  public:
    EffectTick(CText& text, Surface& window, PageSource& pages)
        : text_(text),
          window_(window),
          pages_(pages),
          area_(text.Rect()),
          still_(StillTicks(text.StillTime)) {}

    int Run();

  private:
    // Which working bitmaps a fetch clears and where the page goes.
    enum class Fetch {
        kIntoA,         // clear A, page into A
        kIntoBClearA,   // clear A and B, page into B
        kIntoBShiftA,   // B becomes A, page into a cleared B
        kIntoAClearAB,  // clear A and B, page into A
    };

    void PrepareBitmaps();
    bool FetchPage(Fetch fetch, bool acceptPageAfterLast);
    int EndCycle();

    int Immediate();
    int TravelStep(const Travel& travel);
    int CurtainFromMiddle();
    int CurtainFromSides();
    int Blink();
    int FlyIn();

    void DrawTravel(const Travel& travel, int offset);
    // Copies source's span [from, to) along axis to offset dest of the area, clipped to it.
    void CopySpan(Axis axis, const QImage& source, int from, int to, int dest);
    void CopyInPlace(Axis axis, const QImage& source, int from, int to) {
        CopySpan(axis, source, from, to, from);
    }
    void CopyWhole(const QImage& source) {
        window_.CopyFrom(source, source.rect(), QPoint(area_.left, area_.top));
    }

    int Size(Axis axis) const { return axis == Axis::kX ? area_.Width() : area_.Height(); }
    int Low(Axis axis) const { return axis == Axis::kX ? area_.left : area_.top; }
    int High(Axis axis) const { return axis == Axis::kX ? area_.right : area_.bottom; }
    int32_t& LowEdge(Axis axis) {
        return axis == Axis::kX ? text_.playRect.left : text_.playRect.top;
    }
    int32_t& HighEdge(Axis axis) {
        return axis == Axis::kX ? text_.playRect.right : text_.playRect.bottom;
    }

    CText& text_;
    Surface& window_;
    PageSource& pages_;
    TextPlayState* state_ = nullptr;
    const AreaRect area_;
    const int still_;  // N: ticks a page stands still
};

int EffectTick::Run() {
    if (text_.play)
        text_.play->flash.reset();
    const int mode = text_.EnterMode;
    if (!IsKnownEnterMode(mode))
        return 0;
    if (mode == kEnterFlyIn && area_.Width() < kFlyInSlot)
        return 0;
    // Without dots there is nothing to show, and laying text out into them would never end.
    if (area_.Width() <= 0 || area_.Height() <= 0)
        return 1;

    PrepareBitmaps();

    if (const auto travel = TravelOf(mode))
        return TravelStep(*travel);
    switch (mode) {
        case kEnterImmediate:
            return Immediate();
        case kEnterCurtainFromMiddle:
            return CurtainFromMiddle();
        case kEnterCurtainFromSides:
            return CurtainFromSides();
        case kEnterBlink:
            return Blink();
        case kEnterFlyIn:
            return FlyIn();
        default:
            return 0;
    }
}

void EffectTick::PrepareBitmaps() {
    const QSize size(area_.Width(), area_.Height());
    if (!text_.play)
        text_.bitmapsStale = true;
    else if (text_.play->a.size() != size || text_.play->b.size() != size)
        text_.bitmapsStale = true;  // the area changed size since the bitmaps were made
    if (text_.bitmapsStale) {
        window_.FillBlack(QRect(area_.left, area_.top, size.width(), size.height()));
        auto state = std::make_shared<TextPlayState>();
        state->a = QImage(size, kBitmapFormat);
        state->a.fill(Qt::black);
        state->b = state->a.copy();
        text_.play = std::move(state);
        text_.bitmapsStale = false;
    }
    state_ = text_.play.get();
}

bool EffectTick::FetchPage(Fetch fetch, bool acceptPageAfterLast) {
    QImage* target = &state_->a;
    switch (fetch) {
        case Fetch::kIntoA:
            state_->a.fill(Qt::black);
            break;
        case Fetch::kIntoBClearA:
        case Fetch::kIntoAClearAB:
            state_->a.fill(Qt::black);
            state_->b.fill(Qt::black);
            if (fetch == Fetch::kIntoBClearA)
                target = &state_->b;
            break;
        case Fetch::kIntoBShiftA:
            state_->a = state_->b;  // shares until B is cleared below
            state_->b = QImage(state_->a.size(), kBitmapFormat);
            state_->b.fill(Qt::black);
            target = &state_->b;
            break;
    }
    // The page number is the one asked for, whatever the layout does to pageIndex meanwhile.
    const int n = text_.pageIndex;
    int r;
    {
        Surface surface(*target);
        r = pages_.Page(surface, n);
    }
    // Moves also take the blank page after the last one, so the last page leaves the area.
    if (r == n || (acceptPageAfterLast && r == n - 1)) {
        text_.pageIndex = n + 1;
        return true;
    }
    return false;
}

int EffectTick::EndCycle() {
    text_.playRect = area_;
    text_.holdTicks = 0;
    text_.pageIndex = 0;
    return 1;
}

int EffectTick::Immediate() {
    const int h = text_.holdTicks;
    text_.holdTicks = h - 1;
    if (h >= 1) {
        CopyWhole(state_->a);
        return 0;
    }
    if (FetchPage(Fetch::kIntoA, false)) {
        text_.holdTicks = std::max(still_, 1);
        return 0;
    }
    // The immediate effect keeps its (negative) counter into the next cycle.
    text_.playRect = area_;
    text_.pageIndex = 0;
    return 1;
}

int EffectTick::TravelStep(const Travel& travel) {
    const Axis axis = travel.axis;
    const bool blinds = travel.family == Family::kBlinds;
    // Blinds grow their high edge from the low side whichever way they open.
    const bool edgeIsLow = travel.towardLow && !blinds;
    int32_t& edge = edgeIsLow ? LowEdge(axis) : HighEdge(axis);
    const int start = edgeIsLow ? High(axis) : Low(axis);
    const int step = blinds ? kBlindsStep : (edgeIsLow ? -kTravelStep : kTravelStep);
    const int limit = blinds ? Low(axis) + kBlindsBand : (edgeIsLow ? Low(axis) : High(axis));

    edge += step;
    const bool passed = step < 0 ? edge < limit : edge > limit;
    if (passed) {
        if (text_.holdTicks >= 1) {
            text_.holdTicks -= 1;
            edge = limit;
        } else {
            Fetch fetch = Fetch::kIntoA;
            if (travel.family == Family::kMove)
                fetch = Fetch::kIntoBClearA;
            else if (travel.family == Family::kScroll)
                fetch = Fetch::kIntoBShiftA;
            const bool moves = travel.family == Family::kMove || travel.family == Family::kScroll;
            if (!FetchPage(fetch, moves))
                return EndCycle();
            edge = start;
            if (travel.family != Family::kScroll) {
                text_.holdTicks = still_;
                return 0;
            }
            // The new page pushes on at once: a tick without drawing would leave the area
            // dark between two pages of one scroll.
            edge += step;
        }
    }
    DrawTravel(travel, edge - Low(axis));
    return 0;
}

void EffectTick::DrawTravel(const Travel& travel, int offset) {
    const Axis axis = travel.axis;
    const int size = Size(axis);
    const QImage& a = state_->a;
    const QImage& b = state_->b;
    // Dots of the new page already inside the area (moves and continuous moves).
    const int entered = travel.towardLow ? size - offset : offset;
    switch (travel.family) {
        case Family::kMove:
            if (travel.towardLow)
                CopySpan(axis, b, 0, entered, offset);
            else
                CopySpan(axis, b, size - entered, size, 0);
            break;
        case Family::kScroll:
            // The outgoing page (A) leaves on the far side of the incoming one (B).
            if (travel.towardLow) {
                CopySpan(axis, a, entered, size, 0);
                CopySpan(axis, b, 0, entered, offset);
            } else {
                CopySpan(axis, a, 0, size - entered, offset);
                CopySpan(axis, b, size - entered, size, 0);
            }
            break;
        case Family::kCurtain:
            if (travel.towardLow)
                CopyInPlace(axis, a, offset, size);
            else
                CopyInPlace(axis, a, 0, offset);
            break;
        case Family::kBlinds: {
            const int opened = offset;  // dots open in each band
            const int bands = size / kBlindsBand;
            for (int i = 0; i < bands; ++i) {
                const int bandStart = i * kBlindsBand;
                if (travel.towardLow)
                    CopyInPlace(axis, a, bandStart + kBlindsBand - opened, bandStart + kBlindsBand);
                else
                    CopyInPlace(axis, a, bandStart, bandStart + opened);
            }
            break;
        }
    }
}

int EffectTick::CurtainFromMiddle() {
    int32_t& left = text_.playRect.left;
    int32_t& right = text_.playRect.right;
    left -= kTravelStep;
    right += kTravelStep;
    if (left < area_.left) {
        if (text_.holdTicks >= 1) {
            text_.holdTicks -= 1;
            left = area_.left;
            right = area_.right;
        } else {
            if (!FetchPage(Fetch::kIntoA, false))
                return EndCycle();
            left = right = area_.left + area_.Width() / 2;
            text_.holdTicks = still_;
            return 0;
        }
    }
    CopyInPlace(Axis::kX, state_->a, left - area_.left, right - area_.left);
    return 0;
}

int EffectTick::CurtainFromSides() {
    int32_t& left = text_.playRect.left;
    int32_t& right = text_.playRect.right;
    const int middle = area_.right - area_.Width() / 2;
    right += kTravelStep;
    left -= kTravelStep;
    if (right > middle) {
        if (text_.holdTicks >= 1) {
            text_.holdTicks -= 1;
            left = right = middle;
        } else {
            if (!FetchPage(Fetch::kIntoA, false))
                return EndCycle();
            right = area_.left;
            left = area_.right;
            text_.holdTicks = still_;
            return 0;
        }
    }
    CopyInPlace(Axis::kX, state_->a, 0, right - area_.left);
    CopyInPlace(Axis::kX, state_->a, left - area_.left, area_.Width());
    return 0;
}

int EffectTick::Blink() {
    if (text_.holdTicks > 0) {
        text_.holdTicks -= 1;
        CopyWhole(state_->a);
        // The page shows for the first part of the tick only; the area then goes dark (B).
        state_->flash = BlinkFlash{QPoint(area_.left, area_.top), state_->a, kBlinkFlashMs};
        CopyWhole(state_->b);
        return 0;
    }
    text_.holdTicks = std::max(still_, 1);
    if (!FetchPage(Fetch::kIntoAClearAB, false))
        return EndCycle();
    return 0;
}

int EffectTick::FlyIn() {
    const int cols = area_.Width() / kFlyInSlot;
    int32_t& flying = text_.playRect.left;  // left edge of the character in flight
    flying -= kTravelStep;
    const int slot = (text_.pageIndex - 1) % cols;  // -1 before the first character
    const int target = area_.left + kFlyInSlot * slot;
    if (flying < target) {
        if (text_.holdTicks > 0 && slot == cols - 1) {
            // A full row stands still.
            text_.holdTicks -= 1;
            flying = target;
        } else {
            text_.holdTicks = still_;
            state_->a.fill(Qt::black);
            state_->b.fill(Qt::black);
            const int n = text_.pageIndex;
            int r;
            {
                Surface a(state_->a);
                Surface b(state_->b);
                r = pages_.FlyInFrame(a, b, n);
            }
            state_->flyingInB = r == n;
            if (r == n) {
                text_.pageIndex = n + 1;
                flying = area_.right;
                return 0;
            }
            if (r == n + 1) {
                // The last character has arrived: jump to the last slot of the row after the
                // current one, so the next ticks hold the complete last row. The fetch after
                // that hold must not look like a character: with one slot per row the jump
                // lands on n + 1, which is exactly what the frame returns past the text.
                int afterText = ((n - 1) / cols + 2) * cols;
                if (afterText == n + 1)
                    afterText += cols;
                text_.pageIndex = afterText;
                return 0;
            }
            state_->a.fill(Qt::black);
            state_->b.fill(Qt::black);
            return EndCycle();
        }
    }
    CopyWhole(state_->a);
    // An empty B would cover the last slot of a full last row while it is held.
    if (state_->flyingInB)
        CopySpan(Axis::kX, state_->b, 0, area_.right - flying, flying - area_.left);
    return 0;
}

void EffectTick::CopySpan(Axis axis, const QImage& source, int from, int to, int dest) {
    const int size = Size(axis);
    int length = to - from;
    if (from < 0) {
        dest -= from;
        length += from;
        from = 0;
    }
    if (dest < 0) {
        from -= dest;
        length += dest;
        dest = 0;
    }
    length = std::min({length, size - from, size - dest});
    if (length <= 0)
        return;
    if (axis == Axis::kX) {
        window_.CopyFrom(source, QRect(from, 0, length, area_.Height()),
                         QPoint(area_.left + dest, area_.top));
    } else {
        window_.CopyFrom(source, QRect(0, from, area_.Width(), length),
                         QPoint(area_.left, area_.top + dest));
    }
}

}  // namespace

int PlayEnterEffect(CText& text, Surface& window, PageSource& pages) {
    return EffectTick(text, window, pages).Run();
}

}  // namespace ledsign
