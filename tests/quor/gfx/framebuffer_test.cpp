// The plane layout of the framebuffer and its span operations against pixel-by-pixel references.
#include "quor/gfx/framebuffer.h"

#include <gtest/gtest.h>

namespace torvex::quor::gfx {
namespace {

// Plane p holds bit p of each pixel's colour, so one set_pixel may touch all four planes and must
// leave the neighbouring bits, bytes and lines alone.
TEST(Framebuffer, PixelColourIsSpreadOverThePlanesMostSignificantBitLeft) {
    Framebuffer fb;
    fb.set_pixel(9, 2, 0b0101);  // byte 1 of line 2, bit 6
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        const auto line = fb.plane_line(plane, 2);
        // Colour 0b0101 has bits 0 and 2 set, so only planes 0 and 2 carry the pixel; x 9 is the
        // second pixel of its byte, 0x80 >> 1 = 0x40.
        const std::uint8_t expected = (plane == 0 || plane == 2) ? 0x40 : 0x00;
        EXPECT_EQ(line[1], expected) << "plane " << plane;
        EXPECT_EQ(line[0], 0);
        EXPECT_EQ(fb.plane_line(plane, 1)[1], 0);
    }
    EXPECT_EQ(fb.pixel(9, 2), 5);
    EXPECT_EQ(fb.pixel(8, 2), 0);
    EXPECT_EQ(fb.pixel(10, 2), 0);
}

TEST(Framebuffer, EveryColourReadsBackAtEveryBitPosition) {
    Framebuffer fb;
    for (int x = 0; x < 16; ++x) fb.set_pixel(x + 630 - 6, 479, x);  // crosses a byte edge at the right edge
    for (int x = 0; x < 16; ++x) EXPECT_EQ(fb.pixel(x + 624, 479), x);
    // Writing 0 over 15 has to clear the bit in all four planes; a set_pixel that only ORed bits
    // in would still read 15.
    fb.set_pixel(3, 3, 15);
    fb.set_pixel(3, 3, 0);
    EXPECT_EQ(fb.pixel(3, 3), 0);
}

TEST(Framebuffer, OutsideTheScreenIsIgnoredAndReadsZero) {
    Framebuffer fb;
    fb.clear(0);
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-5000, 9000}}) {
        fb.set_pixel(x, y, 15);
        fb.xor_pixel(x, y, 15);
        // The span calls take the line first and then the columns, unlike the pixel calls.
        fb.fill_span(y, x, x, 15);
        fb.xor_span(y, x, x, 15);
        EXPECT_EQ(fb.pixel(x, y), 0);
    }
    // The raw planes are scanned because a write past an edge could land on a visible pixel
    // elsewhere, such as x 640 at the start of the next line.
    for (int plane = 0; plane < kPlaneCount; ++plane)
        for (int y = 0; y < kScreenHeight; ++y)
            for (auto b : fb.plane_line(plane, y)) ASSERT_EQ(b, 0);
    EXPECT_THROW(fb.plane_line(0, 480), std::out_of_range);
}

struct SpanCase {
    int y, x_first, x_last, colour;
};

class FramebufferSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(FramebufferSpan, FillAndXorMatchPixelByPixel) {
    const SpanCase c = GetParam();
    Framebuffer span, reference;
    // A background with every colour in it, so clearing bits is checked as well as setting them.
    for (int x = 0; x < kScreenWidth; ++x) {
        // Since 7 is odd, (x * 7) & 15 runs through all 16 colours every 16 pixels.
        span.set_pixel(x, c.y < 0 ? 0 : c.y % kScreenHeight, (x * 7) & 15);
        reference.set_pixel(x, c.y < 0 ? 0 : c.y % kScreenHeight, (x * 7) & 15);
    }
    span.fill_span(c.y, c.x_first, c.x_last, c.colour);
    // The ends may come swapped, as in 638 to 130, and the reference relies on set_pixel ignoring
    // columns outside the screen for -20 to 700.
    const int lo = std::min(c.x_first, c.x_last), hi = std::max(c.x_first, c.x_last);
    for (int x = lo; x <= hi; ++x) reference.set_pixel(x, c.y, c.colour);
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(span.pixel(x, c.y), reference.pixel(x, c.y)) << "x " << x;

    span.xor_span(c.y, c.x_first, c.x_last, 9);
    for (int x = lo; x <= hi; ++x) reference.xor_pixel(x, c.y, 9);
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(span.pixel(x, c.y), reference.pixel(x, c.y)) << "x " << x;
}

INSTANTIATE_TEST_SUITE_P(Spans, FramebufferSpan,
                         ::testing::Values(SpanCase{0, 0, 639, 12}, SpanCase{5, 3, 5, 7}, SpanCase{7, 8, 15, 0},
                                           SpanCase{9, 7, 8, 15}, SpanCase{11, 130, 638, 0}, SpanCase{13, 638, 130, 10},
                                           SpanCase{479, -20, 700, 6}, SpanCase{100, 1, 1, 14},
                                           SpanCase{200, 0, 7, 5}));

}  // namespace
}  // namespace torvex::quor::gfx
