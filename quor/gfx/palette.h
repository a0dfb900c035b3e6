// The 16 palette registers of the 16-colour mode and the colour each register value stands for.
#pragma once

#include <array>
#include <cstdint>

namespace torvex::quor::gfx {

inline constexpr int kColourCount = 16;

// Colour numbers of the standard palette.
enum Colour : int {
    kBlack = 0,
    kBlue,
    kGreen,
    kCyan,
    kRed,
    kMagenta,
    kBrown,
    kLightGray,
    kDarkGray,
    kLightBlue,
    kLightGreen,
    kLightCyan,
    kLightRed,
    kLightMagenta,
    kYellow,
    kWhite
};

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// A palette register value is six bits: from bit 0 blue, green, red at two-thirds intensity, then blue,
// green, red at one-third. Each gun is 0..3; the level is gun x 84 (0, 84, 168, 252).
constexpr int gun_level(int register_value, int two_thirds_bit) {
    return (((register_value >> two_thirds_bit) & 1) * 2 + ((register_value >> (two_thirds_bit + 3)) & 1)) * 84;
}
constexpr Rgb register_rgb(int register_value) {
    return Rgb{static_cast<std::uint8_t>(gun_level(register_value, 2)),
               static_cast<std::uint8_t>(gun_level(register_value, 1)),
               static_cast<std::uint8_t>(gun_level(register_value, 0))};
}

struct Palette {
    std::array<std::uint8_t, kColourCount> registers{};
    friend constexpr bool operator==(const Palette&, const Palette&) = default;
};

// The power-on register values: colour 6 is brown (20) rather than dark yellow, 8..15 the bright set.
inline constexpr Palette kDefaultPalette{{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}};

}  // namespace torvex::quor::gfx
