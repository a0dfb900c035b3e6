// Pixel and span access to the four bit planes.
#include "quor/gfx/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace torvex::quor::gfx {

namespace {

// Does no range check, so callers test or clip the coordinates first. Pixel (10, 2) is in byte 2 *
// 80 + 1 = 161.
constexpr std::size_t byte_index(int x, int y) {
    return static_cast<std::size_t>(y) * kBytesPerPlaneLine + static_cast<std::size_t>(x >> 3);
}
// The leftmost pixel of a byte is its top bit: x = 10 has x & 7 = 2, giving 0x20.
constexpr std::uint8_t bit_mask(int x) {
    return static_cast<std::uint8_t>(0x80u >> (x & 7));
}

}  // namespace

int Framebuffer::pixel(int x, int y) const {
    if (!contains(x, y)) return 0;
    const std::size_t at = byte_index(x, y);
    const std::uint8_t mask = bit_mask(x);
    int colour = 0;
    // Each plane supplies one bit of the colour number, so a pixel set in planes 0 and 2 alone
    // reads as 5.
    for (int plane = 0; plane < kPlaneCount; ++plane) colour |= ((planes_[plane][at] & mask) != 0) << plane;
    return colour;
}

void Framebuffer::set_pixel(int x, int y, int colour) {
    if (!contains(x, y)) return;
    const std::size_t at = byte_index(x, y);
    const std::uint8_t mask = bit_mask(x);
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        // Subtracting the plane's colour bit from 0 gives 0x00 or, cut to a byte, 0xFF. The next
        // line can then clear the pixel's bit and insert the new one without a branch, leaving the
        // other seven pixels alone.
        const auto bits = static_cast<std::uint8_t>(0u - ((static_cast<unsigned>(colour) >> plane) & 1u));
        planes_[plane][at] = static_cast<std::uint8_t>((planes_[plane][at] & ~mask) | (bits & mask));
    }
}

// Applying the same colour twice restores the pixel, and colour 0 changes nothing.
void Framebuffer::xor_pixel(int x, int y, int colour) {
    if (!contains(x, y)) return;
    const std::size_t at = byte_index(x, y);
    const std::uint8_t mask = bit_mask(x);
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        if (colour & (1 << plane)) planes_[plane][at] ^= mask;
    }
}

namespace {

// Calls apply(plane_bytes, first_byte, last_byte, first_mask, last_mask) after clipping the span.
template <typename Apply>
void for_span(int y, int x_first, int x_last, Apply apply) {
    if (y < 0 || y >= kScreenHeight) return;
    if (x_first > x_last) std::swap(x_first, x_last);
    x_first = std::max(x_first, 0);
    x_last = std::min(x_last, kScreenWidth - 1);
    // A span wholly beside the screen ends up reversed by the clipping: 700..710 becomes 700..639
    // and is dropped here.
    if (x_first > x_last) return;
    const int first_byte = x_first >> 3, last_byte = x_last >> 3;
    // The masks select the span's pixels within its two end bytes. For 5..18 the bytes are 0 and
    // 2, the first mask is 0x07 (pixels 5 to 7) and the last is 0xE0 (pixels 16 to 18).
    const auto first_mask = static_cast<std::uint8_t>(0xFFu >> (x_first & 7));
    const auto last_mask = static_cast<std::uint8_t>(0xFFu << (7 - (x_last & 7)));
    apply(static_cast<std::size_t>(y) * kBytesPerPlaneLine, first_byte, last_byte, first_mask, last_mask);
}

}  // namespace

// Planes whose colour bit is 0 are written as well, because the old colour's bits have to be
// cleared there.
void Framebuffer::fill_span(int y, int x_first, int x_last, int colour) {
    for_span(y, x_first, x_last, [&](std::size_t line, int first, int last, std::uint8_t fm, std::uint8_t lm) {
        for (int plane = 0; plane < kPlaneCount; ++plane) {
            std::uint8_t* bytes = planes_[plane].data() + line;
            const bool set = (colour & (1 << plane)) != 0;
            auto put = [&](int index, std::uint8_t mask) {
                bytes[index] = set ? static_cast<std::uint8_t>(bytes[index] | mask)
                                   : static_cast<std::uint8_t>(bytes[index] & ~mask);
            };
            // When both ends share a byte, only the overlap of the masks is the span: 2..4 gives
            // 0x3F & 0xF8 = 0x38.
            if (first == last) {
                put(first, static_cast<std::uint8_t>(fm & lm));
                continue;
            }
            put(first, fm);
            if (last - first > 1)
                std::memset(bytes + first + 1, set ? 0xFF : 0x00, static_cast<std::size_t>(last - first - 1));
            put(last, lm);
        }
    });
}

void Framebuffer::xor_span(int y, int x_first, int x_last, int colour) {
    for_span(y, x_first, x_last, [&](std::size_t line, int first, int last, std::uint8_t fm, std::uint8_t lm) {
        for (int plane = 0; plane < kPlaneCount; ++plane) {
            if (!(colour & (1 << plane))) continue;
            std::uint8_t* bytes = planes_[plane].data() + line;
            // Applying the two masks one after the other would be wrong here: for 2..4, 0x3F and
            // 0xF8 together flip 0xC7, which is every pixel except the wanted ones.
            if (first == last) {
                bytes[first] ^= static_cast<std::uint8_t>(fm & lm);
                continue;
            }
            bytes[first] ^= fm;
            for (int i = first + 1; i < last; ++i) bytes[i] ^= 0xFF;
            bytes[last] ^= lm;
        }
    });
}

// A screen of one colour has all bits equal within each plane, so whole planes can be filled
// without any pixel masks.
void Framebuffer::clear(int colour) {
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        planes_[plane].fill((colour & (1 << plane)) ? 0xFF : 0x00);
    }
}

namespace {

// Throws where the drawing calls silently clip, because plane_line hands out a view of memory and
// has no harmless result for a line that does not exist.
void check_line(int y) {
    if (y < 0 || y >= kScreenHeight) throw std::out_of_range("Framebuffer: scan line outside the screen");
}

}  // namespace

// The span points into this framebuffer, so it shows later drawing and must not outlive the
// object. A plane number out of range throws from at().
std::span<const std::uint8_t, kBytesPerPlaneLine> Framebuffer::plane_line(int plane, int y) const {
    check_line(y);
    return std::span<const std::uint8_t, kBytesPerPlaneLine>(
        planes_.at(static_cast<std::size_t>(plane)).data() + static_cast<std::size_t>(y) * kBytesPerPlaneLine,
        kBytesPerPlaneLine);
}

// Writes through this span change one bit of the colour for eight pixels per byte: 0xFF in byte 0
// of plane 3 sets bit 3 of pixels 0 to 7 and leaves their other bits.
std::span<std::uint8_t, kBytesPerPlaneLine> Framebuffer::plane_line(int plane, int y) {
    check_line(y);
    return std::span<std::uint8_t, kBytesPerPlaneLine>(
        planes_.at(static_cast<std::size_t>(plane)).data() + static_cast<std::size_t>(y) * kBytesPerPlaneLine,
        kBytesPerPlaneLine);
}

}  // namespace torvex::quor::gfx
