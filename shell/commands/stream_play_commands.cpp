// Save ISP File, Load ISP File, Run and Verify.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/stream_commands.h"

namespace torvex::shell {

namespace {

// Plays, saves and loads the stream that one shared holder keeps. Run and Verify are a single
// routine told apart by a small record of engine operation and wording: it checks that the stream
// may be used, plays it, releases the board and reports. A stream built from the setup has its
// configuration checked again before each play, while a loaded one goes straight to the engine.
// Loading marks the stream as coming from a file, and that mark lets later plays and saves pass
// although no setup matches it.
constexpr std::string_view kNotBuiltTitle = "zanSPOOL File Error";
constexpr std::string_view kNotBuiltText = "zanSPOOL file is not built.\nPlease do Build before Run Operation.";
constexpr std::string_view kIspFilter = "ISP (*.isp)|*.isp|ALL (*.*)|*.*";

// Serves both the stale stream and the working file found missing just before a play. It marks
// every row failed, so the grid agrees with the box.
void not_built(ShellSession& session) {
    session.ui().message_box(kNotBuiltText, kNotBuiltTitle, BoxIcon::warning, BoxButtons::ok);
    session.fail_all_rows();
}

// The validity test must run first, because it refreshes the stale flag read below. A stream from
// a file was not built from the current setup, so the flag does not count against it: stale with
// from_file set is still usable.
bool usable(ShellSession& session, StreamCommands& stream) {
    stream_validity_test(session, stream);
    return !session.stream_stale || stream.from_file;
}

// The failure text has to read well after both "failed during " and "The chain failed ", since
// show_play_result uses it in each. The views are not copies, so they need text that outlives the
// play, such as the literals passed below.
struct PlayKind {
    EngineOp op;
    std::string_view name;     // "Run Vozov Azizivid", "Verify"
    std::string_view failure;  // what the failing chips failed during
};

// The result of a play as the person reads it: the failing chips, or who could not be named.
void show_play_result(ShellSession& session, StreamCommands& stream, const PlayKind& kind, EngineResult r) {
    // play_command has already reported that no port has a cable, so a second report is left out.
    if (r == result::kNoCable) return;
    // An interrupted play also takes this path; play adds the line from show_stop after it.
    if (r != result::kVerifyFailed) {
        session.show_result(r, 0);
        return;
    }
    // These values are read after the release call in play, so that operation has to leave the
    // failing chip text and the failing step as the play set them.
    const std::string& chips = session.engine().context().failing_chip_text;
    const int step = stream.holder->failing_step;
    const stream::TurboStream* held = stream.holder->stream();
    // The blank check covers the steps from kHeaderSteps up to, but not including,
    // blank_check_end. With an end of 10, a failure at step 9 is told as the blank check and one
    // at step 10 as kind.failure.
    const bool blank_check = held != nullptr && step >= stream::kHeaderSteps && step < held->summary.blank_check_end;
    if (!chips.empty()) {
        session.show_message(chips + " failed during " + std::string(blank_check ? "the blank check" : kind.failure) +
                             ".\r\n");
        return;
    }
    // The failure lay where the search cannot isolate a chip (the first blank-check group).
    session.show_message("\r\nThe chain failed " + std::string(blank_check ? "its blank check" : kind.failure) +
                         " at step " + std::to_string(step) + "; no single chip could be named.\r\n");
}

// After a stop: the person's Stop is told as Run tells it; a signal's stop says where the play ended.
void show_stop(ShellSession& session, StreamCommands& stream, const PlayKind& kind) {
    if (!torvex::stop_requested()) {
        session.show_message(kStoppedByUserText);
        return;
    }
    const stream::StreamHolder& holder = *stream.holder;
    const stream::TurboStream* held = holder.stream();
    // Steps count from 0, so a last step of 41 makes 42 steps. Without a stream the total is 0.
    const int steps = held != nullptr ? held->last_step() + 1 : 0;
    // A negative stopped_at_step means that the play had already failed and the stop came during
    // the search for the failing chips, so the failing step is named instead.
    const std::string where =
        holder.stopped_at_step >= 0
            ? "before step " + std::to_string(holder.stopped_at_step) + " of " + std::to_string(steps)
            : "while the chips that failed at step " + std::to_string(holder.failing_step) + " were searched for";
    session.show_message("\r\n" + std::string(kind.name) + ": interrupted " + where + "; the board is released.\r\n");
}

// Lends the holder two callbacks for the length of one engine call. They capture the interface and
// the session by reference and the holder is shared, so they are cleared before returning; left in
// place, they could be called after those objects are gone.
EngineResult play(ShellSession& session, StreamCommands& stream, const PlayKind& kind) {
    UserInterface& ui = session.ui();
    stream.holder->progress = [&ui](int step, int steps) { ui.progress("step", step, steps); };
    stream.holder->stop_check = [&session] { return session.stop_requested(); };
    const EngineResult r = session.engine_call(0, kind.op);
    // Kept before the release call, whose own result is dropped, so last_play tells how the stream
    // itself ended.
    stream.last_play = r;
    stream.holder->progress = nullptr;
    stream.holder->stop_check = nullptr;
    // Done whatever the play returned, and before any message, so a failed or interrupted play
    // also lets go of the board.
    session.engine_call(0, EngineOp::release);
    show_play_result(session, stream, kind, r);
    if (r == result::kInterrupted) show_stop(session, stream, kind);
    return r;
}

bool play_command(ShellSession& session, StreamCommands& stream, const PlayKind& kind) {
    // A stop request left from an earlier command would otherwise end this play through
    // stop_check.
    session.clear_stop();
    session.show_message("\r\nStart: Vozov Azizivid->" + std::string(kind.name) + ".\r\n");
    if (session.grid_mode() != GridMode::loaded_stream) session.clear_all_statuses();
    Engine& engine = session.engine();
    if (!session.port_selected()) engine.find_cable_port();
    if (!engine.any_port_has_cable()) session.show_result(result::kNoCable, 0);
    bool ok = false;
    // Optional so that each branch starts the wait cursor at its own moment; for a built stream
    // that is after the configuration check has finished.
    std::optional<WaitCursor> wait;
    if (!usable(session, stream)) {
        not_built(session);
    } else if (stream.from_file) {
        wait.emplace(session.ui());
        ok = play(session, stream, kind) == result::kOk;
    } else {
        // Set for the check alone. It is cleared before the branches below, which write the real
        // outcome to the rows.
        session.suppress_status = true;
        const bool checked = check_configuration_setup(session);
        session.suppress_status = false;
        wait.emplace(session.ui());
        std::error_code ec;
        if (!checked) {
            session.fail_all_rows();
        } else if (!std::filesystem::exists(session.working_file(), ec)) {
            not_built(session);
        } else {
            const EngineResult r = play(session, stream, kind);
            ok = r == result::kOk;
            // All rows get the one result of the whole play, so a single failing chip marks every
            // row. The message from play is what names the chip.
            session.set_all_statuses(r, OperationCode::program_and_verify);  // "PASS" or "FAIL"
        }
    }
    wait.reset();
    session.show_message("\r\nEnd: Vozov Azizivid->" + std::string(kind.name) + ".\r\n");
    return ok;
}

}  // namespace

// Returns false without a message when the dialog is cancelled, or when no grid is open and the
// mode is not loaded_stream.
bool save_isp_file(ShellSession& session, StreamCommands& stream) {
    const WaitCursor wait(session.ui());
    bool ok = false;
    if (!usable(session, stream)) {
        not_built(session);
    } else if (session.grid_open() || session.grid_mode() == GridMode::loaded_stream) {
        const FileDialogSpec spec{"Save As  .ISP  File", kIspFilter, "", false, true};
        if (const std::optional<std::string> path = session.ui().save_file_dialog(spec)) {
            const EngineResult r = session.engine_call(0, EngineOp::stream_save, *path);
            stream.isp_path = *path;
            ok = r == result::kOk;
            if (ok) {
                session.show_message("\r\nISP Stream to File Operation: successful.\r\n");
            } else {
                session.show_message("\r\nISP Stream to File Operation: unsuccessful.\r\n");
                session.show_result(r, 0);
            }
        }
    }
    return ok;
}

bool load_isp_file(ShellSession& session, StreamCommands& stream) {
    session.ui().bring_messages_to_top();
    // Must come before close_grid, while the setup can still be saved. Refusing here or cancelling
    // the dialog leaves grid, mode and stream as they were.
    if (!save_prompt(session)) return false;
    const std::optional<std::string> path = session.ui().open_file_dialog(kOpenIspFileDialog);
    if (!path) return false;
    // Stands as the result when the file is not readable: the engine is then never called, and the
    // failure branch reports this value.
    EngineResult r = result::kFileNotFound;
    // Asked without opening the file: a FIFO opened here would wait for its writer where no stop reaches,
    // and its text would then be lost to the read that follows.
    const bool readable = ::access(path->c_str(), R_OK) == 0;
    if (readable) {
        // The old grid is closed under its old mode, and the new mode is set before open_grid so
        // that the grid opens as that of a loaded stream.
        session.close_grid();
        session.set_grid_mode(GridMode::loaded_stream);
        session.open_grid(*path);
    }
    session.show_message("\r\nStart: Vozov Azizivid->Load ISP File.\r\n");
    const WaitCursor wait(session.ui());
    if (readable) r = session.engine_call(0, EngineOp::stream_load, *path);
    if (r == result::kOk) {
        session.set_grid_mode(GridMode::loaded_stream);
        session.show_message("\r\n\tOperation is done.  No error.\r\n");
        stream.from_file = true;
        session.show_message("\r\nEnd: Vozov Azizivid->Load ISP File.\r\n");
    } else {
        session.set_grid_mode(GridMode::normal);
        session.show_message("\r\nVozov Azizivid Operation: unsuccessful.\r\n");
        if (!stream.holder->problem.empty()) session.show_message("\t" + stream.holder->problem + "\r\n");
        session.show_result(r, 0);
    }
    session.show_message("\r\n");
    return r == result::kOk;
}

// With "U3" as the failing chip text, a failure past the blank check reads "U3 failed during
// program verification."
bool run_stream_command(ShellSession& session, StreamCommands& stream) {
    return play_command(session, stream, {EngineOp::stream_run, "Run Vozov Azizivid", "program verification"});
}

bool verify_stream_command(ShellSession& session, StreamCommands& stream) {
    return play_command(session, stream, {EngineOp::stream_verify, "Verify", "verification"});
}

}  // namespace torvex::shell
