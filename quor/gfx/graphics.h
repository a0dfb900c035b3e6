// The drawing API quor's screens use: colours, write modes, lines, bars, rectangles, images, palette and
// text in the 8x8 font and the stroked fonts, over one Framebuffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "quor/gfx/framebuffer.h"
#include "quor/gfx/palette.h"

namespace torvex::quor::gfx {

// How lines (line, lineto, rectangle) combine with the screen. Pixels, bars, images and text ignore it.
enum class WriteMode { kCopy, kXor };

// How putimage combines an image with the screen.
enum class PutMode { kCopy, kXor, kOr, kAnd, kNot };

enum class FillStyle { kEmpty, kSolid };

enum class LineStyle { kSolid, kDotted, kCenter, kDashed, kUser };

enum class Font { kDefault, kTriplex, kSmall };
enum class TextDirection { kHorizontal, kVertical };  // vertical text reads upwards
enum class HorizontalJustify { kLeft, kCenter, kRight };
enum class VerticalJustify { kBottom, kCenter, kTop };

// A rectangle of colour numbers cut from the screen by getimage.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row, width * height colour numbers
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class Graphics {
public:
    Graphics();

    Framebuffer& framebuffer() { return framebuffer_; }
    const Framebuffer& framebuffer() const { return framebuffer_; }
    const Palette& palette() const { return palette_; }

    // Colours are numbers 0..15; higher bits are ignored.
    void setcolor(int colour) { colour_ = colour & 15; }
    int getcolor() const { return colour_; }
    // The background colour is palette entry 0: it takes the register value of the given colour.
    void setbkcolor(int colour);
    void setfillstyle(FillStyle style, int colour) {
        fill_style_ = style;
        fill_colour_ = colour & 15;
    }
    void setwritemode(WriteMode mode) { write_mode_ = mode; }
    // pattern is used with LineStyle::kUser; thickness is 1 or 3 pixels.
    void setlinestyle(LineStyle style, std::uint16_t pattern = 0xFFFF, int thickness = 1);

    void putpixel(int x, int y, int colour) { framebuffer_.set_pixel(x, y, colour & 15); }
    int getpixel(int x, int y) const { return framebuffer_.pixel(x, y); }

    // The current position, moved by moveto and lineto.
    void moveto(int x, int y) {
        cp_x_ = x;
        cp_y_ = y;
    }
    int getx() const { return cp_x_; }
    int gety() const { return cp_y_; }
    void line(int x1, int y1, int x2, int y2);  // both ends included; the current position stays
    void lineto(int x, int y);                  // line from the current position, which moves to (x, y)
    void rectangle(int left, int top, int right, int bottom);
    // Filled with the fill colour (solid) or colour 0, the background (empty); corners in any order,
    // both included; no outline.
    void bar(int left, int top, int right, int bottom);
    // Fills the screen with colour 0 and moves the current position to (0, 0).
    void cleardevice();

    void settextstyle(Font font, TextDirection direction, int size);
    // Places the box the text fills against the point given to outtextxy: its left edge, centre or right
    // edge on x, its top, centre or bottom on y (left and top unless set). Horizontal text fills textwidth
    // x textheight; upward text textheight x textwidth, its first character at the bottom and the tops of
    // the letters facing left. A stroked font's box runs from the top of the capitals to the baseline;
    // descenders hang below it.
    void settextjustify(HorizontalJustify horizontal, VerticalJustify vertical);
    // Text is bytes in code page 437. Drawn in the current colour; the stroked fonts draw the printable
    // ASCII characters and advance by a blank's width for the rest.
    void outtextxy(int x, int y, std::string_view text);
    // Draws at the current position; horizontal left-justified text moves it along by the text's width.
    void outtext(std::string_view text);
    // Along the text's direction and across it, in pixels, in the current font and size.
    int textwidth(std::string_view text) const;
    int textheight(std::string_view text) const;

    // Corners in any order; the part outside the screen reads as colour 0.
    Image getimage(int left, int top, int right, int bottom) const;
    void putimage(int left, int top, const Image& image, PutMode mode = PutMode::kCopy);

    // Register values are six bits (see palette.h).
    void setpalette(int colour, int register_value);
    void setallpalette(const Palette& palette);
    Palette getpalette() const { return palette_; }

private:
    void plot_line_pixel(int x, int y);
    void draw_line(int x1, int y1, int x2, int y2);
    void draw_thin_line(int x1, int y1, int x2, int y2);
    bool line_pattern_bit();

    Framebuffer framebuffer_;
    Palette palette_ = kDefaultPalette;
    int colour_ = kWhite;
    FillStyle fill_style_ = FillStyle::kSolid;
    int fill_colour_ = kWhite;
    WriteMode write_mode_ = WriteMode::kCopy;
    LineStyle line_style_ = LineStyle::kSolid;
    std::uint16_t line_pattern_ = 0xFFFF;
    int line_thickness_ = 1;
    int pattern_step_ = 0;
    int cp_x_ = 0, cp_y_ = 0;
    Font font_ = Font::kDefault;
    TextDirection direction_ = TextDirection::kHorizontal;
    int text_size_ = 1;
    HorizontalJustify justify_h_ = HorizontalJustify::kLeft;
    VerticalJustify justify_v_ = VerticalJustify::kTop;
};

}  // namespace torvex::quor::gfx
