#pragma once
// CUnit: the polymorphic base of every area of a program: its data and file form. Drawing,
// the preview and card pages are render's (render/area_render.h).
//
// Rectangles are in area coordinates: screen dot (x, y) lies at (x + 3, y + 3); right and
// bottom are exclusive. The whole screen of W × H dots is (3, 3, W + 3, H + 3).

#include <QString>
#include <cstdint>
#include <vector>

namespace pugi {
class xml_node;
}

namespace ledsign {

// Margin between the preview window's edge and screen dot (0, 0).
inline constexpr int kAreaMargin = 3;

// Area types as stored in `type`; 2 is reserved and never created.
enum AreaType : int32_t {
    kAreaSingleLine = 0,
    kAreaMultiLine = 1,
    kAreaClock = 3,
};

struct AreaRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const AreaRect&, const AreaRect&) = default;
};

// The area rectangle covering a whole screen of width × height dots.
inline AreaRect WholeScreen(int width, int height) {
    return {kAreaMargin, kAreaMargin, width + kAreaMargin, height + kAreaMargin};
}

using ByteVector = std::vector<uint8_t>;

class CUnit {
  public:
    CUnit() = default;
    virtual ~CUnit() = default;
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    // Puts the preview animation back to its start. Base: nothing.
    virtual void ResetPlay();
    // Adds the area's "Unit" element under program. Base: nothing.
    virtual void SaveXml(pugi::xml_node& program) const;
    // Reads the area's fields from its "Unit" element. Base: nothing, true.
    virtual bool LoadXml(const pugi::xml_node& unit);

    AreaRect Rect() const { return {left, top, right, bottom}; }
    void SetRect(const AreaRect& r);
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsClock() const { return type == kAreaClock; }

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 400;
    int32_t bottom = 300;
    int32_t type = kAreaSingleLine;
    QString NodeName = QStringLiteral("节点");
    int32_t EnterMode = 17;             // enter effect code
    int32_t EnterSpeed = 10;            // 1 slowest … 10 fastest
    AreaRect playRect{0, 0, 400, 300};  // preview animation rectangle
    int32_t exitMode = 0;               // kept for the text panel only
    int32_t exitSpeed = 0;
    int32_t StillTime = 0;  // seconds a page stays, 0–10
    bool followEnter = false;
};

}  // namespace ledsign
