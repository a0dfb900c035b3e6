// The channel list on the left of every screen: number, used, trigger, type and label of each channel.
#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/screen_geometry.h"

namespace torvex::quor {

using gfx::Font;
using gfx::TextDirection;

namespace {

// Paints the channel table from s.state.channels. draw_channel_list rebuilds the whole table for
// row 0 or repaints a single row, and either way finishes with the grid. The blank and crossed
// cells come from blank_cell and cross_cell, are held in one shared ListImages, and are put down
// by draw_row to cover a cell's old contents before new text goes on top.
gfx::Image blank_cell(int width, int height) {
    return gfx::Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), gfx::kBlack)};
}

// An 11x11 cell with a green cross from (0,0) to (9,9) and from (9,0) to (0,9).
gfx::Image cross_cell() {
    // The loop bound below is written for exactly this size; a changed cell size has to stop here
    // and be matched by hand.
    static_assert(kListCrossWidth == 11 && kListCellHeight == 11);
    gfx::Image img = blank_cell(kListCrossWidth, kListCellHeight);
    for (int k = 0; k <= 9; ++k) {
        // Pixels lie row after row, kListCrossWidth apart: k = 2 sets indices 2 * 11 + 2 = 24 and
        // 2 * 11 + 7 = 29. Row 10 and column 10 stay black.
        img.pixels[static_cast<std::size_t>(k * kListCrossWidth + k)] = gfx::kLightGreen;
        img.pixels[static_cast<std::size_t>(k * kListCrossWidth + (9 - k))] = gfx::kLightGreen;
    }
    return img;
}

// Each blank image has the size of the cell it wipes, and the two cross images match, so either
// one fully covers the other.
struct ListImages {
    gfx::Image blank_cross = blank_cell(kListCrossWidth, kListCellHeight);
    gfx::Image cross = cross_cell();
    gfx::Image blank_type = blank_cell(kListTypeWidth, kListCellHeight);
    gfx::Image blank_label = blank_cell(kListLabelWidth, kListCellHeight);
};

const ListImages& images() {
    // Built on the first call and reused by every later draw.
    static const ListImages kImages;
    return kImages;
}

void draw_grid(gfx::Graphics& g) {
    g.setcolor(gfx::kLightGray);
    for (int x : kListColumnX) g.line(x, kListColumnLineTop, x, kListColumnLineBottom);
    // Runs up to and including kChannelCount, because n rows need n + 1 lines.
    for (int k = 0; k <= kChannelCount; ++k)
        g.line(kListColumnX[0], list_grid_line_y(k), kListColumnX[5], list_grid_line_y(k));
}

// c counts from 1 and is not checked here; draw_channel_list lets only 1 to kChannelCount through.
void draw_row(Session& s, int c) {
    auto& g = s.gfx;
    const auto& ch = s.state.channels[static_cast<std::size_t>(c - 1)];
    const auto& im = images();
    use_font(g, Font::kSmall, 4);
    const int text_y = list_text_y(c);
    g.putimage(kListLabelX, text_y, im.blank_label);
    text_at(g, kListLabelX, text_y, gfx::kYellow, ch.label.text());
    g.putimage(kListTypeX, text_y, im.blank_type);
    text_at(g, kListTypeX, text_y, gfx::kYellow, channel_type_name(ch.type));
    g.putimage(kListUsedX, list_cell_y(c), ch.used ? im.cross : im.blank_cross);
    // dont_care wins over trigger_level: the cross is shown and the stored level stays hidden
    // until dont_care is cleared.
    if (ch.dont_care) {
        g.putimage(kListTrigX, list_cell_y(c), im.cross);
    } else {
        g.putimage(kListTrigX, list_cell_y(c), im.blank_cross);
        // The digit stands a pixel above the blank cell; clear the whole cell so no old digit shows.
        black_bar(g, kListColumnX[2] + 1, list_row_top(c) + 1, kListColumnX[3] - 1, list_row_bottom(c) - 1);
        text_at(g, kListTrigDigitX, text_y, gfx::kYellow, ch.trigger_level ? "1" : "0");
    }
}

}  // namespace

// A row that is neither 0 nor a channel number repaints the grid alone.
void draw_channel_list(Session& s, int row) {
    auto& g = s.gfx;
    if (row == 0) {
        black_bar(g, kListArea.left, kListArea.top, kListArea.right, kListArea.bottom);
        use_font(g, Font::kSmall, 5, TextDirection::kVertical);
        g.setcolor(gfx::kLightGray);
        g.outtextxy(kListTitleX[0], kListTitleY, "CH#");
        g.outtextxy(kListTitleX[1], kListTitleY, "USED");
        g.outtextxy(kListTitleX[2], kListTitleY, "TRIG");
        g.outtextxy(kListTitleX[3], kListTitleY, "TYPE");
        // Back to horizontal text, since the vertical direction set for the four narrow titles
        // would otherwise carry over to LABEL and the rows.
        use_font(g, Font::kSmall, 5);
        g.outtextxy(kListTitleX[4], kListTitleY, "LABEL");
        use_font(g, Font::kSmall, 4);
        for (int c = 1; c <= kChannelCount; ++c)
            text_at(g, kListNumberX, list_text_y(c), gfx::kWhite, std::to_string(c));
        for (int c = 1; c <= kChannelCount; ++c) draw_row(s, c);
    } else if (row >= 1 && row <= kChannelCount) {
        draw_row(s, row);
    }
    // Last, so that lines wiped by the bar or recoloured by the editor's cursor frame are
    // restored.
    draw_grid(g);
}

}  // namespace torvex::quor
