// The channel editor (F4): a cursor over the channel list's cells, and label entry.
#include <algorithm>

#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/screen_geometry.h"
#include "quor/model/view_keys.h"

namespace torvex::quor {

using gfx::Font;

namespace {

// Runs the editor as a loop of its own: edit_channels frames the cell under the cursor, hands one
// key to apply_editor_key together with the cursor and the session's channel records, and repaints
// what the returned command calls for. While a label is typed, enter_label takes over the same
// work area and the same keyboard, so the help page has to be drawn again after it. The list
// itself is painted by draw_channel_list from those same records.
void draw_editor_help(Session& s) {
    auto& g = s.gfx;
    clear_work_area(s);
    use_font(g, Font::kTriplex, 2);
    static constexpr struct {
        int colour;
        const char* text;
    } kHelp[] = {
        {gfx::kLightRed, "Use the arrow keys to scroll the cursor"},
        {gfx::kLightGreen, "USED : SPACE to toggle waveform ON/OFF"},
        {gfx::kLightGreen, "TRIG  : SPACE to toggle trigger setting"},
        {gfx::kYellow, "TYPE : +/- to define channel type"},
        {gfx::kYellow, "LABEL : ENTER to set new label"},
        {gfx::kYellow, "        ENTER again to accept label"},
        {gfx::kYellow, "        ESC to keep unchanged"},
        {gfx::kWhite, "ESC - Return to main menu"},
    };
    // Both tables are walked with one index, so a help line added without its y stops the build
    // instead of reading past the end of kEditorHelpY.
    static_assert(std::size(kHelp) == std::size(kEditorHelpY));
    for (std::size_t k = 0; k < std::size(kHelp); ++k)
        text_at(g, kEditorTextX, kEditorHelpY[k], kHelp[k].colour, kHelp[k].text);
}

// The cell's frame: red to show the cursor, grey (the grid's colour) to take it away again.
void frame_cell(Session& s, const EditorCursor& cur, int colour) {
    s.gfx.setcolor(colour);
    // The right edge is the next column's line, so kListColumnX needs one entry more than the last
    // column the cursor can reach.
    s.gfx.rectangle(kListColumnX[cur.column], list_row_top(cur.row), kListColumnX[cur.column + 1],
                    list_row_bottom(cur.row));
}

// The text grows in a local string and reaches the record only on ENTER, so ESC leaves the old
// label untouched.
void enter_label(Session& s, ChannelRecord& ch) {
    auto& g = s.gfx;
    clear_work_area(s);
    use_font(g, Font::kTriplex, 3);
    text_at(g, kEditorTextX, kLabelPromptY, gfx::kLightCyan, "Press ENTER to accept, or ESC to abort.");
    std::string text;
    for (;;) {
        // From the clearing's left, or from the end of the prompt when that is nearer, so that no erased
        // character stays.
        const Box& clear = kLabelEntryClear;
        black_bar(g, std::min(clear.left, kEditorTextX + g.textwidth("Enter new label : ")), clear.top, clear.right,
                  clear.bottom);
        text_at(g, kEditorTextX, kLabelEntryY, gfx::kLightCyan, "Enter new label : " + text);
        switch (apply_line_key(text, kLabelEntryMax, s.keys.read())) {
            // ENTER on an empty line stores kLabelEntryMax spaces, which blanks the label; it does
            // not mean "unchanged".
            case LineEdit::Accepted: ch.label.assign(text.empty() ? std::string(kLabelEntryMax, ' ') : text); return;
            case LineEdit::Aborted: return;
            case LineEdit::Editing: break;
        }
    }
}

}  // namespace

void edit_channels(Session& s) {
    draw_editor_help(s);
    EditorCursor cur;
    for (;;) {
        frame_cell(s, cur, gfx::kLightRed);
        // Copied before the key can move the cursor: the grey frame must go over the cell that was
        // framed red, not over the new one.
        const EditorCursor before = cur;
        const EditorCommand cmd = apply_editor_key(cur, s.state.channels, s.keys.read());
        frame_cell(s, before, gfx::kLightGray);
        switch (cmd) {
            case EditorCommand::Leave: draw_channel_list(s, before.row); return;
            case EditorCommand::EnterLabel:
                // Rows count from 1 and records from 0, so row 1 edits channels[0].
                enter_label(s, s.state.channels[static_cast<std::size_t>(cur.row - 1)]);
                draw_editor_help(s);
                [[fallthrough]];
            // draw_channel_list ends with the grid, which would run over a red frame; the frame is
            // therefore drawn at the top of the next pass.
            case EditorCommand::RowChanged: draw_channel_list(s, cur.row); break;
            case EditorCommand::MoveCursor:
            case EditorCommand::Nothing: break;
        }
    }
}

}  // namespace torvex::quor
