// The readers behind the build-time font tables: PSF fonts of both versions with their Unicode tables,
// the code page 437 lookup through them, and Hershey .jhf lines, wrapped or not.
#include "quor/gfx/tools/font_sources.h"

#include <gtest/gtest.h>

#include <sstream>

namespace torvex::quor::gfx::font_tools {
namespace {

// A version 1 font of 256 8x8 glyphs; glyph g's rows are all g. Its Unicode table gives glyph 'A' to
// U+0041, glyph 5 to U+00B5 (micro) and U+03BC, glyph 7 to U+2500 (box horizontal), after a sequence.
std::vector<std::uint8_t> psf1_font(bool with_table) {
    std::vector<std::uint8_t> b = {0x36, 0x04, static_cast<std::uint8_t>(with_table ? 2 : 0), 8};
    for (int g = 0; g < 256; ++g) b.insert(b.end(), 8, static_cast<std::uint8_t>(g));
    if (!with_table) return b;
    auto put = [&](std::uint16_t u) {
        b.push_back(static_cast<std::uint8_t>(u & 0xFF));
        b.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (int g = 0; g < 256; ++g) {
        if (g == 'A') put(0x0041);
        if (g == 5) {
            put(0x00B5);
            put(0x03BC);
        }
        if (g == 7) {
            put(0xFFFE);  // a sequence: skipped, the single code point after it still counts
            put(0x2500);
        }
        put(0xFFFF);
    }
    return b;
}

TEST(PsfFont, VersionOneUnicodeTableFindsCodePage437Characters) {
    const auto font = parse_psf(psf1_font(true));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->glyph_count, 256u);
    const auto glyphs = code_page_glyphs(*font);
    ASSERT_TRUE(glyphs.has_value());
    EXPECT_EQ(glyphs->rows[0xE6][3], 5);  // µ
    EXPECT_EQ(glyphs->rows[0xC4][0], 7);  // ─
    EXPECT_EQ(glyphs->rows['A'][7], 'A');
    EXPECT_EQ(glyphs->rows['B'][0], 0);  // not in the table
    const auto& missing = glyphs->missing;
    EXPECT_EQ(missing.size(), 255u - 3u);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 0xE6), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 'B'), 1);
}

TEST(PsfFont, WithoutATableGlyphsAreTakenByPosition) {
    const auto font = parse_psf(psf1_font(false));
    ASSERT_TRUE(font.has_value());
    const auto glyphs = code_page_glyphs(*font);
    ASSERT_TRUE(glyphs.has_value());
    EXPECT_EQ(glyphs->rows[0xE6][0], 0xE6);
    EXPECT_TRUE(glyphs->missing.empty());
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// A version 2 font of 3 glyphs of width by height pixels; UTF-8 table: glyph 1 is µ (C2 B5), glyph 2
// is ┼ (E2 94 BC) after a sequence.
std::vector<std::uint8_t> psf2_font(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b;
    const std::uint32_t per_glyph = height * ((width + 7) / 8);
    for (std::uint32_t v : {0x864AB572u, 0u, 32u, 1u, 3u, per_glyph, height, width}) put32(b, v);
    for (int g = 0; g < 3; ++g) b.insert(b.end(), per_glyph, static_cast<std::uint8_t>(0x10 + g));
    b.push_back(0xFF);
    b.insert(b.end(), {0xC2, 0xB5, 0xFF});
    b.insert(b.end(), {0xFE, 0x41, 0x42, 0xE2, 0x94, 0xBC, 0xFF});
    return b;
}

TEST(PsfFont, VersionTwoUtf8TableAndItsSize) {
    const auto font = parse_psf(psf2_font(8, 8));
    ASSERT_TRUE(font.has_value());
    const auto glyphs = code_page_glyphs(*font);
    ASSERT_TRUE(glyphs.has_value());
    EXPECT_EQ(glyphs->rows[0xE6][0], 0x11);
    EXPECT_EQ(glyphs->rows[0xC5][0], 0);  // only inside a sequence
    // Fonts of another size cannot be the 8x8 font.
    const auto tall = parse_psf(psf2_font(8, 16));
    ASSERT_TRUE(tall.has_value());
    EXPECT_FALSE(code_page_glyphs(*tall).has_value());
}

TEST(PsfFont, TruncatedOrForeignBytesAreRefused) {
    auto one = psf1_font(true);
    auto two = psf2_font(8, 8);
    for (const auto& bytes : {std::vector<std::uint8_t>(one.begin(), one.begin() + 2000),
                              std::vector<std::uint8_t>(two.begin(), two.begin() + 40),
                              std::vector<std::uint8_t>(two.begin(), two.begin() + 20), std::vector<std::uint8_t>{},
                              std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}}) {
        EXPECT_FALSE(parse_psf(bytes).has_value()) << bytes.size();
    }
}

TEST(HersheyFont, GlyphsWithPenUpsAndLinesThatWrap) {
    // 'A' of a simplex font; the second glyph's pairs continue on the next line; CRLF line ends.
    std::istringstream in(
        "  501  9I[RFJ[ RRFZ[ RMTWT\r\n"
        "  502  6H\\KFK[ RKF\r\n"
        "TF\r\n"
        "\r\n"
        "  199  1JZ\n");
    const auto glyphs = parse_jhf(in);
    ASSERT_TRUE(glyphs.has_value());
    ASSERT_EQ(glyphs->size(), 3u);
    const HersheyGlyph& a = (*glyphs)[0];
    EXPECT_EQ(a.left, 'I' - 'R');
    EXPECT_EQ(a.right, '[' - 'R');
    const std::vector<std::pair<int, int>> a_points = {{0, -12}, {-8, 9},          {kPenUp, kPenUp}, {0, -12},
                                                       {8, 9},   {kPenUp, kPenUp}, {-5, 2},          {5, 2}};
    EXPECT_EQ(a.points, a_points);
    EXPECT_EQ((*glyphs)[1].points.size(), 5u);
    EXPECT_EQ((*glyphs)[1].points.back(), (std::pair<int, int>{'T' - 'R', 'F' - 'R'}));  // from the second line
    EXPECT_TRUE((*glyphs)[2].points.empty());                                            // a blank: bearings only
}

TEST(HersheyFont, MalformedLinesAreRefused) {
    for (const char* text : {"  501  9I[RFJ[\n", "  501 xxI[RF\n", "  5\n", "  501  0\n"}) {
        std::istringstream in(text);
        EXPECT_FALSE(parse_jhf(in).has_value()) << text;
    }
}

}  // namespace
}  // namespace torvex::quor::gfx::font_tools
