/*
 * Clock area: it is built over a given rectangle, fits its styles to its size and card model, and
 * stores only its name, type and chosen style in XML.
 */
#include "clock_area.h"

#include <pugixml.hpp>

#include "clock_style.h"
#include "decimal.h"
#include "xml_util.h"

namespace ledsign {

CTimeItem::CTimeItem(int left_, int top_, int right_, int bottom_) {
    SetRect({left_, top_, right_, bottom_});
    type = kAreaClock;
    NodeName = QStringLiteral("时间");
}

// styleMask is never loaded from XML, so calling this after the rectangle is set is what fills it.
int CTimeItem::FitStyles(int cardType) {
    styleMask = FitStyleMask(Width(), Height(), cardType);
    timeFlag = EffectiveClockStyle(styleMask);
    return timeFlag;
}

QPoint CTimeItem::FreeAreaOrigin() const {
    return ledsign::FreeAreaOrigin(timeFlag, left, top);
}

void CTimeItem::SaveXml(pugi::xml_node& program) const {
    pugi::xml_node unit = program.append_child("Unit");
    SetAttribute(unit, "NodeName", NodeName);
    SetAttribute(unit, "type", type);
    SetAttribute(unit, "timeFlag", timeFlag);
}

// A missing NodeName or timeFlag fails the load. NodeName is assigned before timeFlag is checked,
// so a failure on timeFlag leaves the new name in place.
bool CTimeItem::LoadXml(const pugi::xml_node& unit) {
    const auto name = RequiredAttribute(unit, "NodeName");
    if (!name) {
        return false;
    }
    NodeName = FromUtf8(*name);
    const auto flag = RequiredAttribute(unit, "timeFlag");
    if (!flag) {
        return false;
    }
    // A timeFlag without leading digits parses to 0, meaning no style.
    timeFlag = ParseLeadingInt(*flag);
    return true;
}

}  // namespace ledsign
