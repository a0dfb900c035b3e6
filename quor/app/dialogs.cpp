// The shared pieces of every screen: keys, the work area, the file-name dialog, the I/O error screen.
#include <algorithm>

#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/screen_geometry.h"
#include "quor/model/view_keys.h"

namespace torvex::quor {

using namespace torvex::dos;
using gfx::Font;

// Supplies the screens with keys and with the dialogs they share. Keys are fetched through take,
// which remembers when the source has run out; from then on read answers ESC, so a loop that
// leaves on ESC unwinds by itself. The dialogs draw in the work area and leave it to the caller to
// restore its own screen.
DosKey Keyboard::read() {
    // Runs before the source is asked, so a hook that shows the picture does so before the wait
    // for a key.
    if (before_read) before_read();
    if (auto key = take()) return *key;
    return kKeyEsc;
}

void Keyboard::discard_typeahead() {
    // Off for scripted keys, which are all waiting from the start and would be swallowed here.
    if (!discard_) return;
    while (!ended_ && source_.key_waiting()) take();
}

std::optional<DosKey> Keyboard::take() {
    if (ended_) return std::nullopt;
    if (auto key = source_.read_key()) return key;
    // Set before the hook runs; later calls return at the top, so on_end fires once.
    ended_ = true;
    if (on_end) on_end();
    return std::nullopt;
}

void drive_analyser_idle(Session& s) {
    if (is_analyser_port(s.state.settings.port_address)) s.port.write(s.state.settings.port_address, 0);
}

void clear_work_area(Session& s) {
    for (const Box& area : {kWorkArea, kWorkStripUnderList})
        black_bar(s.gfx, area.left, area.top, area.right, area.bottom);
}

std::string prompt_file_name(Session& s) {
    auto& g = s.gfx;
    text_at(g, 150, 250, gfx::kWhite, "Enter an 8 character filename (no extension)");
    text_at(g, 150, 275, gfx::kWhite, "and an optional path.");
    text_at(g, 150, 300, gfx::kWhite, "Press ENTER to accept, or ESC to abort.");
    std::string name;
    for (;;) {
        // From x 250, or from the end of "Filename : " when that is nearer, so that no erased character stays.
        black_bar(g, std::min(250, 150 + g.textwidth("Filename : ")), 200, 638, 250);
        text_at(g, 150, 200, gfx::kWhite, "Filename : " + name);
        switch (apply_line_key(name, 50, s.keys.read())) {
            case LineEdit::Accepted: return name;
            // The same result as ENTER on an empty line: callers treat an empty name as a cancel.
            case LineEdit::Aborted: return {};
            case LineEdit::Editing: break;
        }
    }
}

bool report_io_error(Session& s) {
    if (!s.io_error) return false;
    // Cleared as it is reported, so one failure is shown once. The true result tells the caller
    // that its screen was overwritten.
    s.io_error = false;
    clear_work_area(s);
    use_font(s.gfx, Font::kTriplex, 2);
    text_at(s.gfx, 200, 200, gfx::kLightRed, "I/O error. Operation not complete.");
    text_at(s.gfx, 200, 250, gfx::kLightRed, "Press any key to continue.");
    s.keys.read();
    return true;
}

}  // namespace torvex::quor
