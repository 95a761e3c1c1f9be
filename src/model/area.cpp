/*
 * Base area: preview reset, saving and loading do nothing, and SetRect copies a rectangle's four
 * edges.
 */
#include "area.h"

namespace ledsign {

void CUnit::ResetPlay() {}
void CUnit::SaveXml(pugi::xml_node&) const {}
bool CUnit::LoadXml(const pugi::xml_node&) {
    return true;
}

void CUnit::SetRect(const AreaRect& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

}  // namespace ledsign
