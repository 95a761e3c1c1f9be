#pragma once
// Surface: the drawing canvas every area, effect and page draws through (over QPainter).
// Placeholder until the rendering layer lands.

namespace ledsign {

class Surface {
  public:
    virtual ~Surface() = default;
};

}  // namespace ledsign
