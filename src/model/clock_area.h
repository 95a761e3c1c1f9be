#pragma once
// CTimeItem: the clock area. Its rectangle is always the whole screen; its style decides which
// band or column it claims (clock_style.h).

#include <QDateTime>
#include <QPoint>

#include "area.h"

namespace ledsign {

class CTimeItem : public CUnit {
  public:
    CTimeItem(int left, int top, int right, int bottom);

    // Draws the clock for the current local time.
    void Draw(Surface& surface) override;
    // Draws and returns 1: a clock never holds a program on screen.
    int PlayStep(Surface& surface) override;
    void SaveXml(pugi::xml_node& program) const override;
    bool LoadXml(const pugi::xml_node& unit) override;

    // Draws the clock for the given local time (deterministic form of Draw).
    void DrawAt(Surface& surface, const QDateTime& localTime) const;

    // Sets styleMask from the rectangle and the card model and timeFlag to the first fitting
    // style; returns timeFlag (0 when nothing fits).
    int FitStyles(int cardType);
    // Top-left of the space the clock leaves; the whole area when timeFlag holds no style.
    QPoint FreeAreaOrigin() const;

    int32_t timeFlag = 0;   // ClockStyle
    int32_t styleMask = 0;  // styles that fit (not stored)
};

}  // namespace ledsign
