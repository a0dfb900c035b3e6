// The screens' geometry measured with the fonts they draw in: every value and cell stands inside the
// lines of its column and row, every clearing bar covers what it takes away and stops short of the lines,
// and no two texts overlap.
#include "quor/model/screen_geometry.h"

#include <gtest/gtest.h>

#include <string>

#include "quor/gfx/graphics.h"
#include "quor/model/analyser_data.h"

namespace torvex::quor {
namespace {

using gfx::Font;

struct Measure {
    explicit Measure(Font font, int size, gfx::TextDirection direction = gfx::TextDirection::kHorizontal) {
        g.settextstyle(font, direction, size);
    }
    int width(std::string_view text) const { return g.textwidth(text); }
    int height(std::string_view text) const { return g.textheight(text); }
    gfx::Graphics g;
};

// Left and right line of listing column k (the frame's sides at the ends).
std::pair<int, int> listing_column_lines(std::size_t k) {
    const int left = k == 0 ? kListingFrame.left : kListingColumnLineX[k - 1];
    const int right = k == std::size(kListingColumnLineX) ? kListingFrame.right : kListingColumnLineX[k];
    return {left, right};
}

TEST(ListingGeometry, EachValueAndItsClearingStayInsideItsColumn) {
    const Measure font(Font::kDefault, 1);
    // The widest text each column shows: offsets -16384..16383, 32-bit address and data, one character.
    const std::string widest[] = {"-16384", "ffffffff", "ffffffff", "  4294967295", "W"};
    static_assert(std::size(kListingFields) == std::size(kListingColumnLineX) + 1);
    for (std::size_t k = 0; k < std::size(kListingFields); ++k) {
        const ListingField& field = kListingFields[k];
        const auto [left_line, right_line] = listing_column_lines(k);
        EXPECT_LT(left_line, field.clear_left) << k;
        EXPECT_LT(field.clear_right, right_line) << k;
        EXPECT_LE(field.clear_left, field.text_x) << k;
        EXPECT_LE(field.text_x + font.width(widest[k]) - 1, field.clear_right) << k;
    }
}

TEST(ListingGeometry, LinesBetweenTheHeadingAndTheFrameAndTheHelpBelowIt) {
    const Measure font(Font::kDefault, 1);
    const int height = font.height("0");
    EXPECT_GT(kListingHeadingY, kListingFrame.top);
    EXPECT_LT(kListingHeadingY + height - 1, kListingHeadingLineY);
    EXPECT_EQ(kListingClearTop, kListingHeadingLineY + 1);
    EXPECT_GE(listing_line_y(1), kListingClearTop);
    EXPECT_LE(listing_line_y(kListingLines) + height - 1, kListingClearBottom);
    EXPECT_LT(kListingClearBottom, kListingFrame.bottom);
    for (int i = 1; i < kListingLines; ++i) EXPECT_GE(listing_line_y(i + 1) - listing_line_y(i), height) << i;
    EXPECT_GT(kListingHelpY[0], kListingFrame.bottom);
    for (std::size_t k = 1; k < std::size(kListingHelpY); ++k)
        EXPECT_GE(kListingHelpY[k] - kListingHelpY[k - 1], height) << k;
    EXPECT_LE(kListingHelpY[2] + height - 1, kWorkArea.bottom);
    // The longest help text of each column ends before the next column starts.
    const std::string longest[] = {"PgUp/PgDn-Scroll Window", "T-Trigger Point", "S-Save text file"};
    for (std::size_t k = 0; k < std::size(kListingHelpX); ++k) {
        const int next = k + 1 < std::size(kListingHelpX) ? kListingHelpX[k + 1] : kWorkArea.right + 1;
        EXPECT_LT(kListingHelpX[k] + font.width(longest[k]), next) << k;
    }
}

// The grid lines of row r are at list_row_top(r) and list_row_bottom(r); every cell stands between them
// and between its column's lines, so drawing or blanking a cell never takes a piece of the grid.
TEST(ChannelListGeometry, CellsAndTextsStandInsideTheGrid) {
    const Measure font(Font::kSmall, 4);
    const struct {
        const char* what;
        int x, width, column;
    } cells[] = {
        {"number", kListNumberX, font.width("32"), 0},  {"USED cross", kListUsedX, kListCrossWidth, 1},
        {"TRIG cross", kListTrigX, kListCrossWidth, 2}, {"TRIG digit", kListTrigDigitX, font.width("0"), 2},
        {"type", kListTypeX, kListTypeWidth, 3},        {"label", kListLabelX, kListLabelWidth, 4},
    };
    for (const auto& cell : cells) {
        EXPECT_GT(cell.x, kListColumnX[cell.column]) << cell.what;
        EXPECT_LT(cell.x + cell.width - 1, kListColumnX[cell.column + 1]) << cell.what;
    }
    EXPECT_LE(font.height("0"), kListCellHeight);
    for (int row = 1; row <= kChannelCount; ++row) {
        EXPECT_EQ(list_row_top(row), list_grid_line_y(row - 1));
        EXPECT_EQ(list_row_bottom(row), list_grid_line_y(row));
        for (const int top : {list_text_y(row), list_cell_y(row)}) {
            EXPECT_GT(top, list_row_top(row)) << row;
            EXPECT_LT(top + kListCellHeight - 1, list_row_bottom(row)) << row;
        }
    }
    EXPECT_EQ(kListColumnLineTop, list_grid_line_y(0));
    EXPECT_EQ(kListColumnLineBottom + 1, list_grid_line_y(kChannelCount));
    EXPECT_EQ(kListArea.right, kListColumnX[std::size(kListColumnX) - 1]);
    EXPECT_EQ(kWorkArea.left, kListArea.right + 1);
}

TEST(ChannelListGeometry, TitlesStandBelowTheGridInsideTheListArea) {
    const Measure upright(Font::kSmall, 5, gfx::TextDirection::kVertical);
    const Measure across(Font::kSmall, 5);
    EXPECT_GT(kListTitleY, list_grid_line_y(kChannelCount) + 1);
    // Upright text runs down the screen from its y for its length.
    for (const char* title : {"CH#", "USED", "TRIG", "TYPE"})
        EXPECT_LE(kListTitleY + upright.width(title) - 1, kListArea.bottom) << title;
    EXPECT_LE(kListTitleY + across.height("LABEL") - 1, kListArea.bottom);
    EXPECT_LE(kListTitleX[4] + across.width("LABEL") - 1, kListArea.right);
}

TEST(ChannelEditorGeometry, HelpLinesAndTheLabelEntryDoNotOverlap) {
    const Measure help(Font::kTriplex, 2);
    EXPECT_GT(kEditorTextX, kListArea.right);
    for (std::size_t k = 1; k < std::size(kEditorHelpY); ++k)
        EXPECT_GE(kEditorHelpY[k] - kEditorHelpY[k - 1], help.height("EA")) << k;

    const Measure entry(Font::kTriplex, 3);
    const std::string longest = "Enter new label : " + std::string(kLabelEntryMax, 'W');
    // The clearing (from its left, or from the prompt's end when that is nearer) covers the longest label.
    EXPECT_LE(kEditorTextX + entry.width(longest) - 1, kLabelEntryClear.right);
    EXPECT_LE(kLabelEntryClear.top, kLabelEntryY);
    EXPECT_LE(kLabelEntryY + entry.height(longest) - 1, kLabelEntryClear.bottom);
    // The prompt under the line is never cleared with it.
    EXPECT_GT(kLabelPromptY, kLabelEntryClear.bottom);
}

}  // namespace
}  // namespace torvex::quor
