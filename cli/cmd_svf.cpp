// torvex-cli svf: "play" drives an SVF file through the selected port (the cable's JTAG wiring), "info"
// tells what a file holds without touching a port; "export" is cmd_svf_export.cpp.
#include <cstdio>
#include <ostream>

#include "cli/device_position.h"
#include "cli/engine_session.h"
#include "cli/failure_notes.h"
#include "cli/file_plan.h"
#include "cli/progress_line.h"
#include "cli/svf_commands.h"
#include "engine/cable_tests.h"
#include "engine/result_text.h"
#include "engine/stop_request.h"
#include "files/read_file.h"
#include "svf/cable_lines.h"
#include "svf/svf_player.h"
#include "svf/svf_reader.h"

namespace torvex::cli {

namespace {

// The file read and checked whole; on failure the reason (with its line) has been written.
std::optional<svf::File> load(CliContext& context, const std::string& path) {
    // SVF is text: a NUL byte is refused by the reader anyway (in a statement) and stops the reading here.
    auto bytes = files::read_file_bytes(path, {.bytes = svf::kMaxSvfFileBytes, .kind = "an SVF file", .text = true});
    if (!bytes) {
        context.err << "torvex-cli: svf: " << bytes.error() << "\n";
        return std::nullopt;
    }
    const std::span<const char> text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto file = svf::read_svf(text);
    if (!file) {
        context.err << "torvex-cli: svf: " << path << ":" << file.error().line << ": " << file.error().reason << "\n";
        return std::nullopt;
    }
    const svf::PlayOutcome walked = svf::walk_svf(*file);
    if (walked.fault) {
        context.err << "torvex-cli: svf: " << path << ":" << walked.fault->line << ": " << walked.fault->reason << "\n";
        return std::nullopt;
    }
    return std::move(*file);
}

std::string stats_text(const svf::PlayStats& s) {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "%zu statements, %llu scans with TDO compares, %llu scan bits, %llu TCK cycles, minimum run time %.3f s",
        s.statements, static_cast<unsigned long long>(s.compared_scans), static_cast<unsigned long long>(s.scan_bits),
        static_cast<unsigned long long>(s.tck_cycles), s.min_seconds);
    return text;
}

}  // namespace

int run_svf_info(CliContext& context, const CommandArgs& args) {
    const std::string& path = args.operand(0);
    const auto file = load(context, path);
    if (!file) return kExitFailed;
    context.out << path << ": " << stats_text(svf::walk_svf(*file).stats) << "\n";
    return kExitOk;
}

int run_svf_play(CliContext& context, const CommandArgs& args) {
    const std::string& path = args.operand(0);
    if (const auto stop = check_file_plan(context, FilePlan().board(context).reads("the SVF file", path))) return *stop;
    const auto file = load(context, path);
    if (!file) return kExitFailed;
    auto session = EngineSession::open(context);
    if (!session) return session.error();
    (*session)->changes_devices();  // an SVF file programs and erases as well as it compares
    Engine& engine = (*session)->engine();
    if (select_cable_port(engine) != result::kOk) return (*session)->finish(kExitFailed);
    svf::PlayOutcome played;
    EngineResult board = result::kOk;
    {
        // The statements played as the share done, the board's clock giving the time left; the line is gone
        // (or stands at 100%) before the outcome is said.
        ProgressLine progress(progress_options(OutputMode(context), &(*session)->clock()));
        const svf::PlayControl control{
            // SIGINT and SIGTERM stop the play before the next statement; the board is then saved as always.
            .stop = [] { return stop_requested(); },
            .progress =
                [&](std::size_t done, std::size_t total) {
                    progress.step("SVF statement", static_cast<int>(done), static_cast<int>(total));
                }};
        board = engine.drive_lines([&](ChainDriver& chain) {
            svf::CableLines lines(chain.signals());
            played = svf::play_svf(*file, lines, control);
            // TDO says nothing of a board that lost its power or its cable on the way when the rest of the
            // file compares nothing (an erase): the play is done only when both are still there at its end.
            Signals s = chain.signals();
            const EngineResult after = test_cable_and_power(s);
            lines.release();
            return after;
        });
    }
    if (played.stopped_before) {
        context.err << "torvex-cli: svf: " << path << ": stopped before line " << *played.stopped_before << "\n";
        return (*session)->finish(kExitFailed);
    }
    if (board != result::kOk) {
        show_engine_result(engine, board, 0, nullptr);
        engine.messages().show_message(failure_note(engine, board, {.position = 0, .during_operation = true}));
        return (*session)->finish(kExitFailed);
    }
    if (played.mismatch) {
        context.err << "torvex-cli: svf: " << path << ": " << played.mismatch->text() << "\n";
        return (*session)->finish(kExitFailed);
    }
    context.out << path << ": played, every TDO compare matched (" << stats_text(played.stats) << ")\n";
    return (*session)->finish(kExitOk);
}

}  // namespace torvex::cli
