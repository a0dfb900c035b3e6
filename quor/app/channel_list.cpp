// The channel list on the left of every screen: number, used, trigger, type and label of each channel.
#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/screen_geometry.h"

namespace torvex::quor {

using gfx::Font;
using gfx::TextDirection;

namespace {

gfx::Image blank_cell(int width, int height) {
    return gfx::Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), gfx::kBlack)};
}

// An 11x11 cell with a green cross from (0,0) to (9,9) and from (9,0) to (0,9).
gfx::Image cross_cell() {
    gfx::Image img = blank_cell(11, 11);
    for (int k = 0; k <= 9; ++k) {
        img.pixels[static_cast<std::size_t>(k * 11 + k)] = gfx::kLightGreen;
        img.pixels[static_cast<std::size_t>(k * 11 + (9 - k))] = gfx::kLightGreen;
    }
    return img;
}

struct ListImages {
    gfx::Image blank11 = blank_cell(11, 11);
    gfx::Image cross = cross_cell();
    gfx::Image blank17 = blank_cell(17, 11);
    gfx::Image blank50 = blank_cell(50, 11);
};

const ListImages& images() {
    static const ListImages kImages;
    return kImages;
}

void draw_grid(gfx::Graphics& g) {
    g.setcolor(gfx::kLightGray);
    for (int x : kListColumnX) g.line(x, 1, x, 416);
    for (int k = 0; k <= kChannelCount; ++k) g.line(0, list_grid_line_y(k), 125, list_grid_line_y(k));
}

void draw_row(Session& s, int c) {
    auto& g = s.gfx;
    const auto& ch = s.state.channels[static_cast<std::size_t>(c - 1)];
    const auto& im = images();
    use_font(g, Font::kSmall, 4);
    g.putimage(75, 13 * c - 11, im.blank50);
    text_at(g, 75, 13 * c - 11, gfx::kYellow, ch.label.text());
    g.putimage(52, 13 * c - 11, im.blank17);
    text_at(g, 52, 13 * c - 11, gfx::kYellow, channel_type_name(ch.type));
    g.putimage(23, 13 * c - 10, ch.used ? im.cross : im.blank11);
    if (ch.dont_care) {
        g.putimage(38, 13 * c - 10, im.cross);
    } else {
        g.putimage(38, 13 * c - 10, im.blank11);
        // The digit stands a pixel above the blank cell; clear the whole cell so no old digit shows.
        black_bar(g, kListColumnX[2] + 1, list_row_top(c) + 1, kListColumnX[3] - 1, list_row_bottom(c) - 1);
        text_at(g, 40, list_digit_y(c), gfx::kYellow, ch.trigger_level ? "1" : "0");
    }
}

}  // namespace

void draw_channel_list(Session& s, int row) {
    auto& g = s.gfx;
    if (row == 0) {
        black_bar(g, 0, 0, 125, 459);
        use_font(g, Font::kSmall, 5, TextDirection::kVertical);
        g.setcolor(gfx::kLightGray);
        g.outtextxy(1, kListTitleY, "CH#");
        g.outtextxy(20, kListTitleY, "USED");
        g.outtextxy(35, kListTitleY, "TRIG");
        g.outtextxy(50, kListTitleY, "TYPE");
        use_font(g, Font::kSmall, 5);
        g.outtextxy(75, kListTitleY, "LABEL");
        use_font(g, Font::kSmall, 4);
        for (int c = 1; c <= kChannelCount; ++c) text_at(g, 3, list_digit_y(c), gfx::kWhite, std::to_string(c));
        for (int c = 1; c <= kChannelCount; ++c) draw_row(s, c);
    } else if (row >= 1 && row <= kChannelCount) {
        draw_row(s, row);
    }
    draw_grid(g);
}

}  // namespace torvex::quor
