// The timing diagram (F1): waveforms, trigger line, cursors, sample numbers, status line and key list.
#include <cstdio>

#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/screen_geometry.h"
#include "quor/model/settings_text.h"
#include "quor/model/view_keys.h"

namespace torvex::quor {

using gfx::Font;
using gfx::TextDirection;
using gfx::WriteMode;

namespace {

// Pads with leading spaces to six characters, so -5 becomes four spaces and "-5". A value wider
// than six characters is kept whole and makes the text longer. The buffer has room for the longest
// 64-bit long, which takes 20 characters and the terminator.
std::string right6(long value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%6ld", value);
    return buf;
}

void draw_sample_numbers(Session& s) {
    auto& g = s.gfx;
    black_bar(g, 119, kSampleNumberY, 639, kSampleNumberBottom);
    const int n = s.state.settings.samples_per_screen;
    // The bar above is painted before this test, so zooming out past 50 samples removes the old
    // numbers instead of leaving them beside the new waveforms.
    if (n > 50) return;
    use_font(g, Font::kDefault, 1, TextDirection::kVertical);
    g.setcolor(gfx::kWhite);
    const std::int32_t p = s.state.settings.view_position;
    // Segment i shows sample p + i - 1, counted from 0, and its label is the distance from the
    // trigger sample. Samples before the trigger get negative labels: with p two below
    // kTriggerSample the labels run -2, -1, 0, 1 and so on.
    for (int i = 1; i <= n; ++i) g.outtextxy(segment_end_x(i, n), kSampleNumberY, right6(p + i - 1 - kTriggerSample));
    // Leaves vertical text switched off, so that text drawn later does not inherit it.
    use_font(g, Font::kDefault, 1);
}

void draw_status_line(Session& s, const TimingCursors& cur) {
    auto& g = s.gfx;
    // Both cursor numbers and the dt text change in length, so the strip is blacked out first and
    // no digits of a longer earlier value remain.
    black_bar(g, 0, 466, 639, 479);
    g.setcolor(gfx::kLightGray);
    g.rectangle(0, 465, 639, 479);
    for (int x : kStatusDividers) g.line(x, 465, x, 479);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kLightGreen);
    g.outtextxy(5, kStatusTextY, "CURSOR #1:" + std::to_string(cur.cursor1 - kTriggerSample));
    g.outtextxy(150, kStatusTextY, "CURSOR #2:" + std::to_string(cur.cursor2 - kTriggerSample));
    g.outtextxy(300, kStatusTextY, std::string("TIME/SAMP:") + clock_rate(s.state.settings.clock_select).period_text);
    g.outtextxy(450, kStatusTextY, "dt:" + cursor_time_text(cur.cursor1, cur.cursor2, s.state.settings.clock_select));
    g.outtextxy(560, kStatusTextY, "H-KEY LIST");
}

// Draws channel by channel, then the vertical markers. Each row is erased just before it is drawn,
// because the XOR pieces give their intended colours only on a black ground.
void draw_waveforms(Session& s, const TimingCursors& cur) {
    auto& g = s.gfx;
    const int n = s.state.settings.samples_per_screen;
    const std::int32_t p = s.state.settings.view_position;
    const SampleWindow w = read_sample_window(s.state.samples, p);
    // The window can hold fewer samples than the zoom asks for. Limiting the loops to its count
    // keeps them from reading past it, while segment widths still follow n, so the scale does not
    // change.
    const int shown = std::min(n, w.count);
    for (int c = 1; c <= kChannelCount; ++c) {
        black_bar(g, 130, channel_row_y(c) - 12, 638, channel_row_y(c));
        // The row has already been erased at this point, so a channel that was switched off shows
        // as an empty row rather than its old waveform.
        if (!s.state.channels[static_cast<std::size_t>(c - 1)].used || shown == 0) continue;
        // Each piece starts one pixel after the previous piece's end, so that the XOR drawing never
        // toggles a pixel twice and the white end-of-sample pixels stay white.
        int start_x = 130;
        for (int i = 1; i <= shown; ++i) {
            const bool high = w.high(c, i);
            const int x = segment_end_x(i, n);
            const int y = level_y(c, high);
            g.setwritemode(WriteMode::kXor);
            g.setcolor(high ? gfx::kLightRed : gfx::kLightGray);
            g.moveto(start_x, y);
            g.lineto(x, y);
            g.putpixel(x, y, gfx::kWhite);
            g.setwritemode(WriteMode::kCopy);
            // The last shown sample has no successor in the window to compare with, so it gets no
            // edge.
            if (i < shown && w.high(c, i + 1) != high) {
                const int next_y = level_y(c, !high);
                g.setcolor(gfx::kLightRed);
                // The edge runs to the other level in copy mode and starts one pixel away from
                // this one, down from a high level and up from a low one. That keeps the white
                // pixel just put at (x, y).
                g.line(x, high ? y + 1 : y - 1, x, next_y);
            }
            start_x = x + 1;
        }
    }
    // The markers must replace what lies under them, not toggle it. The mode is set here as well
    // because the loop above may have skipped every channel without touching it.
    g.setwritemode(WriteMode::kCopy);
    // The markers come after all the channels, since the black bar of each row would cut through
    // lines drawn earlier.
    for (int i = 1; i <= shown; ++i) {
        const int x = segment_end_x(i, n);
        if (p + i - 1 == kTriggerSample) {
            g.setcolor(gfx::kYellow);
            g.line(trigger_marker_x(i, n), kMarkerTop, trigger_marker_x(i, n), kMarkerBottom);
        }
        if (!cur.on) continue;
        g.setcolor(gfx::kLightGreen);
        // A cursor value c is drawn at the end of segment c - p: with p = 100, cursor 103 stands
        // at the end of the third segment. A cursor outside the shown segments matches no i and is
        // not drawn.
        if (p + i == cur.cursor1) g.line(x, kMarkerTop, x, kMarkerBottom);
        if (p + i == cur.cursor2 && cur.cursor2 != cur.cursor1) g.line(x, kMarkerTop, x, kMarkerBottom);
    }
}

// Paints over the sample numbers and the status line. The caller does not request a redraw
// afterwards, so the list stays until a later command asks for one.
void draw_key_list(Session& s) {
    auto& g = s.gfx;
    black_bar(g, 126, kSampleNumberY, 639, 479);  // the sample numbers too, whose top lies above the list
    black_bar(g, 0, 465, 150, 479);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kLightGreen);
    static constexpr struct {
        int x, y;
        const char* text;
    } kKeyList[] = {
        {150, 420, "ESC-Main Menu"},   {150, 435, "<> -Cursor 1"},     {150, 450, "() -Cursor 2"},
        {150, 465, "[] -Screen Pan"},  {300, 420, "T-Trigger Point"},  {300, 435, "C-Cursors ON/OFF"},
        {300, 450, "Z/X-Zoom/eXpand"}, {300, 465, "HOME/END-of data"}, {450, 420, "S-Save text file"},
        {450, 435, "G-Grab PCX file"}, {450, 450, "P-Print screen"},
    };
    for (const auto& k : kKeyList) g.outtextxy(k.x, k.y, k.text);
}

}  // namespace

void draw_timing_diagram(Session& s, const TimingCursors& cursors) {
    draw_sample_numbers(s);
    draw_status_line(s, cursors);
    draw_waveforms(s, cursors);
}

// Runs until a key gives Leave. The cursors are local and start from their defaults on each entry,
// while the view position and zoom live in the session's settings and outlast the screen.
void show_timing_diagram(Session& s) {
    TimingCursors cursors;
    auto& settings = s.state.settings;
    // A view position left by the listing may lie past the last full screen of this zoom.
    settings.view_position = clamp_view_position(settings.view_position, settings.samples_per_screen);
    clear_work_area(s);
    bool redraw = true;
    for (;;) {
        if (redraw) {
            draw_timing_diagram(s, cursors);
            redraw = false;
        }
        const DosKey key = s.keys.read();
        switch (apply_timing_key(settings, cursors, key)) {
            case TimingCommand::Leave: return;
            case TimingCommand::Redraw: redraw = true; break;
            case TimingCommand::KeyList: draw_key_list(s); break;
            case TimingCommand::GrabPicture:
                // A successful grab leaves the screen untouched and needs no redraw. After a
                // failure, the result of report_io_error decides.
                if (!write_screen_pcx(s, "QUOR_WAV.PCX")) redraw = report_io_error(s);
                break;
            case TimingCommand::PrintPage:
                // The page is built anew from the current state for each print or save, so it
                // carries the settings and time of this key press.
                s.page = build_timing_page(s.state, s.now());
                redraw = print_text_page(s);
                break;
            case TimingCommand::SavePage:
                s.page = build_timing_page(s.state, s.now());
                save_page_dialog(s);
                // The dialog draws on the same screen, so the work area is wiped and the diagram
                // redrawn whatever the dialog's outcome.
                clear_work_area(s);
                redraw = true;
                break;
            case TimingCommand::Nothing: break;
        }
        // Keys typed while a command was drawing or printing are dropped here, so held-down keys
        // do not queue up and keep running after release.
        s.keys.discard_typeahead();
    }
}

}  // namespace torvex::quor
