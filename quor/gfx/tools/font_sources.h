// Readers for the font files the build turns into tables: PSF console fonts (version 1 and 2, with their
// Unicode tables) and Hershey .jhf stroke fonts. Used by font_data_gen at build time only.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "quor/gfx/font_data.h"

namespace torvex::quor::gfx::font_tools {

// Unicode of each code page 437 character; 0..31 are the graphic characters the screen shows for them.
extern const std::array<std::uint16_t, 256> kCodePage437Unicode;

struct PsfFont {
    std::size_t glyph_count = 0, height = 0, width = 8, bytes_per_glyph = 0;
    std::vector<std::uint8_t> glyph_bytes;                  // glyph_count * bytes_per_glyph
    std::map<std::uint32_t, std::size_t> glyph_of_unicode;  // empty when the font has no Unicode table
};

// nullopt for anything that is not a whole PSF font.
std::optional<PsfFont> parse_psf(std::span<const std::uint8_t> bytes);

struct CodePageGlyphs {
    std::array<std::array<std::uint8_t, 8>, 256> rows{};  // bit 7 the leftmost pixel
    std::vector<int> missing;                             // characters 1..255 the font has no glyph for
};

// The 8x8 glyph of every code page 437 character, found through the font's Unicode table (or by
// position when it has none). nullopt unless the font is 8 pixels wide and 8 high.
std::optional<CodePageGlyphs> code_page_glyphs(const PsfFont& font);

// The mark the generated stroke tables use for lifting the pen.
using font_data::kPenUp;

struct HersheyGlyph {
    int left = 0, right = 0;                  // bearings around the origin
    std::vector<std::pair<int, int>> points;  // (kPenUp, kPenUp) lifts the pen
};

// nullopt when a line does not follow the format.
std::optional<std::vector<HersheyGlyph>> parse_jhf(std::istream& in);

}  // namespace torvex::quor::gfx::font_tools
