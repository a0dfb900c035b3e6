// Sizes of text in the three fonts: character scales per size and text width and height (private).
#pragma once

#include <string_view>

#include "quor/gfx/font_data.h"
#include "quor/gfx/graphics.h"

namespace torvex::quor::gfx {

struct StrokeScale {
    double x, y;  // pixels per font unit
};

// The stroke font of a stroked Font (nullptr for the 8x8 font).
const font_data::StrokeFont* stroke_font(Font font);
StrokeScale stroke_scale(Font font, int size);
// Sizes outside 1..10 are taken as the nearest of them.
int clamp_text_size(int size);

// The advance of a character in font units; characters outside 32..126 advance like a blank.
int stroke_advance(const font_data::StrokeFont& font, unsigned char c);
const font_data::StrokeGlyph& stroke_glyph(const font_data::StrokeFont& font, unsigned char c);

// Pixel offset of character k's origin along the text (k = text.size() gives the text's length).
int text_offset(Font font, int size, std::string_view text, std::size_t k);
int text_length(Font font, int size, std::string_view text);
int text_thickness(Font font, int size);

}  // namespace torvex::quor::gfx
