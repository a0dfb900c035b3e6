// The 640x480 screen as four bit planes, the way 16-colour VGA display memory holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace torvex::quor::gfx {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPlaneCount = 4;
inline constexpr int kBytesPerPlaneLine = kScreenWidth / 8;  // 80

// Pixel (x, y) is bit 7 - (x mod 8) of byte x div 8 of line y in every plane; plane k holds bit k of
// the pixel's colour number (0..15), which selects one of the 16 palette registers.
class Framebuffer {
public:
    Framebuffer() { clear(0); }

    static constexpr bool contains(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

    int pixel(int x, int y) const;             // 0 outside the screen
    void set_pixel(int x, int y, int colour);  // ignored outside the screen
    void xor_pixel(int x, int y, int colour);
    // Pixels x_first..x_last of line y (clipped to the screen) set to colour or XORed with it.
    void fill_span(int y, int x_first, int x_last, int colour);
    void xor_span(int y, int x_first, int x_last, int colour);
    void clear(int colour);

    // The 80 bytes of one plane's scan line, as the graphics controller's read map would return them.
    std::span<const std::uint8_t, kBytesPerPlaneLine> plane_line(int plane, int y) const;
    std::span<std::uint8_t, kBytesPerPlaneLine> plane_line(int plane, int y);

private:
    using Plane = std::array<std::uint8_t, kBytesPerPlaneLine * kScreenHeight>;
    std::array<Plane, kPlaneCount> planes_{};
};

}  // namespace torvex::quor::gfx
