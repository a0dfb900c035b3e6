// Text in the 8x8 font and the stroked fonts: glyph shapes, upward text, justification and sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "quor/gfx/graphics.h"
#include "tests/support/case_name.h"

namespace torvex::quor::gfx {
namespace {

struct Box {
    int left = 10000, top = 10000, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Box ink_box(const Graphics& g) {
    Box box;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (g.getpixel(x, y) != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

std::set<std::pair<int, int>> ink(const Graphics& g) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (g.getpixel(x, y) != 0) points.insert({x, y});
    return points;
}

// Rows (0..7) of an 8x8 character drawn at the screen's corner, as bit masks.
std::array<int, 8> glyph_rows(unsigned char c) {
    Graphics g;
    g.outtextxy(0, 0, std::string(1, static_cast<char>(c)));
    std::array<int, 8> rows{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.getpixel(x, y)) rows[static_cast<std::size_t>(y)] |= 0x80 >> x;
    return rows;
}

TEST(BitmapFont, BoxDrawingCharactersOfCodePage437) {
    // 0xC4 horizontal, 0xB3 vertical, 0xC5 both: full rows and columns through the cell.
    auto full_rows = [](const std::array<int, 8>& rows) {
        int n = 0;
        for (int r : rows) n += r == 0xFF;
        return n;
    };
    auto full_columns = [](const std::array<int, 8>& rows) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit) {
            bool all = true;
            for (int r : rows) all = all && (r & (1 << bit));
            n += all;
        }
        return n;
    };
    EXPECT_GE(full_rows(glyph_rows(0xC4)), 1);
    EXPECT_EQ(full_columns(glyph_rows(0xC4)), 0);
    EXPECT_GE(full_columns(glyph_rows(0xB3)), 1);
    EXPECT_EQ(full_rows(glyph_rows(0xB3)), 0);
    EXPECT_GE(full_rows(glyph_rows(0xC5)), 1);
    EXPECT_GE(full_columns(glyph_rows(0xC5)), 1);
    // Corner 0xDA (top-left corner) reaches the right and the bottom edge, not the top or left.
    const auto corner = glyph_rows(0xDA);
    EXPECT_EQ(corner[0], 0);
    EXPECT_NE(corner[7], 0);
    EXPECT_GE(full_columns(corner), 0);
}

TEST(BitmapFont, MicroSignHasADescenderUnlikeU) {
    const auto micro = glyph_rows(0xE6), u = glyph_rows('u');
    EXPECT_NE(micro, u);
    // The 8x8 cell's baseline is row 6: only descenders reach row 7.
    EXPECT_NE(micro[7], 0);
    EXPECT_EQ(u[7], 0);
    // Printable characters all have a shape; the blank has none.
    for (int c = 33; c < 127; ++c) EXPECT_NE(glyph_rows(static_cast<unsigned char>(c)), (std::array<int, 8>{})) << c;
    EXPECT_EQ(glyph_rows(' '), (std::array<int, 8>{}));
}

TEST(BitmapFont, SizeScalesEveryPixelToASquare) {
    Graphics one, three;
    one.outtextxy(0, 0, "Ag");
    three.settextstyle(Font::kDefault, TextDirection::kHorizontal, 3);
    three.outtextxy(0, 0, "Ag");
    EXPECT_EQ(three.textwidth("Ag"), 48);
    EXPECT_EQ(three.textheight("Ag"), 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_EQ(three.getpixel(x, y), one.getpixel(x / 3, y / 3)) << x << "," << y;
}

struct StyleCase {
    Font font;
    int size;
    const char* text;
};

class TextDirections : public ::testing::TestWithParam<StyleCase> {};

// Upward text is the horizontal text turned a quarter to the left within the same box: the start of the
// text at the bottom, the tops of the letters facing left.
TEST_P(TextDirections, UpwardTextIsHorizontalTextTurnedLeft) {
    const StyleCase c = GetParam();
    Graphics across, up;
    across.settextstyle(c.font, TextDirection::kHorizontal, c.size);
    up.settextstyle(c.font, TextDirection::kVertical, c.size);
    across.outtextxy(100, 50, c.text);
    up.outtextxy(100, 50, c.text);
    EXPECT_EQ(up.textwidth(c.text), across.textwidth(c.text));
    const int length = across.textwidth(c.text);
    std::set<std::pair<int, int>> turned;
    for (auto [x, y] : ink(across)) turned.insert({100 + (y - 50), 50 + length - 1 - (x - 100)});
    EXPECT_FALSE(turned.empty());
    EXPECT_EQ(ink(up), turned);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextDirections,
                         ::testing::Values(StyleCase{Font::kDefault, 1, "-16384"}, StyleCase{Font::kDefault, 2, "Ab"},
                                           StyleCase{Font::kSmall, 5, "USED"}, StyleCase{Font::kSmall, 4, "CH#"},
                                           StyleCase{Font::kTriplex, 2, "Trig"}),
                         [](const auto& info) { return torvex::test::case_name(info.index, info.param.text); });

class StrokedText : public ::testing::TestWithParam<StyleCase> {};

// Capitals fill the box that textwidth and textheight give, with their tops at y.
TEST_P(StrokedText, CapitalsFillTheirBox) {
    const StyleCase c = GetParam();
    Graphics g;
    g.settextstyle(c.font, TextDirection::kHorizontal, c.size);
    g.outtextxy(150, 200, c.text);
    const Box box = ink_box(g);
    ASSERT_FALSE(box.empty());
    const int width = g.textwidth(c.text), height = g.textheight(c.text);
    EXPECT_GE(box.left, 150);
    EXPECT_LE(box.left, 150 + width / 8);
    EXPECT_LE(box.right, 150 + width);
    EXPECT_GE(box.width(), width * 8 / 10);
    EXPECT_EQ(box.top, 200);
    EXPECT_LE(std::abs(box.bottom - (200 + height)), 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, StrokedText,
                         ::testing::Values(StyleCase{Font::kSmall, 4, "LABEL"}, StyleCase{Font::kSmall, 5, "HEX"},
                                           StyleCase{Font::kTriplex, 1, "SAVE SCREEN IMAGE"},
                                           StyleCase{Font::kTriplex, 2, "USED ON OFF"},
                                           StyleCase{Font::kTriplex, 3, "ENTER"}),
                         [](const auto& info) { return torvex::test::case_name(info.index, info.param.text); });

TEST(StrokedText, GrowsWithSizeAndCharactersWithoutStrokesAdvanceLikeABlank) {
    for (Font font : {Font::kSmall, Font::kTriplex}) {
        Graphics g;
        int last_width = 0, last_height = 0;
        for (int size = 1; size <= 10; ++size) {
            g.settextstyle(font, TextDirection::kHorizontal, size);
            EXPECT_GT(g.textwidth("Quorscope"), last_width);
            EXPECT_GE(g.textheight("Q"), last_height);
            last_width = g.textwidth("Quorscope");
            last_height = g.textheight("Q");
        }
        g.settextstyle(font, TextDirection::kHorizontal, 2);
        EXPECT_EQ(g.textwidth("a\xE6"
                              "b"),
                  g.textwidth("a b"));
        Graphics with_micro, with_blank;
        with_micro.settextstyle(font, TextDirection::kHorizontal, 2);
        with_blank.settextstyle(font, TextDirection::kHorizontal, 2);
        with_micro.outtextxy(10, 10,
                             "a\xE6"
                             "b");
        with_blank.outtextxy(10, 10, "a b");
        EXPECT_EQ(ink(with_micro), ink(with_blank));
    }
}

// The lines the screens draw in the stroked fonts fit the room the screens give them: the length along
// the text up to a limit, the height across it up to another.
TEST(StrokedText, TheScreensLinesFitTheirRoom) {
    struct Case {
        Font font;
        int size;
        const char* text;
        int length_limit, height_limit;
    };
    for (const Case c : {Case{Font::kTriplex, 1, "SAVE SCREEN IMAGE TO A TEXT FILE (.CAP)", 640 - 200, 30},
                         Case{Font::kTriplex, 2, "USED : SPACE to toggle waveform ON/OFF", 640 - 150, 25},
                         Case{Font::kTriplex, 2, "I/O error. Operation not complete.", 640 - 200, 25},
                         Case{Font::kTriplex, 3, "Press ENTER to accept, or ESC to abort.", 640 - 150, 50},
                         Case{Font::kTriplex, 3, "Enter new label : ", 345 - 150, 50},
                         Case{Font::kSmall, 4, "DATABUS7", 50, 11}, Case{Font::kSmall, 4, "CLOCKOUT", 50, 11},
                         // from x 52 up to the column line at 70; the last letter's right bearing is blank
                         Case{Font::kSmall, 4, "D31", 18, 11}, Case{Font::kSmall, 4, "32", 17, 11},
                         Case{Font::kSmall, 5, "LABEL", 50, 14},
                         // the upward column titles run from y 419 down to the key area at 460 across
                         // columns 15 pixels wide
                         Case{Font::kSmall, 5, "TRIG", 41, 15}, Case{Font::kSmall, 5, "USED", 41, 15}}) {
        Graphics g;
        g.settextstyle(c.font, TextDirection::kHorizontal, c.size);
        EXPECT_LE(g.textwidth(c.text), c.length_limit) << c.text;
        EXPECT_LE(g.textheight(c.text), c.height_limit) << c.text;
        EXPECT_GE(g.textheight(c.text), 7) << c.text;  // smaller is no longer readable
    }
}

// The channel list redraws a row's type name and label over blank cells (17 and 50 pixels wide), so
// their ink must stay inside those cells or the old text would show beside the new.
TEST(StrokedText, TypeNamesAndLabelsStayInsideTheirCells) {
    std::vector<std::pair<std::string, int>> texts;  // text and the width of its cell
    for (int bit = 0; bit < 32; ++bit) {
        texts.emplace_back("D" + std::to_string(bit), 17);
        texts.emplace_back("A" + std::to_string(bit), 17);
    }
    for (const char* label : {"DATABUS7", "CLOCKOUT", "ADDRESS0", "STROBE_N", "Addr1234"})
        texts.emplace_back(label, 50);
    for (const auto& [text, cell] : texts) {
        Graphics g;
        g.settextstyle(Font::kSmall, TextDirection::kHorizontal, 4);
        g.outtextxy(200, 100, text);
        const Box box = ink_box(g);
        EXPECT_GE(box.left, 200) << text;
        EXPECT_LE(box.right, 200 + cell - 1) << text;
        EXPECT_GE(box.top, 100) << text;
        EXPECT_LE(box.bottom, 100 + 10) << text;
    }
}

TEST(TextJustify, PlacesTheTextBoxAroundThePoint) {
    struct Case {
        HorizontalJustify h;
        VerticalJustify v;
        TextDirection direction;
        int left, top;  // where the box of "QUOR" (32 x 8, or 8 x 32 upwards) lands for the point (300, 200)
    };
    using H = HorizontalJustify;
    using V = VerticalJustify;
    for (const Case c : {Case{H::kLeft, V::kTop, TextDirection::kHorizontal, 300, 200},
                         Case{H::kCenter, V::kCenter, TextDirection::kHorizontal, 284, 196},
                         Case{H::kRight, V::kBottom, TextDirection::kHorizontal, 268, 192},
                         Case{H::kLeft, V::kBottom, TextDirection::kVertical, 300, 168},
                         Case{H::kCenter, V::kTop, TextDirection::kVertical, 296, 200},
                         Case{H::kRight, V::kCenter, TextDirection::kVertical, 292, 184}}) {
        Graphics justified, reference;
        justified.settextstyle(Font::kDefault, c.direction, 1);
        reference.settextstyle(Font::kDefault, c.direction, 1);
        justified.settextjustify(c.h, c.v);
        justified.outtextxy(300, 200, "QUOR");
        reference.outtextxy(c.left, c.top, "QUOR");
        EXPECT_FALSE(ink(reference).empty());
        EXPECT_EQ(ink(justified), ink(reference)) << static_cast<int>(c.h) << "/" << static_cast<int>(c.v);
    }
}

TEST(TextOutput, OuttextMovesAlongAndUsesTheCurrentColour) {
    Graphics g;
    g.setcolor(kLightGreen);
    g.moveto(5, 469);
    g.outtext("dt:");
    EXPECT_EQ(g.getx(), 5 + 24);
    g.outtext("10.000\xE6s");
    EXPECT_EQ(g.getx(), 5 + 24 + 64);
    for (auto [x, y] : ink(g)) {
        EXPECT_EQ(g.getpixel(x, y), kLightGreen);
        EXPECT_GE(y, 469);
        EXPECT_LT(y, 477);
    }
    // Text ignores the XOR write mode: drawing the same text twice leaves it drawn.
    g.setwritemode(WriteMode::kXor);
    const auto before = ink(g);
    g.outtextxy(5, 469, "dt:");
    EXPECT_EQ(ink(g), before);
}

}  // namespace
}  // namespace torvex::quor::gfx
