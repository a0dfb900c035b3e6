// Start-up, the key loop and quit for the program, and the two VCD conversions.
#include "quor/app/run.h"

#include <cctype>
#include <ctime>
#include <expected>
#include <fstream>

#include "dos/key_script.h"
#include "files/output_target.h"
#include "files/read_file.h"
#include "files/replace_file.h"
#include "quor/app/screen_output.h"
#include "quor/app/screens.h"
#include "quor/model/file_formats.h"
#include "quor/model/settings_text.h"
#include "quor/model/vcd.h"

namespace torvex::quor {

namespace {

// A dump is text (a NUL byte stops the reading); 32 channels changing at every one of 32768 samples take
// 3.4 MB, and a dump of a longer capture, whose window is taken, may hold far more.
constexpr files::ReadLimit kVcdFileLimit{.bytes = std::size_t{256} << 20, .kind = "a VCD file", .text = true};

// Keys of a person at the window, or of a script (also the empty script of --headless alone).
class KeySupply {
public:
    KeySupply(const RunOptions& options, Display* display) {
        // --headless without keys becomes an empty script, which ends at the first read.
        if (options.keys || options.headless) {
            script_.emplace(options.keys.value_or(std::vector<torvex::dos::DosKey>{}));
            // Points into this object's own script_, so a KeySupply must not be copied or moved
            // once built.
            source_ = &*script_;
        } else {
            // Needs a display; run_quor opens one whenever headless is not set.
            source_ = &display->keys();
        }
    }
    torvex::dos::KeySource& source() { return *source_; }
    bool scripted() const { return script_.has_value(); }

private:
    std::optional<torvex::dos::ScriptKeySource> script_;
    torvex::dos::KeySource* source_ = nullptr;
};

}  // namespace

namespace {

// An existing file under `target` (links followed; a device or a FIFO is written to, never replaced) is
// replaced with --yes or a person's y; otherwise it is kept and that is said.
bool may_replace(const std::string& target, const Replacing& replacing, std::ostream& err) {
    const auto resolved = files::resolve_output(target);
    if (replacing.yes || !resolved ||
        (resolved->kind != files::OutputKind::replaced && resolved->kind != files::OutputKind::in_place))
        return true;
    if (replacing.terminal != nullptr) {
        err << "quor: " << target << " already exists. Replace it? [y/n] " << std::flush;
        std::string answer;
        if (std::getline(*replacing.terminal, answer) && !answer.empty() && (answer[0] | 0x20) == 'y') return true;
    }
    err << "quor: " << target << " already exists; it is left as it was (--yes replaces it)\n";
    return false;
}

// Looks at the last four characters in lower case: "RUN.VCD" is a capture, while "vcd" is too
// short and is not.
bool is_capture(const std::string& name) {
    std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".vcd";
}

// What a load of a data file takes (samples, channel records, trigger and clock), from the imported window,
// and the view at its first sample: a data file has no place for a view position, so this is the one way
// the viewer opens a capture where its data is.
std::expected<void, std::string> load_capture(Session& session, const std::string& name, const VcdWindow& window,
                                              std::ostream& err) {
    // The callback can only answer true or false, so the parser's message travels through this
    // string. It stays empty when the file itself could not be read, and read.error() is used
    // instead.
    std::string problem;
    const auto read = files::read_file(session.file(name), kVcdFileLimit, [&](std::istream& in) {
        auto imported = read_vcd(in, window);
        if (!imported) {
            problem = imported.error();
            return false;
        }
        if (imported->warning) err << "quor: warning: " << *imported->warning << "\n";
        // Nothing in the session is touched until the import has succeeded, so a failed load
        // leaves it as it was.
        AnalyserSettings& now = session.state.settings;
        const AnalyserSettings& got = imported->state.settings;
        for (int k = 0; k < 4; ++k) session.state.samples.buffer(k) = imported->state.samples.buffer(k);
        session.state.channels = imported->state.channels;
        // Copied field by field rather than as a whole, so the user's port address and printer
        // port are kept.
        now.trigger_source = got.trigger_source;
        now.trigger_polarity = got.trigger_polarity;
        now.trigger_delay = got.trigger_delay;
        now.clock_select = got.clock_select;
        now.clock_polarity = got.clock_polarity;
        now.view_position = got.view_position;
        return true;
    });
    if (!read) return std::unexpected(name + ": " + (problem.empty() ? read.error() : problem));
    return {};
}

}  // namespace

// Port, graphics, display, key supply, keyboard and session are built in this order because later
// ones use earlier ones, and the locals are destroyed in reverse. A failure to set up or to load
// returns 1; after that, only a failed screenshot makes the result non-zero.
int run_quor(const RunOptions& options, std::ostream& out, std::ostream& err) {
    auto port = make_analyser_port(options.port_backend, err);
    if (!port) {
        err << "quor: " << port.error() << "\n";
        return 1;
    }
    gfx::Graphics graphics;
    std::unique_ptr<Display> display;
    if (!options.headless) {
        auto opened = open_display(graphics);
        if (!opened) {
            out << "Graphics error:" << opened.error() << "\n"
                << "Program aborted...\n";
            return 1;
        }
        display = std::move(*opened);
    }
    KeySupply supply(options, display.get());
    // Typeahead is discarded for live keys only; the queued keys of a script are its input.
    Keyboard keyboard(supply.source(), !supply.scripted());
    Session session(graphics, keyboard, **port);
    session.directory = options.directory;
    // Drawing goes to graphics alone; the window catches up each time a key is about to be read.
    // Without a display the hook stays unset.
    if (display) keyboard.before_read = [&] { display->show(graphics); };

    // With no file name given the shot counts as already taken, which turns both hooks below into
    // no-ops.
    bool shot_taken = options.screenshot.empty();
    int status = 0;
    const auto take_screenshot = [&] {
        if (shot_taken) return;
        // The end of the keys and the quit can both call this, and the first one wins: a script
        // that runs out in the listing pictures the listing, not the menu. Set before writing, so
        // a failed write is not tried again.
        shot_taken = true;
        if (auto saved = write_screenshot(graphics, options.screenshot); !saved) {
            err << "quor: " << saved.error() << "\n";
            status = 1;
        }
    };
    keyboard.on_end = take_screenshot;
    session.on_quit = take_screenshot;

    // Must precede the load, since it resets channels and settings and would wipe what was loaded.
    start_session(session);
    if (!options.data_file.empty()) {
        const auto loaded = is_capture(options.data_file)
                                ? load_capture(session, options.data_file, options.window, err)
                                : read_data_file_at(session.file(data_file_name(options.data_file)), session.state);
        if (!loaded) {
            err << "quor: " << loaded.error() << "\n";
            return 1;
        }
        // start_session has already painted the list from the default records, so it is painted
        // again in full.
        draw_channel_list(session, 0);
    }
    run_main_menu(session);
    out << "QUOR Terminated Normally.\n";
    return status;
}

int export_vcd(const std::string& data_file, const std::string& vcd_file, std::optional<std::int64_t> period_fs,
               const Replacing& replacing, std::ostream& out, std::ostream& err) {
    AnalyserState state;
    const auto loaded = read_data_file_at(data_file_name(data_file), state);
    if (!loaded) {
        err << "quor: " << loaded.error() << "\n";
        return 1;
    }
    if (!may_replace(vcd_file, replacing, err)) return 1;
    const auto written = files::replace_file(vcd_file, [&](std::ostream& o) { return write_vcd(o, state, period_fs); });
    if (!written) {
        err << "quor: " << written.error() << "\n";
        return 1;
    }
    if (!period_fs && clock_rate(state.settings.clock_select).period_ns == 0)
        err << "quor: warning: the external clock's period is not known: written as 1 ns a sample "
               "(--period TIME gives it)\n";
    out << "wrote " << vcd_file << ": 32 signals, " << kSampleCount << " samples\n";
    return 0;
}

namespace {

// Says in words why the window starts where it does; the timezero case names the trigger's place
// instead of a start time.
std::string window_text(const VcdImport& imported) {
    const std::string from = "window from " + vcd_time_text(imported.start_fs);
    switch (imported.start) {
        case VcdImport::Start::first_change:
            return from + " (the first change of any signal is at " + vcd_time_text(imported.first_change_fs) + ")";
        case VcdImport::Start::first_time: return from + " (the first time stamp; no signal changes)";
        case VcdImport::Start::from: return from + " (--from)";
        case VcdImport::Start::timezero: return "window as the file's $timezero places it (trigger at sample 16384)";
    }
    // Reached only for a value outside the enumerators; all four named cases return above.
    return from;
}

}  // namespace

int import_vcd(const std::string& vcd_file, const std::string& data_file, const VcdWindow& window,
               const Replacing& replacing, std::ostream& out, std::ostream& err) {
    std::optional<VcdImport> imported;
    std::string problem;
    const auto read = files::read_file(vcd_file, kVcdFileLimit, [&](std::istream& in) {
        auto r = read_vcd(in, window);
        if (!r) {
            problem = r.error();
            return false;
        }
        imported = std::move(*r);
        return true;
    });
    if (!read) {
        err << "quor: " << vcd_file << ": " << (problem.empty() ? read.error() : problem) << "\n";
        return 1;
    }
    // A .vcd target takes the window straight back out, at the imported period (a data file cannot keep
    // one that is none of the clock rates).
    const bool to_vcd = is_capture(data_file);
    if (to_vcd && imported->period_fs > kMaxExportPeriodFs) {
        err << "quor: " << vcd_file << ": the sample period " << vcd_time_text(imported->period_fs)
            << " is longer than a VCD of 32768 samples can hold (100 ms at most); nothing written\n";
        return 1;
    }
    const std::string target = to_vcd ? data_file : data_file_name(data_file);
    if (!may_replace(target, replacing, err)) return 1;
    const auto written = files::replace_file(target, [&](std::ostream& o) {
        return to_vcd ? write_vcd(o, imported->state, imported->period_fs) : write_data_file(o, imported->state);
    });
    if (!written) {
        err << "quor: " << written.error() << "\n";
        return 1;
    }
    if (imported->warning && !to_vcd) {
        // The data file can only say "External": the export is told the period again.
        std::string period = vcd_time_text(imported->period_fs);
        std::erase(period, ' ');
        err << "quor: warning: " << *imported->warning << "; --export-vcd " << target << " FILE.vcd --period " << period
            << " writes it back at that period\n";
    }
    out << "wrote " << target << ": " << imported->signals << " channels, " << window_text(*imported);
    if (to_vcd) out << ", sample period " << vcd_time_text(imported->period_fs);
    if (!imported->dropped.empty()) out << "; dropped " << dropped_signals_text(imported->dropped);
    if (imported->dropped_samples > 0)
        out << "; " << imported->dropped_samples << " samples outside the window dropped";
    if (imported->skipped_tokens > 0) out << "; " << imported->skipped_tokens << " unknown words skipped";
    out << "\n";
    return 0;
}

}  // namespace torvex::quor
