// PCX pictures of the screen: version 5, four bit planes of one bit, run-length encoded, read from the
// framebuffer's planes, with the palette registers' colours in the header.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "quor/gfx/framebuffer.h"
#include "quor/gfx/palette.h"

namespace torvex::quor::gfx {

inline constexpr std::size_t kPcxHeaderSize = 128;
inline constexpr std::size_t kPcxLineBytes = kPlaneCount * kBytesPerPlaneLine;  // 320
inline constexpr int kPcxLongestRun = 63;

std::array<std::uint8_t, kPcxHeaderSize> pcx_header(const Palette& palette);

// Appends one scan line (the four planes' bytes, plane 0 first) run-length encoded: a run of 2..63 equal
// bytes, or a single byte of 0xC0 or above, as 0xC0 + count and the byte; other single bytes as they are.
// Runs never reach past the end of the line.
void encode_pcx_line(std::span<const std::uint8_t> line, std::vector<std::uint8_t>& out);

// Writes the header and all 480 lines. A stream that fails gives an error.
std::expected<void, std::string> write_pcx(const Framebuffer& framebuffer, const Palette& palette, std::ostream& out);

}  // namespace torvex::quor::gfx
