// Start-up, the main menu with the analyser settings, and quit.
#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/menu_keys.h"
#include "quor/model/settings_text.h"

namespace torvex::quor {

using namespace torvex::dos;
using gfx::Font;

namespace {

// Starts a session and runs the menu until Quit or the end of the keys. start_session saves the
// control registers and run_main_menu writes them back on the way out, so the first has to run
// before the second. Inside the loop, a key that changes a setting repaints only the settings
// panel, while any other action opens a screen over the menu, which is then drawn afresh.
constexpr struct {
    int y;
    const char* text;
} kMenuLines[] = {
    {60, "F1 - Trace Display"},   {90, "F2 - Dissasembly Display"}, {150, "F4 - Edit Channel Data"},
    {180, "F5 - Trigger Source"}, {210, "F6 - Trigger Polarity"},   {240, "F7 - Trigger Delay"},
    {270, "F8 - Clock Select"},   {300, "F9 - Clock Polarity"},     {330, "L  - Load Data"},
    {360, "S  - Save Data"},      {390, "A  - port Address"},       {420, "P  - Printer port"},
    {450, "Q  - Quit"},
};

}  // namespace

// Drawing also writes: trigger_polarity is forced to 1 in the stored settings while there is no
// trigger source, so that value is also what gets saved on quit.
void draw_settings_panel(Session& s) {
    auto& st = s.state.settings;
    if (!st.trigger_source) st.trigger_polarity = 1;  // an internal trigger has no polarity to choose
    auto& g = s.gfx;
    black_bar(g, 400, 150, 600, 450);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kYellow);
    // Each y repeats that of the matching kMenuLines entry, for example 210 for the F6 line; a
    // menu line that moves must take its value along.
    const auto value = [&](int y, const std::string& text) { g.outtextxy(400, y, "-" + text); };
    value(180, trigger_source_text(st));
    value(210, polarity_text(st.trigger_polarity));
    value(240, trigger_delay_text(st.trigger_delay));
    value(270, clock_rate(st.clock_select).menu_text);
    value(300, polarity_text(st.clock_polarity));
    value(390, port_address_text(st.port_address));
    value(420, printer_port_text(st.printer_port));
}

void draw_main_menu(Session& s) {
    auto& g = s.gfx;
    clear_work_area(s);
    use_font(g, Font::kDefault, 1);
    text_at(g, 150, 15, gfx::kLightBlue, "Quorscope Logic Analyser  Version 1.0");
    g.setcolor(gfx::kLightGreen);
    for (const auto& line : kMenuLines) g.outtextxy(220, line.y, line.text);
    draw_settings_panel(s);
}

void start_session(Session& s) {
    // Read before the session writes to the port, so that printing and quitting can put back the
    // values found at the start.
    for (int k = 0; k < 3; ++k) s.saved_control[static_cast<std::size_t>(k)] = s.port.read(kControlRegisters[k]);
    s.state.channels = ChannelRecords{};
    // Defaults go in first, because a missing QUOR.CFG leaves the settings as they are.
    s.state.settings = AnalyserSettings{};
    read_settings_file(s);
    s.gfx.cleardevice();
    draw_channel_list(s, 0);
}

namespace {

// Opens the screen or the file dialog the action names; the menu is drawn again afterwards.
void open_from_menu(Session& s, MenuAction action) {
    switch (action) {
        case MenuAction::TimingDiagram: show_timing_diagram(s); break;
        case MenuAction::Listing: show_listing(s); break;
        case MenuAction::EditChannels: edit_channels(s); break;
        case MenuAction::LoadData:
            load_data_file(s);
            // A load can replace every channel record, and drawing the menu does not repaint the
            // list.
            draw_channel_list(s, 0);
            break;
        case MenuAction::SaveData: save_data_file(s); break;
        default: break;  // the settings, Nothing and Quit are the menu loop's own
    }
}

}  // namespace

int run_main_menu(Session& s) {
    draw_main_menu(s);
    for (;;) {
        // Repeated on each pass, so a port address just changed in the menu gets its zero as well.
        drive_analyser_idle(s);
        const DosKey key = s.keys.read();
        // Once the keys have run out, read returns a made-up ESC; leaving here keeps it from being
        // looked up as a menu key.
        if (s.keys.ended()) break;
        const MenuAction action = menu_action_for_key(key);
        if (action == MenuAction::Quit) break;
        if (apply_menu_setting(action, s.state.settings)) {
            draw_settings_panel(s);
            continue;
        }
        if (action == MenuAction::Nothing) continue;
        open_from_menu(s, action);
        // The keys may also run out inside a screen; the menu is then not drawn over it.
        if (s.keys.ended()) break;
        draw_main_menu(s);
    }
    // Has to come before cleardevice, or a picture taken by the hook would be blank.
    if (s.on_quit) s.on_quit();
    write_settings_file(s);
    for (int k = 0; k < 3; ++k) s.port.write(kControlRegisters[k], s.saved_control[static_cast<std::size_t>(k)]);
    s.gfx.cleardevice();
    return 0;
}

}  // namespace torvex::quor
