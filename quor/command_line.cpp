// Parsing quor's command line.
#include "quor/command_line.h"

#include <charconv>

#include "quor/model/vcd.h"

namespace torvex::quor {
namespace {

// --from TIME, --samples N, --period TIME or --yes at arguments[k]: taken into `line` (k moves past the value);
// false when arguments[k] is none of them.
std::expected<bool, std::string> conversion_option(std::span<const std::string_view> arguments, std::size_t& k,
                                                   CommandLine& line) {
    const std::string_view a = arguments[k];
    if (a == "--yes") {
        line.yes = true;
        return true;
    }
    if (a != "--from" && a != "--samples" && a != "--period") return false;
    if (k + 1 >= arguments.size()) return std::unexpected(std::string(a) + " needs a value");
    // k is left on the value itself, and the caller's own loop increment then moves to the next
    // argument.
    const std::string_view v = arguments[++k];
    if (a == "--period") {
        const auto period = parse_vcd_time(v);
        // The zero-unit test must come before the division. Comparing against the limit divided by
        // the unit, rather than multiplying first, keeps a huge value from overflowing; the
        // product below is then within the limit. For example, 5us is 5 times 1,000,000,000 fs,
        // giving 5,000,000,000.
        if (!period || period->unit_fs == 0 || period->value <= 0 ||
            period->value > kMaxExportPeriodFs / period->unit_fs)
            return std::unexpected("--period needs a time with its unit from 1fs to 100ms (5us, 25ns), not " +
                                   std::string(v));
        line.period_fs = period->value * period->unit_fs;
        return true;
    }
    if (a == "--from") {
        if (!parse_vcd_time(v))
            return std::unexpected("--from needs a time such as 1200, 250us or 3ms, not " + std::string(v));
        // Only the form is checked here. The text is kept as given, so a bare 1200 is accepted and
        // stays without a unit, unlike a --period value.
        line.from = std::string(v);
        return true;
    }
    int n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars stops at the first character that is not a digit, so the end pointer must be
    // compared too, or "100x" would pass as 100. A number too large for int is reported through
    // ec.
    if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || n < 1 || n > kSampleCount)
        return std::unexpected("--samples needs a number from 1 to 32768, not " + std::string(v));
    line.samples = n;
    return true;
}

// A sample period is written by the export alone: the data file itself has no place for one. Only a
// conversion replaces a file it was not asked about.
std::expected<CommandLine, std::string> period_checked(const CommandLine& line) {
    // These checks need the finished line: an option may come before the argument that sets the
    // mode, as in --period 5us --export-vcd IN OUT.
    if (line.period_fs && line.mode != CommandLine::Mode::export_vcd)
        return std::unexpected(std::string("--period goes with --export-vcd"));
    if (line.yes && line.mode != CommandLine::Mode::export_vcd && line.mode != CommandLine::Mode::import_vcd)
        return std::unexpected(std::string("--yes goes with --export-vcd and --import-vcd"));
    return line;
}

}  // namespace

// Walks the arguments once, with k shared by the helpers that take values. When an option is
// repeated its last value wins, but a second data file is an error.
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments,
                                                           std::optional<std::string_view> port_setting) {
    CommandLine line;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view a = arguments[k];
        // Takes the next argument and moves k onto it, or gives nullopt and leaves k alone at the
        // end of the list.
        const auto value = [&]() -> std::optional<std::string> {
            if (k + 1 >= arguments.size()) return std::nullopt;
            return std::string(arguments[++k]);
        };
        // Three outcomes: an error ends the parse, true means the argument was consumed, and false
        // hands it to the tests below with k unmoved.
        const auto window = conversion_option(arguments, k, line);
        if (!window) return std::unexpected(window.error());
        if (*window) continue;
        if (a == "--headless") {
            line.headless = true;
        } else if (a == "--keys") {
            line.key_script = value();
            if (!line.key_script) return std::unexpected("--keys needs a script");
        } else if (a == "--screenshot") {
            const auto v = value();
            if (!v) return std::unexpected("--screenshot needs a file name");
            line.screenshot = *v;
        } else if (a == "--port") {
            const auto v = value();
            if (!v) return std::unexpected("--port needs none or ppdev");
            line.port_backend = *v;
        } else if (a == "--export-vcd" || a == "--import-vcd") {
            // The two calls are separate statements because their order decides which name is
            // which. With only one name left, the second call gives nullopt and the error follows.
            const auto from = value();
            const auto to = value();
            if (!from || !to) return std::unexpected(std::string(a) + " needs two file names");
            line.mode = a == "--export-vcd" ? CommandLine::Mode::export_vcd : CommandLine::Mode::import_vcd;
            line.convert_from = *from;
            line.convert_to = *to;
            // The first ++k steps off the output name. Conversion options are then taken until
            // some other argument appears, which ends the loop without an error.
            for (++k; k < arguments.size(); ++k) {
                const auto after = conversion_option(arguments, k, line);
                if (!after) return std::unexpected(after.error());
                if (!*after) break;
            }
            return period_checked(line);
        } else if (a == "--help" || a == "-h" || a == "--version") {
            line.mode = a == "--version" ? CommandLine::Mode::version : CommandLine::Mode::help;
            // Returns without period_checked, so --yes --help still gives the help. An error in an
            // earlier argument has already been returned by then.
            return line;
        } else if (!a.empty() && a[0] == '-') {
            // A lone "-" is refused here too, and a data file whose name begins with a dash has to
            // be given with a path, such as ./-x.
            return std::unexpected("unknown option " + std::string(a));
        } else if (line.data_file.empty()) {
            line.data_file = a;
        } else {
            return std::unexpected("more than one data file");
        }
    }
    // Done after the loop, when it is known whether --port was given anywhere. The conversions
    // have returned earlier and do not take this setting.
    if (line.port_backend.empty() && port_setting) line.port_backend = *port_setting;
    return period_checked(line);
}

}  // namespace torvex::quor
