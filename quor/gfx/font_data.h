// The built-in fonts as constant tables, generated at build time (tools/font_data_gen.cpp).
#pragma once

#include <cstdint>

namespace torvex::quor::gfx::font_data {

// Code page 437, eight rows per character, bit 7 the leftmost pixel.
extern const std::uint8_t kBitmap8x8[256][8];

// Stroke coordinates in font units: x to the right, y downwards, the baseline at y = 9 and capitals
// reaching up to y = -12. A point of x == kPenUp lifts the pen before the next point.
inline constexpr std::int8_t kPenUp = -128;
struct StrokePoint {
    std::int8_t x, y;
};
// left and right are the bearings around the glyph's origin; the advance is right - left.
struct StrokeGlyph {
    std::int8_t left, right;
    std::uint16_t first_point, point_count;
};
// Glyphs for the printable ASCII characters 32..126.
struct StrokeFont {
    const StrokeGlyph* glyphs;
    const StrokePoint* points;
};
inline constexpr int kStrokeBaseline = 9;
inline constexpr int kStrokeCapTop = -12;

extern const StrokeFont kSimplex;  // the "small" font
extern const StrokeFont kTriplex;

}  // namespace torvex::quor::gfx::font_data
