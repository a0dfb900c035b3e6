// Start-up, the main menu with the analyser settings, and quit.
#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/settings_text.h"

namespace torvex::quor {

using namespace torvex::dos;
using gfx::Font;

namespace {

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

std::uint16_t next_port_address(std::uint16_t address) {
    if (address == 0x378) return 0x278;
    if (address == 0x278) return 0x3BC;
    return 0x378;
}

}  // namespace

void draw_settings_panel(Session& s) {
    auto& st = s.state.settings;
    if (!st.trigger_source) st.trigger_polarity = 1;  // an internal trigger has no polarity to choose
    auto& g = s.gfx;
    black_bar(g, 400, 150, 600, 450);
    use_font(g, Font::kDefault, 1);
    g.setcolor(gfx::kYellow);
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
    for (int k = 0; k < 3; ++k) s.saved_control[static_cast<std::size_t>(k)] = s.port.read(kControlRegisters[k]);
    s.state.channels = ChannelRecords{};
    s.state.settings = AnalyserSettings{};
    read_settings_file(s);
    s.gfx.cleardevice();
    draw_channel_list(s, 0);
}

int run_main_menu(Session& s) {
    auto& st = s.state.settings;
    draw_main_menu(s);
    for (;;) {
        drive_analyser_idle(s);
        const DosKey key = s.keys.read();
        if (s.keys.ended()) break;
        const char c = key.extended ? '\0' : static_cast<char>(std::toupper(key.code));
        bool menu = false, panel = false;
        if (key == kKeyF1) {
            show_timing_diagram(s);
            menu = true;
        } else if (key == kKeyF2) {
            show_listing(s);
            menu = true;
        } else if (key == kKeyF4) {
            edit_channels(s);
            menu = true;
        } else if (key == kKeyF5) {
            st.trigger_source = !st.trigger_source;
            panel = true;
        } else if (key == kKeyF6) {
            st.trigger_polarity = !st.trigger_polarity;
            panel = true;
        } else if (key == kKeyF7) {
            st.trigger_delay = static_cast<std::uint8_t>((st.trigger_delay + 1) % 4);
            panel = true;
        } else if (key == kKeyF8) {
            st.clock_select = static_cast<std::uint8_t>((st.clock_select + 1) % 8);
            panel = true;
        } else if (key == kKeyF9) {
            st.clock_polarity = !st.clock_polarity;
            panel = true;
        } else if (c == 'A') {
            st.port_address = next_port_address(st.port_address);
            panel = true;
        } else if (c == 'P') {
            st.printer_port = static_cast<std::uint16_t>(st.printer_port % 3 + 1);
            panel = true;
        } else if (c == 'L') {
            load_data_file(s);
            draw_channel_list(s, 0);
            menu = true;
        } else if (c == 'S') {
            save_data_file(s);
            menu = true;
        } else if (c == 'Q') {
            break;
        }
        if (s.keys.ended()) break;
        if (menu)
            draw_main_menu(s);
        else if (panel)
            draw_settings_panel(s);
    }
    if (s.on_quit) s.on_quit();
    write_settings_file(s);
    for (int k = 0; k < 3; ++k) s.port.write(kControlRegisters[k], s.saved_control[static_cast<std::size_t>(k)]);
    s.gfx.cleardevice();
    return 0;
}

}  // namespace torvex::quor
