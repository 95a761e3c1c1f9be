#pragma once
// ProgramNode: one program (节目) holding at most one text area and one clock area.

#include <QString>
#include <memory>
#include <vector>

#include "area.h"
#include "screen_params.h"

namespace ledsign {

class CText;
class CTimeItem;

class ProgramNode {
  public:
    ProgramNode(int screenWidth, int screenHeight);
    ~ProgramNode();
    ProgramNode(const ProgramNode&) = delete;
    ProgramNode& operator=(const ProgramNode&) = delete;

    // The area factory: type 0 or 1 makes the text area, 3 the clock. Returns none (and
    // changes nothing) when the program already has that kind of area, when no clock style
    // fits the screen, or for any other type.
    CUnit* CreateArea(int type);
    // Deletes one area of this program; the text area takes the whole screen back when the
    // clock goes.
    void RemoveArea(CUnit* area);
    // Sets the clock's style and moves the text area to the space the clock leaves.
    void SetClockStyle(int style);

    int areaCount() const { return static_cast<int>(areas_.size()); }
    const std::vector<std::unique_ptr<CUnit>>& areas() const { return areas_; }
    CUnit* AreaAt(int index) const;
    // The program's text area and clock, or none.
    CText* TextArea() const;
    CTimeItem* Clock() const;

    int32_t screenWidth;
    int32_t screenHeight;
    QString NodeName;
    int32_t cardType = kCardKvS1;
    CUnit* currentArea = nullptr;

  private:
    // Where the text area goes: below or beside the clock, or the whole screen.
    AreaRect TextRect() const;

    std::vector<std::unique_ptr<CUnit>> areas_;
};

}  // namespace ledsign
