// torvex-cli stream build SETUP.dld [-o FILE.isp] | run FILE.isp|SETUP.dld | verify FILE.isp|SETUP.dld |
// info FILE.isp [--steps]: the stream commands of the main window on a console, and what a stream file
// holds. A setup given to run or verify is built first, as the window's Build would; stream run of a
// setup takes run's --serial options, the number put into the fuse file the build reads.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "cli/output_file.h"
#include "cli/production_commands.h"
#include "cli/production_record.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/stream_commands.h"
#include "stream/stream_file.h"

namespace torvex::cli {

namespace {

// Only the extension counts, in either case: "A.ISP" gives ".isp" and matches. A file named just
// ".isp" has no extension for std::filesystem and does not match. The lambda takes unsigned char
// because tolower is undefined for negative values other than EOF.
bool is_isp_name(const std::string& name) {
    std::string lower = std::filesystem::path(name).extension().string();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == ".isp";
}

// A setup file opened as File Open does.
bool open_setup(CliContext& context, ConsoleShell& shell, const std::string& setup) {
    if (shell.open_setup(setup)) return true;
    // File Open has said it in its own words; the reason (a file too long names the limit) is said here.
    if (const auto read = torvex::shell::read_setup_file(setup); !read)
        context.err << "torvex-cli: " << read.error() << "\n";
    return false;
}

// The stream of a setup file: opened, then Build.
bool build_from_setup(CliContext& context, ConsoleShell& shell, shell::StreamCommands& stream,
                      const std::string& setup) {
    return open_setup(context, shell, setup) && shell::build_stream_command(shell.session(), stream);
}

}  // namespace

int run_stream_build(CliContext& context, const CommandArgs& command) {
    const std::string& setup = command.operand(0);
    const std::optional<std::string> output = command.value("-o");
    // With "-o -" standard output holds the stream file alone: everything the command says goes to
    // standard error (and there is no room for a document).
    if (output && is_standard_output(*output) && context.options.json) {
        context.err << "torvex-cli: --json and -o - both want standard output\n";
        return kExitUsage;
    }
    FilePlan plan;
    plan.board(context).device_list().setup(setup, SetupUse::stream);
    if (output) plan.output("the stream file", *output, "Save As  .ISP  File");
    if (const auto stop = check_file_plan(context, plan)) return *stop;
    CliContext said = speaking_context(context, output);
    const SetupCommandEnd end{"stream build", setup};
    int status = kExitOk;
    auto shell = ConsoleShell::open(said, status);
    if (!shell) return end_setup_command(said, nullptr, status, end);
    shell::StreamCommands stream(shell->stream_holder());
    shell::ShellSession& session = shell->session();
    bool ok = build_from_setup(context, *shell, stream, setup);
    if (ok && output && is_standard_output(*output) && stream.holder->stream() != nullptr) {
        const stream::EncodedStream encoded = stream::encode_stream(*stream.holder->stream());
        ok = write_output(context, *output, [&](std::ostream& o) {
                 return !!o.write(reinterpret_cast<const char*>(encoded.bytes.data()),
                                  static_cast<std::streamsize>(encoded.bytes.size()));
             }).has_value();
    } else if (ok && output) {
        shell->ui().queue_save_name(*output);
        ok = shell::save_isp_file(session, stream);
    }
    return end_setup_command(said, shell.get(), ok ? kExitOk : kExitFailed, end);
}

namespace {

struct PlayOptions {
    bool verify = false;
    std::optional<production::SerialOptions> serial = {};  // stream run of a setup: built with the number
    std::optional<std::string> board_id = {};
};

int play(CliContext& context, const std::string& file, const PlayOptions& options) {
    const bool verify = options.verify;
    if (options.serial && is_isp_name(file)) {
        // The stream file holds the UES its build was given, inside its row groups and checksum: a number is
        // put in by building again from the fuse files, which a stream file does not name.
        context.err << "torvex-cli: --serial needs the setup (SETUP.dld), not a stream file: the stream is built "
                       "with the serial in its UES from the setup's fuse files; "
                    << file << " holds the UES it was built with\n";
        return kExitUsage;
    }
    FilePlan plan;
    plan.board(context).device_list();
    if (is_isp_name(file))
        plan.reads("the stream file", file);
    else
        plan.setup(file, SetupUse::stream);
    if (const auto stop = check_file_plan(context, with_records(plan, context))) return *stop;
    const SetupCommandEnd end{verify ? "stream verify" : "stream run", file};
    FileRunRecord record(context, end.command, file,
                         {.board_id = options.board_id, .serial = options.serial.has_value()});
    if (const auto refused = record.refusal()) return *refused;
    std::int64_t board_ms = 0;
    const SetupEndHooks recorded{.finished =
                                     [&](int final_status, const SetupReport& report) {
                                         return record.end(final_status,
                                                           setup_outcome(report, final_status == kExitOk, board_ms));
                                     },
                                 .document =
                                     [&](nlohmann::json& document) {
                                         if (const auto serial = record.serial()) document["serial"] = *serial;
                                     }};
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return end_setup_command(context, nullptr, status, end, recorded);
    const std::uint32_t started_ms = shell->clock().now_ms();
    if (!verify) shell->changes_devices();
    shell::StreamCommands stream(shell->stream_holder());
    shell::ShellSession& session = shell->session();
    bool ready;
    if (is_isp_name(file)) {
        shell->ui().queue_file_name(file);
        ready = shell::load_isp_file(session, stream);
    } else if (options.serial) {
        // The number is taken before the build, which then reads the row's fuse file with it in its UES.
        if (!open_setup(context, *shell, file))
            return end_setup_command(context, shell.get(), kExitFailed, end, recorded);
        if (const auto refused = record.begin_serial(session, *options.serial))
            return end_setup_command(context, shell.get(), *refused, end, recorded);
        ready = shell::build_stream_command(session, stream);
    } else {
        ready = build_from_setup(context, *shell, stream, file);
    }
    bool ok = false;
    if (ready) ok = verify ? shell::verify_stream_command(session, stream) : shell::run_stream_command(session, stream);
    board_ms = shell->clock().now_ms() - started_ms;
    if (stream.last_play) shell->keep_play(*stream.last_play);
    return end_setup_command(context, shell.get(), ok ? kExitOk : kExitFailed, end, recorded);
}

// The type number is asked for only in blank-check and row-group steps. The row_group case leaves
// the switch for the last return, which also gives the function a value on every path.
std::string step_kind(const stream::TurboStream& s, int i) {
    switch (s.part_of(i)) {
        case stream::StepPart::final_step: return "final";
        case stream::StepPart::header: return "header";
        case stream::StepPart::blank_check: return "blank-check type " + std::to_string(stream::body_type(i));
        case stream::StepPart::row_group: break;
    }
    return "row-group type " + std::to_string(stream::body_type(i));
}

// What a stream file holds: shown as lines or as the document.
struct StreamInfo {
    std::string file;
    // A reference, not a copy: the loaded stream must outlive this object. In info() both are
    // locals and the stream is declared first.
    const stream::TurboStream& stream;
    std::string checksum;  // the byte sum of the encoded file, four hexadecimal digits
    bool steps;            // --steps: every step with its kind and length
};

// The summary stores last indexes, so counts add one: last_chip_index 2 is shown as 3 chips,
// last_step 99 as 100 steps. The group count uses integer division: a blank_check_end of 33 gives
// (33 - 9) / 12 = 2 groups.
void show_info_text(std::ostream& out, const StreamInfo& info) {
    const stream::TurboStream& s = info.stream;
    const stream::StreamSummary& h = s.summary;
    out << "file                 " << info.file << "\n"
        << "chain                " << (h.jtag ? "JTAG" : "ISP") << ", " << (h.last_chip_index + 1) << " chip(s)\n"
        << "erase pulse          " << h.erase_pulse_ms << " ms\n"
        << "program pulse        " << h.program_pulse_ms << " ms\n"
        << "last step            " << h.last_step << " (" << (h.last_step + 1) << " steps)\n"
        << "greatest step length " << h.greatest_step_length << " bits\n"
        << "blank-check end      " << h.blank_check_end << " (" << (h.blank_check_end - 9) / 12 << " groups)\n"
        << "stored bits          " << s.stored_bits() << "\n"
        << "checksum             " << info.checksum << "\n";
    if (!info.steps) return;
    out << "\n step  kind                 length\n";
    // last_step() is an index and not a count, so the loop includes it.
    for (int i = 0; i <= s.last_step(); ++i) {
        char line[64];
        // The kind column is 19 wide, which just fits "blank-check type " with a two-digit number;
        // a longer text would shift the length column, and snprintf cuts the line at the buffer's
        // size.
        std::snprintf(line, sizeof line, "%5d  %-19s  %6u\n", i, step_kind(s, i).c_str(),
                      static_cast<unsigned>(s.steps[static_cast<std::size_t>(i)]));
        out << line;
    }
}

nlohmann::json info_document(const StreamInfo& info) {
    const stream::TurboStream& s = info.stream;
    const stream::StreamSummary& h = s.summary;
    nlohmann::json document = {{"ok", true},
                               {"file", info.file},
                               {"chain", h.jtag ? "JTAG" : "ISP"},
                               {"chips", h.last_chip_index + 1},
                               {"erase_pulse_ms", h.erase_pulse_ms},
                               {"program_pulse_ms", h.program_pulse_ms},
                               {"last_step", h.last_step},
                               {"greatest_step_length", h.greatest_step_length},
                               {"blank_check_end", h.blank_check_end},
                               {"stored_bits", s.stored_bits()},
                               {"checksum", info.checksum}};
    // Without --steps the document has no "steps" key at all, rather than an empty array.
    if (!info.steps) return document;
    nlohmann::json steps = nlohmann::json::array();
    for (int i = 0; i <= s.last_step(); ++i)
        steps.push_back({{"step", i}, {"kind", step_kind(s, i)}, {"length", s.steps[static_cast<std::size_t>(i)]}});
    document["steps"] = steps;
    return document;
}

}  // namespace

int run_stream_run(CliContext& context, const CommandArgs& args) {
    auto serial = serial_options(context, args);
    if (!serial) return serial.error();
    return play(context, args.operand(0), {.serial = *serial, .board_id = args.value("--board-id")});
}

int run_stream_verify(CliContext& context, const CommandArgs& args) {
    return play(context, args.operand(0), {.verify = true});
}

int run_stream_info(CliContext& context, const CommandArgs& command) {
    const std::string& file = command.operand(0);
    const bool steps = command.has("--steps");
    const OutputMode mode(context);
    const stream::LoadedStream loaded = stream::load_stream(file);
    if (loaded.result != result::kOk) {
        context.err << "torvex-cli: " << file << ": " << loaded.problem << " (result " << loaded.result << ")\n";
        if (mode.json())
            write_json(mode, {{"ok", false}, {"file", file}, {"code", loaded.result}, {"result", loaded.problem}});
        return kExitFailed;
    }
    const stream::EncodedStream encoded = stream::encode_stream(*loaded.stream);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04X", static_cast<unsigned>(encoded.byte_sum & 0xFFFF));
    const StreamInfo info{file, *loaded.stream, checksum, steps};
    if (mode.json())
        write_json(mode, info_document(info));
    else
        show_info_text(mode.results(), info);
    return kExitOk;
}

}  // namespace torvex::cli
