/*
 * Owns one program's areas and keeps their layout consistent: at most one text area and one clock,
 * with the text area placed in the rectangle the clock leaves free. CreateArea, RemoveArea and
 * SetClockStyle are the only members that change the list, and each re-places the text area when
 * the clock appears, goes or changes style. currentArea points into the owned list, so it is
 * cleared before a removed area is destroyed.
 */
#include "program_node.h"

#include <algorithm>

#include "clock_area.h"
#include "clock_style.h"
#include "text_area.h"

namespace ledsign {

ProgramNode::ProgramNode(int screenWidth_, int screenHeight_)
    : screenWidth(screenWidth_), screenHeight(screenHeight_) {}

ProgramNode::~ProgramNode() = default;

CUnit* ProgramNode::AreaAt(int index) const {
    if (index < 0 || index >= areaCount())
        return nullptr;
    return areas_[static_cast<size_t>(index)].get();
}

CText* ProgramNode::TextArea() const {
    for (const auto& area : areas_) {
        // The cast holds because CreateArea only ever adds a CText when the area is not a clock.
        if (!area->IsClock())
            return static_cast<CText*>(area.get());
    }
    return nullptr;
}

CTimeItem* ProgramNode::Clock() const {
    for (const auto& area : areas_) {
        if (area->IsClock())
            return static_cast<CTimeItem*>(area.get());
    }
    return nullptr;
}

AreaRect ProgramNode::TextRect() const {
    AreaRect rect = WholeScreen(screenWidth, screenHeight);
    if (const CTimeItem* clock = Clock()) {
        // A clock holding no valid style (only possible from a file) leaves the whole screen.
        const QPoint origin = clock->FreeAreaOrigin();
        rect.left = origin.x();
        rect.top = origin.y();
    }
    return rect;
}

CUnit* ProgramNode::CreateArea(int type) {
    std::unique_ptr<CUnit> area;
    if (type == kAreaSingleLine || type == kAreaMultiLine) {
        if (TextArea() != nullptr)
            return nullptr;
        // The text area starts in the space the clock leaves, or takes the whole screen when there
        // is no clock yet.
        const AreaRect r = TextRect();
        area = std::make_unique<CText>(type, r.left, r.top, r.right, r.bottom);
    } else if (type == kAreaClock) {
        if (areaCount() >= 2 || Clock() != nullptr)
            return nullptr;
        const AreaRect r = WholeScreen(screenWidth, screenHeight);
        auto clock = std::make_unique<CTimeItem>(r.left, r.top, r.right, r.bottom);
        // A style count of zero means no clock style fits this screen, so nothing is added.
        if (clock->FitStyles(cardType) == 0)
            return nullptr;
        area = std::move(clock);
    } else {
        return nullptr;
    }
    areas_.push_back(std::move(area));
    // A text area made before the clock still covers the whole screen and must shrink to the free
    // space.
    if (type == kAreaClock) {
        if (CText* text = TextArea())
            text->SetRect(TextRect());
    }
    currentArea = areas_.back().get();
    return currentArea;
}

void ProgramNode::RemoveArea(CUnit* area) {
    auto it = std::find_if(areas_.begin(), areas_.end(),
                           [area](const auto& a) { return a.get() == area; });
    if (it == areas_.end())
        return;
    // currentArea is cleared before the area is destroyed so it never dangles, then it falls back
    // to the first remaining area.
    currentArea = nullptr;
    std::unique_ptr<CUnit> removed = std::move(*it);
    areas_.erase(it);
    if (removed->IsClock()) {
        for (const auto& a : areas_) {
            if (!a->IsClock())
                a->SetRect(WholeScreen(screenWidth, screenHeight));
        }
    }
    if (!areas_.empty())
        currentArea = areas_.front().get();
}

void ProgramNode::SetClockStyle(int style) {
    CTimeItem* clock = Clock();
    if (clock == nullptr)
        return;
    clock->timeFlag = style;
    // timeFlag is set first because TextRect reads the clock's free area, which depends on the
    // style.
    const AreaRect rect = TextRect();
    for (const auto& a : areas_) {
        if (!a->IsClock())
            a->SetRect(rect);
    }
}

}  // namespace ledsign
