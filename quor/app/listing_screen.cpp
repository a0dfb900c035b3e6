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

void draw_listing_frame(Session& s) {
    auto& g = s.gfx;
    clear_work_area(s);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kLightGray);
    g.rectangle(150, 1, 515, 425);
    g.line(150, 20, 515, 20);
    for (int x : {210, 285, 360, 470}) g.line(x, 1, x, 425);
    text_at(g, 155, 7, gfx::kLightRed, "OFFSET  ADDRESS  HEX DATA    DEC DATA   ASCII");
    g.setcolor(gfx::kYellow);
    g.outtextxy(150, 430, "PgUp/PgDn-Scroll Window");
    g.outtextxy(150, 445, "HOME/END of data");
    g.outtextxy(350, 430, "ESC-Main Menu");
    g.outtextxy(350, 445, "T-Trigger Point");
    g.outtextxy(500, 430, "P-Print screen");
    g.outtextxy(500, 445, "S-Save text file");
    g.outtextxy(500, 460, "G-Grab PCX file");
}

void draw_listing_lines(Session& s) {
    auto& g = s.gfx;
    const std::int32_t p = s.state.settings.view_position;
    const SampleWindow w = read_sample_window(s.state.samples, p);
    black_bar(g, 155, 21, 209, 420);
    black_bar(g, 215, 21, 280, 420);
    black_bar(g, 290, 21, 355, 420);
    black_bar(g, 365, 21, 465, 420);
    black_bar(g, 490, 21, 505, 420);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kWhite);
    // Lines past the last sample stay empty.
    for (int i = 1; i <= std::min(kListingLines, w.count); ++i) {
        const DecodedSample d = decode_sample(w, i, s.state.channels);
        const int y = listing_line_y(i);
        char buf[24];
        std::snprintf(buf, sizeof buf, "%6ld", static_cast<long>(p + i - 1 - kTriggerSample));
        g.outtextxy(155, y, buf);
        g.outtextxy(217, y, hex8(d.address));
        g.outtextxy(292, y, hex8(d.data));
        std::snprintf(buf, sizeof buf, "%12lu", static_cast<unsigned long>(d.data));
        g.outtextxy(370, y, buf);
        g.outtextxy(490, y, std::string(1, ascii_of(d.data)));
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
                if (!write_screen_pcx(s, "QUOR_ASS.PCX") && report_io_error(s)) draw_listing_frame(s);
                break;
            case ListingCommand::PrintPage:
                s.page = build_listing_page(s.state, s.now());
                if (print_text_page(s)) draw_listing_frame(s);
                break;
            case ListingCommand::SavePage:
                s.page = build_listing_page(s.state, s.now());
                save_page_dialog(s);
                draw_listing_frame(s);
                break;
            case ListingCommand::Redraw:
            case ListingCommand::Nothing: break;
        }
        s.keys.discard_typeahead();
    }
}

}  // namespace torvex::quor
