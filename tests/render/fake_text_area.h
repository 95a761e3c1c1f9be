#pragma once
// A text area stand-in whose card data is known: `pages` pages of a fixed size, page p
// filled with the byte (p + 1), each with the entry of its effect fields.

#include "model/area.h"
#include "render/screen_entry.h"

namespace ledsign::test {

class FakeTextArea : public CUnit {
  public:
    FakeTextArea(int pages, size_t pageBytes) : pages_(pages), pageBytes_(pageBytes) {}

    int BuildCardData(ByteVector& dots, ByteVector& entries) override {
        for (int p = 0; p < pages_; ++p) {
            dots.insert(dots.end(), pageBytes_, static_cast<uint8_t>(p + 1));
            AppendScreenEntry(entries, EnterMode, EnterSpeed, StillTime);
        }
        return pages_;
    }

  private:
    int pages_;
    size_t pageBytes_;
};

}  // namespace ledsign::test
