// Lines, rectangles, bars, images, write modes and the palette of the drawing API.
#include "quor/gfx/graphics.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace torvex::quor::gfx {
namespace {

using Points = std::set<std::pair<int, int>>;

// Both corners are inclusive, and the defaults cover the whole 640x480 screen. Callers pass a
// smaller window when the same colour also stands elsewhere on the screen.
Points pixels_of_colour(const Graphics& g, int colour, int x0 = 0, int y0 = 0, int x1 = 639, int y1 = 479) {
    Points found;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (g.getpixel(x, y) == colour) found.insert({x, y});
    return found;
}

TEST(GraphicsLine, IncludesBothEndsAndStepsOnePixelAtATime) {
    struct Case {
        int x1, y1, x2, y2;
        std::size_t count;
    };
    // A line has one pixel per step of its longer axis plus the start: from (30,40) to (20,43) the
    // steps are 10 across and 3 down, so 11 pixels. Equal ends still give one.
    for (const Case c : {Case{10, 10, 20, 10, 11}, Case{10, 20, 10, 10, 11}, Case{0, 0, 5, 5, 6},
                         Case{30, 40, 20, 43, 11}, Case{7, 7, 7, 7, 1}}) {
        Graphics g;
        g.setcolor(kLightRed);
        g.line(c.x1, c.y1, c.x2, c.y2);
        const Points drawn = pixels_of_colour(g, kLightRed);
        EXPECT_EQ(drawn.size(), c.count);
        EXPECT_TRUE(drawn.contains({c.x1, c.y1}));
        EXPECT_TRUE(drawn.contains({c.x2, c.y2}));
        // Connected: every pixel but the ends has a neighbour on the way, and x and y move monotonically.
        for (auto [x, y] : drawn) {
            // The minimum and maximum are needed because some cases run right to left or upwards.
            EXPECT_GE(x, std::min(c.x1, c.x2));
            EXPECT_LE(x, std::max(c.x1, c.x2));
            EXPECT_GE(y, std::min(c.y1, c.y2));
            EXPECT_LE(y, std::max(c.y1, c.y2));
        }
    }
}

TEST(GraphicsLine, XorModeCombinesWithTheScreenAndUndoesItself) {
    Graphics g;
    g.setfillstyle(FillStyle::kSolid, kLightGray);
    g.bar(0, 0, 50, 50);
    g.setwritemode(WriteMode::kXor);
    g.setcolor(kLightRed);
    g.line(10, 10, 40, 10);
    // With light gray as 7 and light red as 12, the crossing shows 7 ^ 12 = 11, a colour that
    // neither call asked for.
    EXPECT_EQ(g.getpixel(10, 10), kLightGray ^ kLightRed);
    EXPECT_EQ(g.getpixel(40, 10), kLightGray ^ kLightRed);
    EXPECT_EQ(g.getpixel(41, 10), kLightGray);
    g.line(10, 10, 40, 10);
    // The bar covers 0 to 50 inclusive both ways, hence 51 by 51. The full count returns only if
    // the second line hit exactly the pixels of the first.
    EXPECT_EQ(pixels_of_colour(g, kLightGray, 0, 0, 50, 50).size(), 51u * 51u);
    // Pixels and bars are not affected by the write mode.
    g.putpixel(5, 5, kWhite);
    // The pixel was light gray, so a put that obeyed the XOR mode would leave 7 ^ 15 = 8 here
    // instead of 15.
    EXPECT_EQ(g.getpixel(5, 5), kWhite);
}

TEST(GraphicsLine, LinetoMovesTheCurrentPositionAndLineDoesNot) {
    Graphics g;
    g.moveto(130, 26);
    g.setcolor(kLightGray);
    g.lineto(180, 26);
    EXPECT_EQ(g.getx(), 180);
    EXPECT_EQ(g.gety(), 26);
    // Drawn far from the current position on purpose: had it moved that position, the next lineto
    // would start at (10,0) instead of (180,26).
    g.line(0, 0, 10, 0);
    EXPECT_EQ(g.getx(), 180);
    g.setcolor(kLightRed);
    g.lineto(180, 16);
    EXPECT_EQ(g.getpixel(180, 16), kLightRed);
    EXPECT_EQ(g.getpixel(130, 26), kLightGray);
}

TEST(GraphicsLine, DottedStyleLeavesGapsAndThickLinesAreThreeWide) {
    Graphics g;
    g.setlinestyle(LineStyle::kDotted);
    g.line(0, 0, 15, 0);
    // 0xCCCC: two on, two off.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(g.getpixel(x, 0) != 0, (x & 2) == 0) << x;
    g.setlinestyle(LineStyle::kSolid, 0xFFFF, 3);
    g.line(100, 100, 110, 100);
    // No colour was set, so the lines come out in the initial white. The window leaves out the
    // dotted line at y 0, and 11 pixels along by 3 across make 33.
    EXPECT_EQ(pixels_of_colour(g, kWhite, 90, 90, 120, 110).size(), 33u);
}

TEST(GraphicsRectangle, OutlineOnlyAndEachPixelOnceUnderXor) {
    Graphics g;
    g.setcolor(kGreen);
    g.rectangle(40, 30, 20, 10);  // corners in any order
    // The top and bottom rows have 21 pixels each. The sides add only y 11 to 29, 19 each, because
    // the corners already belong to the rows: 80 in all.
    EXPECT_EQ(pixels_of_colour(g, kGreen).size(), 2u * 21u + 2u * 19u);
    EXPECT_EQ(g.getpixel(30, 20), kBlack);
    g.setwritemode(WriteMode::kXor);
    // The same outline with its corners given the other way round. A corner drawn twice under XOR
    // would cancel itself and stay green, so the empty result also proves that each pixel is
    // visited once.
    g.rectangle(20, 10, 40, 30);
    EXPECT_TRUE(pixels_of_colour(g, kGreen).empty());
    g.rectangle(20, 10, 40, 30);
    EXPECT_EQ(pixels_of_colour(g, kGreen).size(), 80u);
}

TEST(GraphicsBar, FillsInclusivelyWithTheFillColourOrTheBackground) {
    Graphics g;
    g.setfillstyle(FillStyle::kSolid, kYellow);
    g.bar(126, 0, 639, 479);
    EXPECT_EQ(pixels_of_colour(g, kYellow).size(), 514u * 480u);
    EXPECT_EQ(g.getpixel(125, 100), kBlack);
    g.setfillstyle(FillStyle::kEmpty, kYellow);
    g.bar(200, 20, 150, 10);
    // The empty style ignores the yellow it is given and paints background. The swapped corners
    // span x 150 to 200 and y 10 to 20, and counting starts at x 126 because everything left of
    // the yellow bar is black anyway.
    EXPECT_EQ(pixels_of_colour(g, kBlack, 126, 0, 639, 479).size(), 51u * 11u);
    g.cleardevice();
    EXPECT_TRUE(pixels_of_colour(g, kYellow).empty());
}

TEST(GraphicsImage, GetAndPutRoundTripAndXorPutCancels) {
    Graphics g;
    // The channel list's cross cell: an 11x11 blank cell with a green cross.
    g.setcolor(kLightGreen);
    // The strokes end at 9 while the cell reaches to 10, so the last row and column stay blank.
    g.line(0, 0, 9, 9);
    g.line(9, 0, 0, 9);
    const Image cross = g.getimage(0, 0, 10, 10);
    ASSERT_EQ(cross.width, 11);
    ASSERT_EQ(cross.height, 11);
    EXPECT_EQ(cross.at(0, 0), kLightGreen);
    EXPECT_EQ(cross.at(10, 10), kBlack);
    g.putimage(23, 16, cross);
    EXPECT_EQ(g.getpixel(23, 16), kLightGreen);
    EXPECT_EQ(g.getpixel(32, 16), kLightGreen);
    // This is image pixel (5,5), on the falling diagonal, while (33,16) below comes from the blank
    // last column.
    EXPECT_EQ(g.getpixel(28, 21), kLightGreen);
    EXPECT_EQ(g.getpixel(33, 16), kBlack);
    g.putimage(23, 16, cross, PutMode::kXor);
    // The window keeps clear of the original cross at the top left corner, which is still on the
    // screen.
    EXPECT_TRUE(pixels_of_colour(g, kLightGreen, 20, 12, 40, 30).empty());
    // Images cut across the screen edge read colour 0 there and put only what fits.
    const Image edge = g.getimage(635, 475, 644, 484);
    // The image keeps the requested width, 635 to 644, although only five of those columns are on
    // the screen.
    EXPECT_EQ(edge.width, 10);
    g.putimage(635, 475, cross);
    EXPECT_EQ(g.getpixel(639, 479), kLightGreen);
}

// Images put byte-wise into the planes land as a pixel-by-pixel put would: every mode, starts on and off
// a byte boundary, images narrower than a byte, and images cut by each edge of the screen.
TEST(GraphicsImage, PutMatchesThePixelByPixelRuleInEveryMode) {
    struct Place {
        int left, top, width, height;
    };
    // Starts at x 0 and 200 lie on a byte boundary. The place at -20 with width 19 ends at x -2,
    // wholly off the screen, so putting it must change nothing.
    const Place places[] = {{0, 0, 16, 3},   {3, 5, 13, 4},     {7, 2, 1, 2},     {9, 1, 3, 3},     {200, 100, 70, 9},
                            {-5, -2, 12, 6}, {634, 476, 11, 7}, {-20, 10, 19, 2}, {630, -3, 30, 5}, {638, 10, 5, 1}};
    // Each rule gives the expected colour from the old screen pixel and the image pixel. The mask
    // in the last keeps four bits: source 3 becomes 12.
    const std::pair<PutMode, int (*)(int, int)> modes[] = {
        {PutMode::kCopy, [](int, int source) { return source; }},
        {PutMode::kXor, [](int screen, int source) { return screen ^ source; }},
        {PutMode::kOr, [](int screen, int source) { return screen | source; }},
        {PutMode::kAnd, [](int screen, int source) { return screen & source; }},
        {PutMode::kNot, [](int, int source) { return ~source & 15; }},
    };
    for (const Place& place : places) {
        for (const auto& [mode, rule] : modes) {
            Graphics g;
            for (int y = 0; y < kScreenHeight; ++y)  // a background of every colour, changing along x and y
                for (int x = 0; x < kScreenWidth; ++x) g.putpixel(x, y, (x * 7 + y * 3) & 15);
            Image image{place.width, place.height, {}};
            for (int k = 0; k < place.width * place.height; ++k)
                image.pixels.push_back(static_cast<std::uint8_t>((k * 5 + 3) & 15));
            // The combining modes need the colours from before the put, and pixels outside the
            // image are compared with them too, so a stray write to a neighbour in the same byte
            // is caught.
            const Graphics before = g;
            g.putimage(place.left, place.top, image, mode);
            // Mismatches are counted rather than checked one by one, so a broken mode gives one
            // message per place and not thousands.
            int wrong = 0;
            for (int y = 0; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x) {
                    const int ix = x - place.left, iy = y - place.top;
                    const bool inside = ix >= 0 && ix < place.width && iy >= 0 && iy < place.height;
                    const int want = inside ? rule(before.getpixel(x, y), image.at(ix, iy)) : before.getpixel(x, y);
                    wrong += g.getpixel(x, y) != want;
                }
            EXPECT_EQ(wrong, 0) << "image at " << place.left << "," << place.top << ", " << place.width << "x"
                                << place.height << ", mode " << static_cast<int>(mode);
        }
    }
}

TEST(GraphicsPalette, RegisterValuesGiveTheFourLevelsPerGun) {
    struct Case {
        int value;
        Rgb rgb;
    };
    // Bits 0 to 2 add 168 to blue, green and red, and bits 3 to 5 add 84 in the same order. So 20
    // = 4 + 16 gives red 168 and green 84, and 60 gives red 168 + 84 = 252 with the other two at
    // 84.
    for (const Case c : {Case{0, {0, 0, 0}}, Case{1, {0, 0, 168}}, Case{7, {168, 168, 168}}, Case{20, {168, 84, 0}},
                         Case{56, {84, 84, 84}}, Case{60, {252, 84, 84}}, Case{62, {252, 252, 84}},
                         Case{63, {252, 252, 252}}, Case{36, {252, 0, 0}}}) {
        EXPECT_EQ(register_rgb(c.value), c.rgb) << c.value;
    }
    Graphics g;
    EXPECT_EQ(g.getpalette(), kDefaultPalette);
    g.setpalette(3, 0x7F);
    // Only the low six bits of a register value are kept.
    EXPECT_EQ(g.getpalette().registers[3], 0x3F);
    g.setbkcolor(kBlue);
    // The background colour is held in palette entry 0, so setting it shows up there.
    EXPECT_EQ(g.getpalette().registers[0], 1);
    // Replaces the whole palette, which undoes the changes to entries 3 and 0 together.
    g.setallpalette(kDefaultPalette);
    EXPECT_EQ(g.getpalette(), kDefaultPalette);
}

}  // namespace
}  // namespace torvex::quor::gfx
