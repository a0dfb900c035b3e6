// The listing (F2): each sample decoded into address and data, in hexadecimal, decimal and ASCII.
#include <cstdio>

#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/decoded_sample.h"
#include "quor/model/screen_geometry.h"
#include "quor/model/view_keys.h"

namespace torvex::quor {

using gfx::Font;

namespace {

// Shows a page of decoded samples: show_listing draws the fixed frame once, then alternates
// between painting the lines at the current view position and handling one key. The position lives
// in the settings, which apply_listing_key receives with the key. Whatever draws over the work
// area, such as the save dialog or the error screen, must be followed by draw_listing_frame; the
// lines come back by themselves on the next pass.
void draw_listing_frame(Session& s) {
    auto& g = s.gfx;
    clear_work_area(s);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kLightGray);
    const Box& frame = kListingFrame;
    g.rectangle(frame.left, frame.top, frame.right, frame.bottom);
    g.line(frame.left, kListingHeadingLineY, frame.right, kListingHeadingLineY);
    for (int x : kListingColumnLineX) g.line(x, frame.top, x, frame.bottom);
    text_at(g, kListingHeadingX, kListingHeadingY, gfx::kLightRed, "OFFSET  ADDRESS  HEX DATA    DEC DATA   ASCII");
    g.setcolor(gfx::kYellow);
    const auto help = [&](int column, int line, std::string_view text) {
        g.outtextxy(kListingHelpX[column], kListingHelpY[line], text);
    };
    help(0, 0, "PgUp/PgDn-Scroll Window");
    help(0, 1, "HOME/END of data");
    help(1, 0, "ESC-Main Menu");
    help(1, 1, "T-Trigger Point");
    help(2, 0, "P-Print screen");
    help(2, 1, "S-Save text file");
    help(2, 2, "G-Grab PCX file");
}

void draw_listing_lines(Session& s) {
    auto& g = s.gfx;
    const std::int32_t p = s.state.settings.view_position;
    const SampleWindow w = read_sample_window(s.state.samples, p);
    // Clears just the text fields, not the whole frame, so the column lines and the heading
    // survive each repaint.
    for (const ListingField& field : kListingFields)
        black_bar(g, field.clear_left, kListingClearTop, field.clear_right, kListingClearBottom);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kWhite);
    // Lines past the last sample stay empty.
    for (int i = 1; i <= std::min(kListingLines, w.count); ++i) {
        const DecodedSample d = decode_sample(w, i, s.state.channels);
        const int y = listing_line_y(i);
        const auto field = [&](ListingColumn column, std::string_view text) {
            g.outtextxy(kListingFields[column].text_x, y, text);
        };
        char buf[24];
        // Line i shows sample p + i - 1, counted from the trigger: with p equal to kTriggerSample
        // the lines read 0, 1, 2, and with p ten lower they start at -10. The fixed width keeps
        // the numbers aligned on the right.
        std::snprintf(buf, sizeof buf, "%6ld", static_cast<long>(p + i - 1 - kTriggerSample));
        field(kOffsetColumn, buf);
        field(kAddressColumn, hex8(d.address));
        field(kHexColumn, hex8(d.data));
        // The cast makes the argument match %lu. A 32-bit value has at most ten digits
        // (4294967295), so it fits the width of 12.
        std::snprintf(buf, sizeof buf, "%12lu", static_cast<unsigned long>(d.data));
        field(kDecimalColumn, buf);
        field(kAsciiColumn, std::string(1, ascii_of(d.data)));
    }
}

}  // namespace

void show_listing(Session& s) {
    draw_listing_frame(s);
    for (;;) {
        draw_listing_lines(s);
        switch (apply_listing_key(s.state.settings, s.keys.read())) {
            case ListingCommand::Leave: return;
            case ListingCommand::GrabPicture:
                // The frame is redrawn only if the error screen really covered it; after a
                // successful grab the page is still intact.
                if (!write_screen_pcx(s, "QUOR_ASS.PCX") && report_io_error(s)) draw_listing_frame(s);
                break;
            case ListingCommand::PrintPage:
                // print_text_page sends whatever s.page holds, so the page must be built first,
                // from the view as it stands now.
                s.page = build_listing_page(s.state, s.now());
                // True only after an error screen. A printer that cannot be reached gives false
                // and leaves the listing as it was.
                if (print_text_page(s)) draw_listing_frame(s);
                break;
            case ListingCommand::SavePage:
                s.page = build_listing_page(s.state, s.now());
                save_page_dialog(s);
                // Unconditional, because the dialog clears the work area even when the name is
                // aborted.
                draw_listing_frame(s);
                break;
            case ListingCommand::Redraw:
            case ListingCommand::Nothing: break;
        }
        // Drops keys that piled up during the repaint, so a held scroll key does not run on after
        // it is released.
        s.keys.discard_typeahead();
    }
}

}  // namespace torvex::quor
