#pragma once
// CTimeItem: the clock area. Its rectangle is always the whole screen; its style decides which
// band or column it claims (clock_style.h). Drawing is render's (render/clock_area_draw.h).

#include <QPoint>

#include "area.h"

namespace ledsign {

class CTimeItem : public CUnit {
  public:
    CTimeItem(int left, int top, int right, int bottom);

    void SaveXml(pugi::xml_node& program) const override;
    bool LoadXml(const pugi::xml_node& unit) override;

    // Sets styleMask from the rectangle and the card model and timeFlag to the first fitting
    // style; returns timeFlag (0 when nothing fits).
    int FitStyles(int cardType);
    // Top-left of the space the clock leaves; the whole area when timeFlag holds no style.
    QPoint FreeAreaOrigin() const;

    int32_t timeFlag = 0;   // ClockStyle
    int32_t styleMask = 0;  // styles that fit (not stored)
};

}  // namespace ledsign
