// Character scales of the fonts and the width and height of text in them.
#include "quor/gfx/text_metrics.h"

#include <algorithm>
#include <cmath>

namespace torvex::quor::gfx {

namespace {

// Chosen so that the screens' lines fit the room they are given and stay readable: the small font at
// size 4 fits a 13-pixel channel row, type names stay inside their 17-pixel cell and eight-letter
// labels in capitals inside their 50-pixel cell; the triplex lines at sizes 1 to 3 end before the right
// edge of the screen, and the label prompt at triplex size 3 ends a few pixels before its typed text,
// whose cell is cleared from x 350.
constexpr StrokeScale kSmallScales[10] = {{0.07, 0.10}, {0.14, 0.20}, {0.21, 0.30}, {0.28, 0.40}, {0.35, 0.50},
                                          {0.42, 0.60}, {0.49, 0.70}, {0.56, 0.80}, {0.63, 0.90}, {0.70, 1.00}};
constexpr StrokeScale kTriplexScales[10] = {{0.50, 0.55}, {0.60, 0.70}, {0.61, 0.85}, {0.75, 1.00}, {0.90, 1.20},
                                            {1.05, 1.40}, {1.20, 1.60}, {1.40, 1.90}, {1.60, 2.20}, {2.00, 2.60}};
constexpr int kStrokeCapHeight = font_data::kStrokeBaseline - font_data::kStrokeCapTop;

}  // namespace

int clamp_text_size(int size) {
    return std::clamp(size, 1, 10);
}

const font_data::StrokeFont* stroke_font(Font font) {
    switch (font) {
        case Font::kSmall: return &font_data::kSimplex;
        case Font::kTriplex: return &font_data::kTriplex;
        case Font::kDefault: break;
    }
    return nullptr;
}

StrokeScale stroke_scale(Font font, int size) {
    const auto index = static_cast<std::size_t>(clamp_text_size(size) - 1);
    return font == Font::kTriplex ? kTriplexScales[index] : kSmallScales[index];
}

const font_data::StrokeGlyph& stroke_glyph(const font_data::StrokeFont& font, unsigned char c) {
    return font.glyphs[(c >= 32 && c <= 126) ? c - 32 : 0];
}

int stroke_advance(const font_data::StrokeFont& font, unsigned char c) {
    const auto& glyph = stroke_glyph(font, c);
    return glyph.right - glyph.left;
}

int text_offset(Font font, int size, std::string_view text, std::size_t k) {
    size = clamp_text_size(size);
    k = std::min(k, text.size());
    const font_data::StrokeFont* strokes = stroke_font(font);
    if (!strokes) return static_cast<int>(k) * 8 * size;
    long units = 0;
    for (std::size_t i = 0; i < k; ++i) units += stroke_advance(*strokes, static_cast<unsigned char>(text[i]));
    return static_cast<int>(std::lround(static_cast<double>(units) * stroke_scale(font, size).x));
}

int text_length(Font font, int size, std::string_view text) {
    return text_offset(font, size, text, text.size());
}

int text_thickness(Font font, int size) {
    if (!stroke_font(font)) return 8 * clamp_text_size(size);
    return static_cast<int>(std::lround(kStrokeCapHeight * stroke_scale(font, size).y));
}

}  // namespace torvex::quor::gfx
