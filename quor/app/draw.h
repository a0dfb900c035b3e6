// Small drawing helpers the screens share.
#pragma once

#include <string_view>

#include "quor/gfx/graphics.h"

namespace torvex::quor {

// Bundles the Graphics calls that the screens repeat. Each helper sets font, colour or fill style
// on the shared Graphics and leaves it set, so whatever is drawn next inherits it.
inline void use_font(gfx::Graphics& g, gfx::Font font, int size,
                     gfx::TextDirection direction = gfx::TextDirection::kHorizontal) {
    g.settextstyle(font, direction, size);
}

inline void text_at(gfx::Graphics& g, int x, int y, int colour, std::string_view text) {
    g.setcolor(colour);
    g.outtextxy(x, y, text);
}

inline void black_bar(gfx::Graphics& g, int left, int top, int right, int bottom) {
    g.setfillstyle(gfx::FillStyle::kSolid, gfx::kBlack);
    g.bar(left, top, right, bottom);
}

}  // namespace torvex::quor
