// The screens and dialogs of quor, each drawing on the session's graphics and reading its keys.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "quor/app/session.h"
#include "quor/model/view_keys.h"

namespace torvex::quor {

// Shared pieces.
void clear_work_area(Session& s);
std::string prompt_file_name(Session& s);
bool report_io_error(Session& s);
void drive_analyser_idle(Session& s);

// Files and the printer. A data file name without ".LA" gets it.
std::string data_file_name(const std::string& name);
// Reads the .LA file at `path` into `state`, no further than the format's size (a longer file or a device
// that never ends is refused); the error names the file and the limit.
std::expected<void, std::string> read_data_file_at(const std::filesystem::path& path, AnalyserState& state);
void load_data_file(Session& s);
void save_data_file(Session& s);
void write_text_page_to_file(Session& s, const std::string& name);
bool print_text_page(Session& s);   // true when a failed job showed the I/O error screen
void save_page_dialog(Session& s);  // the ".CAP" dialog
bool write_screen_pcx(Session& s, const std::string& name);
void read_settings_file(Session& s);
void write_settings_file(Session& s);

// Screens.
void draw_channel_list(Session& s, int row);  // 0 draws the whole list
void show_timing_diagram(Session& s);
void draw_timing_diagram(Session& s, const TimingCursors& cursors);  // sample numbers, status line, waveforms
void show_listing(Session& s);
void edit_channels(Session& s);
void draw_main_menu(Session& s);
void draw_settings_panel(Session& s);

// Start-up to quit; returns the exit code.
void start_session(Session& s);
int run_main_menu(Session& s);

}  // namespace torvex::quor
