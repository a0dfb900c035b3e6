// Load and save of data files, QUOR.CFG, text pages to files and to the printer.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "dos/printer.h"
#include "files/read_file.h"
#include "files/replace_file.h"
#include "quor/app/draw.h"
#include "quor/app/screens.h"
#include "quor/model/file_formats.h"

namespace torvex::quor {

using gfx::Font;

namespace {

// "NAME" becomes "NAME.LA"; a name that already ends in ".LA" (any case) is kept.
std::string with_extension(std::string name, std::string_view extension) {
    const auto n = extension.size();
    const bool has = name.size() > n &&
                     std::equal(name.end() - static_cast<std::ptrdiff_t>(n), name.end(), extension.begin(),
                                extension.end(), [](char a, char b) { return std::toupper(a) == std::toupper(b); });
    return has ? name : name + std::string(extension);
}

void data_file_title(Session& s, const char* title) {
    clear_work_area(s);
    use_font(s.gfx, Font::kTriplex, 1);
    text_at(s.gfx, 300, 150, gfx::kLightRed, title);
}

}  // namespace

std::string data_file_name(const std::string& name) {
    return with_extension(name, ".LA");
}

std::expected<void, std::string> read_data_file_at(const std::filesystem::path& path, AnalyserState& state) {
    return files::read_file(path, {.bytes = kDataFileSize, .kind = "a data file"},
                            [&](std::istream& in) { return read_data_file(in, state); });
}

void load_data_file(Session& s) {
    data_file_title(s, "LOAD FILE");
    const std::string name = prompt_file_name(s);
    if (name.empty()) return;
    s.io_error = false;
    const auto loaded = read_data_file_at(s.file(data_file_name(name)), s.state);
    s.io_error = !loaded;
    report_io_error(s);
}

void save_data_file(Session& s) {
    data_file_title(s, "SAVE FILE");
    const std::string name = prompt_file_name(s);
    if (name.empty()) return;
    s.io_error = false;
    const auto saved = files::replace_file(s.file(data_file_name(name)),
                                           [&](std::ostream& out) { return write_data_file(out, s.state); });
    s.io_error = !saved;
    report_io_error(s);
}

void read_settings_file(Session& s) {
    // A missing or unreadable settings file leaves the settings as they are, without a word.
    (void)files::read_file(s.file("QUOR.CFG"), {.bytes = kConfigFileSize, .kind = "a settings file"},
                           [&](std::istream& in) {
                               read_config(in, s.state.settings);
                               return true;
                           });
}

void write_settings_file(Session& s) {
    // A settings file that already holds these settings is left as it is (most quits change nothing, and
    // a safe replace costs two flushes to the disk). One that cannot be written is not worth stopping the
    // quit for.
    std::ostringstream settings;
    if (!write_config(settings, s.state.settings)) return;
    const std::string bytes = std::move(settings).str();
    // Only a regular file is read back: a FIFO or a device under the name is written to, as always.
    std::error_code no_file;
    if (std::filesystem::is_regular_file(s.file("QUOR.CFG"), no_file)) {
        const auto held =
            files::read_file_bytes(s.file("QUOR.CFG"), {.bytes = kConfigFileSize, .kind = "a settings file"});
        if (held && std::equal(held->begin(), held->end(), bytes.begin(), bytes.end())) return;
    }
    (void)files::replace_file(s.file("QUOR.CFG"), [&](std::ostream& out) { return static_cast<bool>(out << bytes); });
}

void write_text_page_to_file(Session& s, const std::string& name) {
    const auto written = files::replace_file(s.file(with_extension(name, ".CAP")),
                                             [&](std::ostream& out) { return write_text_page(out, s.page); });
    if (!written) {
        s.io_error = true;
        report_io_error(s);
    }
}

bool print_text_page(Session& s) {
    // A printer that cannot be reached is silent, as the printer device of the port would be.
    const auto destination = torvex::dos::resolve_printer(s.state.settings.printer_port);
    if (!destination) return false;
    auto job = torvex::dos::open_printer(*destination);
    if (!job) return false;
    for (int k = 0; k < 3; ++k) s.port.write(kControlRegisters[k], s.saved_control[static_cast<std::size_t>(k)]);
    bool written = true;
    for (const auto& line : s.page)
        if (!(*job)->write(line + "\r\n")) {
            written = false;
            break;
        }
    // A page that was taken and then lost (a write that failed, a print command that failed) is told,
    // or the person would wait at the printer for it.
    const bool closed = (*job)->close().has_value();
    s.io_error = !(written && closed);
    return report_io_error(s);
}

void save_page_dialog(Session& s) {
    clear_work_area(s);
    use_font(s.gfx, Font::kTriplex, 1);
    text_at(s.gfx, 200, 150, gfx::kLightRed, "SAVE SCREEN IMAGE TO A TEXT FILE (.CAP)");
    const std::string name = prompt_file_name(s);
    if (name.empty()) return;
    clear_work_area(s);
    report_io_error(s);
    write_text_page_to_file(s, name);
}

}  // namespace torvex::quor
