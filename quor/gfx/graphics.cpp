// Graphics state, pixels, lines, bars, rectangles, images and the palette.
#include "quor/gfx/graphics.h"

#include "quor/gfx/raster.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace torvex::quor::gfx {

namespace {

// Bit 15 first, one bit per plotted pixel.
constexpr std::uint16_t kLinePatterns[] = {
    0xFFFF,  // kSolid
    0xCCCC,  // kDotted
    0xFC78,  // kCenter
    0xF8F8,  // kDashed
};

}  // namespace

Graphics::Graphics() = default;

// Only register 0 changes, so pixels already drawn keep their number 0 and simply show in the new
// colour. The value comes from kDefaultPalette, not from the current registers: setbkcolor(6)
// stores 20 even after setpalette has changed colour 6.
void Graphics::setbkcolor(int colour) {
    palette_.registers[0] = kDefaultPalette.registers[colour & 15];
}

void Graphics::setlinestyle(LineStyle style, std::uint16_t pattern, int thickness) {
    line_style_ = style;
    // kUser has to be caught before the lookup, because kLinePatterns holds entries only for the
    // four styles ahead of it.
    line_pattern_ = style == LineStyle::kUser ? pattern : kLinePatterns[static_cast<int>(style)];
    // Two thicknesses exist: 2 becomes 1, and 5 becomes 3.
    line_thickness_ = thickness >= 3 ? 3 : 1;
}

// Reads the pattern from bit 15 down and wraps after 16 pixels. 0xFC78 therefore gives six pixels
// on, three off, four on, three off, then starts again.
bool Graphics::line_pattern_bit() {
    const bool on = (line_pattern_ >> (15 - pattern_step_)) & 1;
    pattern_step_ = (pattern_step_ + 1) & 15;
    return on;
}

void Graphics::plot_line_pixel(int x, int y) {
    if (write_mode_ == WriteMode::kXor) {
        framebuffer_.xor_pixel(x, y, colour_);
    } else {
        framebuffer_.set_pixel(x, y, colour_);
    }
}

void Graphics::draw_thin_line(int x1, int y1, int x2, int y2) {
    // A solid horizontal line has no gaps to step through, so it is drawn as one span; the write
    // mode must be honoured here too, as this path bypasses plot_line_pixel.
    if (y1 == y2 && line_pattern_ == 0xFFFF) {
        if (write_mode_ == WriteMode::kXor) {
            framebuffer_.xor_span(y1, x1, x2, colour_);
        } else {
            framebuffer_.fill_span(y1, x1, x2, colour_);
        }
        return;
    }
    // Restarting at bit 15 makes a line's dashes depend only on its own start, and lines up the
    // gaps in the three strands of a thick line.
    pattern_step_ = 0;
    for_each_line_pixel(x1, y1, x2, y2, [this](int x, int y) {
        // The pattern advances for every pixel of the line, including those left blank.
        if (line_pattern_bit()) plot_line_pixel(x, y);
    });
}

void Graphics::draw_line(int x1, int y1, int x2, int y2) {
    if (line_thickness_ == 1) {
        draw_thin_line(x1, y1, x2, y2);
        return;
    }
    // A thick line is three thin ones side by side, stacked across its main direction.
    const bool mostly_horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // The middle strand lies on the requested line. An exact diagonal counts as horizontal, so its
    // strands are stacked in y.
    for (int offset = -1; offset <= 1; ++offset) {
        if (mostly_horizontal) {
            draw_thin_line(x1, y1 + offset, x2, y2 + offset);
        } else {
            draw_thin_line(x1 + offset, y1, x2 + offset, y2);
        }
    }
}

void Graphics::line(int x1, int y1, int x2, int y2) {
    draw_line(x1, y1, x2, y2);
}

void Graphics::lineto(int x, int y) {
    draw_line(cp_x_, cp_y_, x, y);
    moveto(x, y);
}

void Graphics::rectangle(int left, int top, int right, int bottom) {
    // Sorted corners are needed below, where the sides run from top + 1 to bottom - 1.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Each pixel of the outline is drawn once, so an XOR rectangle drawn twice leaves no trace.
    draw_line(left, top, right, top);
    if (bottom == top) return;
    draw_line(left, bottom, right, bottom);
    // With two rows the horizontal sides already cover everything.
    if (bottom - top < 2) return;
    // The corner pixels belong to the horizontal sides: for top 10 and bottom 20 the vertical
    // sides cover rows 11 to 19.
    draw_line(left, top + 1, left, bottom - 1);
    // In a rectangle one column wide both sides coincide, and a second XOR would erase the first.
    if (right != left) draw_line(right, top + 1, right, bottom - 1);
}

void Graphics::bar(int left, int top, int right, int bottom) {
    if (top > bottom) std::swap(top, bottom);
    const int colour = fill_style_ == FillStyle::kSolid ? fill_colour_ : 0;
    // Rows are clipped here, so a bar from -20 to 5 paints rows 0 to 5 and one wholly above or
    // below the screen paints none.
    for (int y = std::max(top, 0); y <= std::min(bottom, kScreenHeight - 1); ++y) {
        framebuffer_.fill_span(y, left, right, colour);
    }
}

void Graphics::cleardevice() {
    framebuffer_.clear(0);
    moveto(0, 0);
}

Image Graphics::getimage(int left, int top, int right, int bottom) const {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Image image;
    // Both edges are included, so equal corners give an image of one pixel.
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    std::size_t at = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) image.pixels[at++] = static_cast<std::uint8_t>(framebuffer_.pixel(x, y));
    }
    return image;
}

void Graphics::putimage(int left, int top, const Image& image, PutMode mode) {
    // The modes work bit by bit on colour numbers, so each plane can be put on its own, a display memory
    // byte (eight pixels) at a time: a pixel's colour spread over four bytes, bit 7 of byte k holding
    // its plane-k bit, and shifted right to the pixel's place in the byte.
    constexpr auto kSpread = [] {
        std::array<std::uint32_t, 16> spread{};
        for (std::uint32_t colour = 0; colour < 16; ++colour)
            for (int k = 0; k < kPlaneCount; ++k)
                if ((colour >> k) & 1) spread[colour] |= 0x80u << (8 * k);
        return spread;
    }();
    // The visible part in image coordinates: with left = -3 copying starts at image column 3, and
    // a 20-pixel image at left = 630 ends after column 9.
    const int x_first = std::max(0, -left), x_end = std::min(image.width, kScreenWidth - left);
    const int y_first = std::max(0, -top), y_end = std::min(image.height, kScreenHeight - top);
    for (int y = y_first; y < y_end; ++y) {
        const std::array<std::span<std::uint8_t, kBytesPerPlaneLine>, kPlaneCount> planes{
            framebuffer_.plane_line(0, top + y), framebuffer_.plane_line(1, top + y),
            framebuffer_.plane_line(2, top + y), framebuffer_.plane_line(3, top + y)};
        const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        // Bits outside the mask are zero in put, so kXor and kOr leave neighbouring pixels alone
        // without using it. kCopy and kNot clear just the masked bits first, and kAnd fills the
        // unmasked ones with 1 to preserve them.
        const auto put_byte = [&](int at, std::uint8_t mask, std::uint32_t bits) {
            for (int k = 0; k < kPlaneCount; ++k) {
                std::uint8_t& old = planes[static_cast<std::size_t>(k)][static_cast<std::size_t>(at)];
                const auto put = static_cast<std::uint8_t>(bits >> (8 * k));
                switch (mode) {
                    case PutMode::kCopy: old = static_cast<std::uint8_t>((old & ~mask) | put); break;
                    case PutMode::kXor: old ^= put; break;
                    case PutMode::kOr: old |= put; break;
                    case PutMode::kAnd: old &= static_cast<std::uint8_t>(put | ~mask); break;
                    case PutMode::kNot: old = static_cast<std::uint8_t>((old & ~mask) | (~put & mask)); break;
                }
            }
        };
        const int first = left + x_first, last = left + x_end - 1;  // screen columns
        // The first <= last test is needed for an empty range, whose two ends can still fall in
        // the same byte.
        for (int at = first >> 3; first <= last && at <= last >> 3; ++at) {
            const int from = std::max(first, 8 * at), to = std::min(last, 8 * at + 7);
            std::uint32_t bits = 0;
            for (int sx = from; sx <= to; ++sx) bits |= kSpread[source[sx - left] & 15u] >> (sx & 7);
            // The mask covers columns from..to, leftmost pixel in bit 7. Columns 3 to 9 take two
            // bytes, with masks 0x1F and 0xC0.
            put_byte(at, static_cast<std::uint8_t>((0xFFu >> (from & 7)) & (0xFFu << (7 - (to & 7)))), bits);
        }
    }
}

void Graphics::setpalette(int colour, int register_value) {
    palette_.registers[static_cast<std::size_t>(colour & 15)] = static_cast<std::uint8_t>(register_value & 63);
}

// Going through setpalette cuts each entry to six bits.
void Graphics::setallpalette(const Palette& palette) {
    for (int k = 0; k < kColourCount; ++k) setpalette(k, palette.registers[static_cast<std::size_t>(k)]);
}

}  // namespace torvex::quor::gfx
