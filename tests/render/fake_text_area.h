#pragma once
// A text area stand-in whose card data is known: `pages` pages of a fixed size, page p
// filled with the byte (p + 1), each with the entry of its effect fields. The compiler gets
// them through CardData in place of the real areas' pages.

#include "model/area.h"
#include "render/screen_entry.h"

namespace ledsign::test {

class FakeTextArea : public CUnit {
  public:
    FakeTextArea(int pages, size_t pageBytes) : pages_(pages), pageBytes_(pageBytes) {}

    int BuildCardData(ByteVector& dots, ByteVector& entries) const {
        for (int p = 0; p < pages_; ++p) {
            dots.insert(dots.end(), pageBytes_, static_cast<uint8_t>(p + 1));
            AppendScreenEntry(entries, EnterMode, EnterSpeed, StillTime);
        }
        return pages_;
    }

    // For CompileAreas: every area it is given that is not a clock must be a FakeTextArea.
    static int CardData(CUnit& area, ByteVector& dots, ByteVector& entries) {
        return static_cast<FakeTextArea&>(area).BuildCardData(dots, entries);
    }

  private:
    int pages_;
    size_t pageBytes_;
};

}  // namespace ledsign::test
