// Text output in the 8x8 font and the stroked fonts, horizontal or reading upwards, with justification.
#include <cmath>

#include "quor/gfx/font_data.h"
#include "quor/gfx/graphics.h"
#include "quor/gfx/raster.h"
#include "quor/gfx/text_metrics.h"

namespace torvex::quor::gfx {

namespace {

// Where text-space points go: u runs along the text from its start, v across it from the top of the
// characters downwards. Upward text turns this a quarter to the left: the tops of the letters face left.
struct TextFrame {
    // left and top are the box's upper left corner on the screen. length is the text's extent
    // along u and matters for upward text alone. outtextxy fills the fields by position, so their
    // order counts.
    int left, top, length;
    bool vertical;
    // Upward text starts on the bottom row of its box. With left 100, top 50 and length 16, (u, v)
    // = (0, 0) lands on (100, 65) and (15, 0) on (100, 50), while a growing v moves to the right.
    void to_screen(int u, int v, int& x, int& y) const {
        if (vertical) {
            x = left + v;
            y = top + length - 1 - u;
        } else {
            x = left + u;
            y = top + v;
        }
    }
};

}  // namespace

void Graphics::settextstyle(Font font, TextDirection direction, int size) {
    font_ = font;
    direction_ = direction;
    // The size is clamped when stored, because outtextxy uses text_size_ directly as the pixel
    // scale of the 8x8 font.
    text_size_ = clamp_text_size(size);
}

void Graphics::settextjustify(HorizontalJustify horizontal, VerticalJustify vertical) {
    justify_h_ = horizontal;
    justify_v_ = vertical;
}

int Graphics::textwidth(std::string_view text) const {
    return text_length(font_, text_size_, text);
}

// The height depends on font and size alone, so an empty text has the same height as a full one.
int Graphics::textheight(std::string_view) const {
    return text_thickness(font_, text_size_);
}

void Graphics::outtextxy(int x, int y, std::string_view text) {
    const bool vertical = direction_ == TextDirection::kVertical;
    const int length = text_length(font_, text_size_, text);
    const int thickness = text_thickness(font_, text_size_);
    // The justification places the box the text fills on the screen, whichever way the text runs.
    const int box_width = vertical ? thickness : length, box_height = vertical ? length : thickness;
    TextFrame frame{x, y, length, vertical};
    // Halves round down: a 15-pixel box centred on x 100 starts at 93. Right and bottom
    // justification end the box just before the point, so 16 pixels against x 100 cover 84 to 99.
    if (justify_h_ == HorizontalJustify::kCenter) frame.left = x - box_width / 2;
    if (justify_h_ == HorizontalJustify::kRight) frame.left = x - box_width;
    if (justify_v_ == VerticalJustify::kCenter) frame.top = y - box_height / 2;
    if (justify_v_ == VerticalJustify::kBottom) frame.top = y - box_height;

    const font_data::StrokeFont* strokes = stroke_font(font_);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        // The offset is worked out from the start of the text for each character. Rounding the
        // summed widths once keeps errors from piling up and agrees with the length used for the
        // box.
        const int origin = text_offset(font_, text_size_, text, k);
        if (!strokes) {
            const int scale = text_size_;
            for (int row = 0; row < 8; ++row) {
                const std::uint8_t bits = font_data::kBitmap8x8[c][row];
                for (int column = 0; column < 8; ++column) {
                    // Bit 7 is the leftmost column of the glyph.
                    if (!(bits & (0x80 >> column))) continue;
                    // A font pixel becomes a scale x scale block. At size 2, column 3 of row 1
                    // covers u origin + 6 and 7, v 2 and 3; mapping the block's pixels singly
                    // makes it work in both directions.
                    for (int dv = 0; dv < scale; ++dv) {
                        for (int du = 0; du < scale; ++du) {
                            int px = 0, py = 0;
                            frame.to_screen(origin + column * scale + du, row * scale + dv, px, py);
                            framebuffer_.set_pixel(px, py, colour_);
                        }
                    }
                }
            }
            continue;
        }
        const StrokeScale scale = stroke_scale(font_, text_size_);
        const font_data::StrokeGlyph& glyph = stroke_glyph(*strokes, c);
        if (c < 32 || c > 126) continue;  // advances like a blank, draws nothing
        // The pen starts up for each character, so no stroke joins it to the one before.
        bool pen_down = false;
        int last_x = 0, last_y = 0;
        for (int p = 0; p < glyph.point_count; ++p) {
            const font_data::StrokePoint point = strokes->points[glyph.first_point + p];
            // kPenUp in x marks a break between strokes and is no coordinate, so it must be caught
            // before the scaling.
            if (point.x == font_data::kPenUp) {
                pen_down = false;
                continue;
            }
            // Measuring from glyph.left puts the glyph's left edge on the origin, in step with
            // stroke_advance, which is right - left. In triplex size 4 (0.75 across), a left of -8
            // and a point at 2 give 7.5, rounded to 8.
            const int u = origin + static_cast<int>(std::lround((point.x - glyph.left) * scale.x));
            const int v = static_cast<int>(std::lround((point.y - font_data::kStrokeCapTop) * scale.y));
            int px = 0, py = 0;
            frame.to_screen(u, v, px, py);
            if (pen_down) {
                for_each_line_pixel(last_x, last_y, px, py,
                                    [this](int lx, int ly) { framebuffer_.set_pixel(lx, ly, colour_); });
            } else {
                // The first point of a stroke is plotted by itself, so a stroke of one point still
                // leaves a dot.
                framebuffer_.set_pixel(px, py, colour_);
            }
            pen_down = true;
            // The end point is kept in screen coordinates, already rounded, so the next segment
            // starts on exactly the same pixel.
            last_x = px;
            last_y = py;
        }
    }
}

void Graphics::outtext(std::string_view text) {
    outtextxy(cp_x_, cp_y_, text);
    // This follows the drawing, which needs the old position. Successive calls then join up on one
    // line; upward, centred or right-justified text leaves the position alone.
    if (direction_ == TextDirection::kHorizontal && justify_h_ == HorizontalJustify::kLeft) cp_x_ += textwidth(text);
}

}  // namespace torvex::quor::gfx
