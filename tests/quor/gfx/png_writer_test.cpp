// The PNG writer: the picture read back by libpng gives each pixel its palette register's colour.
#include "quor/gfx/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sstream>
#include <vector>

#include "quor/gfx/graphics.h"
#include "tests/quor/gfx/full_disk.h"

namespace torvex::quor::gfx {
namespace {

TEST(PngWriter, ReadsBackAsThePaletteColoursOfThePixels) {
    Graphics g;
    // Sixteen bars of 40 columns fill the 640 exactly, so each colour number appears in the
    // picture.
    for (int colour = 0; colour < 16; ++colour) {
        g.setfillstyle(FillStyle::kSolid, colour);
        g.bar(colour * 40, 0, colour * 40 + 39, 479);
    }
    g.putpixel(1, 1, kWhite);  // an odd and an even pixel side by side differ
    g.putpixel(2, 1, kYellow);
    // 0x24 sets both red bits, so colour 1 should read back as 252, 0, 0 although its pixels were
    // drawn before the change.
    g.setpalette(kBlue, 0x24);  // register values are what the picture shows
    std::ostringstream out;
    ASSERT_TRUE(write_png(g.framebuffer(), g.palette(), out).has_value());
    const std::string file = out.str();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, file.data(), file.size()), 0) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    // The format has to be chosen between the two read calls: the first fills in the file's own
    // format, and PNG_IMAGE_SIZE works from the current one, here 640 * 480 * 3 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; ++x) {
            const Rgb expected = register_rgb(g.palette().registers[static_cast<std::size_t>(g.getpixel(x, y))]);
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x));
            ASSERT_EQ((Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}), expected) << x << "," << y;
        }
    }
    const std::size_t at = 3 * (640 + 1);
    EXPECT_EQ((Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}), (Rgb{252, 252, 252}));
    EXPECT_EQ((Rgb{rgb[at + 3], rgb[at + 4], rgb[at + 5]}), (Rgb{252, 252, 84}));
    EXPECT_EQ((Rgb{rgb[3 * 45], rgb[3 * 45 + 1], rgb[3 * 45 + 2]}), (Rgb{252, 0, 0}));
}

TEST(PngWriter, AFailingStreamIsAnError) {
    Graphics g;
    for (int y = 0; y < 480; ++y)  // a picture that does not compress to a few bytes
        for (int x = 0; x < 640; ++x) g.putpixel(x, y, (x * 31 + y * 17 + (x * y) % 7) & 15);
    // The picture must need more than 1000 bytes once compressed, or the last case would fit and
    // the write would succeed.
    for (std::size_t room : {std::size_t{0}, std::size_t{40}, std::size_t{1000}}) {
        FullDisk disk(room);
        std::ostream out(&disk);
        const auto written = write_png(g.framebuffer(), g.palette(), out);
        ASSERT_FALSE(written.has_value()) << room;
        EXPECT_FALSE(written.error().empty());
    }
}

}  // namespace
}  // namespace torvex::quor::gfx
