// Playing zanPATTERN vector files through the cable, file after file, with the replay's messages.
#include "ate/replay.h"

#include <cstdio>
#include <span>
#include <vector>

#include "ate/internal/pending_steps.h"
#include "ate/internal/vector_lines.h"
#include "engine/result_text.h"
#include "files/read_file.h"

namespace torvex::ate {

namespace {

void ended(FileReplayed& file, FileEnd end, std::string text) {
    file.end = end;
    switch (end) {
        case FileEnd::passed: file.code = result::kOk; break;
        case FileEnd::failed:
        case FileEnd::refused: file.code = result::kAteSimulationFailed; break;
        case FileEnd::missing: file.code = result::kFileNotFound; break;
        case FileEnd::stopped: file.code = result::kInterrupted; break;
        case FileEnd::not_reached: break;
    }
    file.text = std::move(text);
}

// Entry k belongs to vector column k, so the order must stay ISPEN, MODE, SCLK, SDI. Column 4,
// SDO, is compared and not driven.
constexpr std::array<std::uint8_t, 4> kDrivenBits{kPortIspen, kPortMode, kPortSclk, kPortSdi};
constexpr std::uint32_t kProgressLines = 4096;  // lines between two progress reports

// The format must hold exactly one %s. The first snprintf only measures, and the second writes its
// terminator over the string's own.
void say(MessageSink& messages, const char* format, const std::string& name) {
    std::string text(std::snprintf(nullptr, 0, format, name.c_str()), '\0');
    std::snprintf(text.data(), text.size() + 1, format, name.c_str());
    messages.show_message(text);
}

// What the replay learns of a file before it drives any of it: the first line that would be refused (a
// file with one is not driven at all), its line count, and whether it drives a JTAG chain.
struct FileCheck {
    std::optional<VectorLine> refused;
    std::uint32_t lines = 0;
    bool jtag = false;
};

FileCheck check_file(std::span<const char> text) {
    VectorLineReader reader(text);
    VectorLine line;
    FileCheck check;
    while (reader.next(line)) {
        check.lines = line.number;
        if (line.jtag_mark) check.jtag = true;
        if (line.kind == LineKind::refused) {
            check.refused = line;
            return check;
        }
    }
    return check;
}

// One port step of a vector, queued; false once a settle found a mismatch.
bool apply_step(ReplayRun& run, PendingSteps& pending, const std::array<char, 5>& columns) {
    for (std::size_t k = 0; k < kDrivenBits.size(); ++k) {
        if (columns[k] == '1') run.port_image |= kDrivenBits[k];
        if (columns[k] == '0') run.port_image &= static_cast<std::uint8_t>(~kDrivenBits[k]);
    }
    pending.step(run.port_image, columns[4]);
    return !pending.due() || pending.settle();
}

// A "C" vector is three port steps: clock low, high, low again, SDO compared only after the last.
bool play_vector(ReplayRun& run, PendingSteps& pending, const std::array<char, 5>& v) {
    if (v[2] != 'C') return apply_step(run, pending, v);
    return apply_step(run, pending, {v[0], v[1], '0', v[3], 'X'}) &&
           apply_step(run, pending, {v[0], v[1], '1', v[3], 'X'}) &&
           apply_step(run, pending, {v[0], v[1], '0', v[3], v[4]});
}

// Borrows the name and the text, so both must outlive the play_file call.
struct FileToPlay {
    const std::string& name;
    std::span<const char> text;
    std::uint32_t lines;
};

// Every line of one file; false at the first failed vector (or a stop request: run.stopped).
bool play_file(ReplayRun& run, Signals& lines, MessageSink& messages, const ReplayRequest& request, int file,
               const FileToPlay& to_play) {
    PendingSteps pending(lines, messages, run);
    pending.drive(0);
    run.port_image = 0;
    VectorLineReader reader(to_play.text);
    VectorLine line;
    while (reader.next(line)) {
        if (request.stop && request.stop()) {
            // What was driven before the stop is still compared: a mismatch there is the file's failure.
            run.stopped = pending.settle(true);
            return false;
        }
        run.line = line.number;
        if (request.progress && line.number % kProgressLines == 0)
            request.progress(file, request.files, to_play.name, line.number, to_play.lines);
        switch (line.kind) {
            case LineKind::vector:
                if (!play_vector(run, pending, line.columns)) return false;
                break;
            case LineKind::wait: {
                // A pulse is never held on top of a mismatch the cable can already tell.
                if (pending.can_settle() && !pending.settle()) return false;
                delay_ms(lines.clock(), line.wait_ms);
                char text[40];
                std::snprintf(text, sizeof text, "delay = %dms\r\n", static_cast<int>(line.wait_ms));
                pending.say(text);
                break;
            }
            case LineKind::comment: break;
            case LineKind::refused: return false;
        }
    }
    return pending.settle();
}

// File i: read, checked, played; its result line written. False when the file cannot be read (the run
// then plays no further file).
bool replay_one_file(ReplayRun& run, Signals& lines, MessageSink& messages, const ReplayRequest& request,
                     const std::string& base, int i, ReplayOutcome& outcome) {
    const std::string name = replay_file_name(base, i);
    if (request.progress) request.progress(i, request.files, name, 0, 0);
    // Vector files are the tester's text: a NUL byte, which no generated file holds, stops the reading.
    const auto bytes =
        files::read_file_bytes(name, {.bytes = kMaxVectorFileBytes, .kind = "a vector file", .text = true});
    FileReplayed& file = outcome.files[static_cast<std::size_t>(i)];
    if (!bytes) {
        say(messages, "\r\nFile name: %s is not found or invalid.\r\n", name);
        messages.show_message("\t" + bytes.error() + "\r\n");
        ended(file, FileEnd::missing, bytes.error());
        return false;
    }
    const std::span<const char> text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    run.line = 0;
    say(messages, "Downloading ATE Vectors From File %s:\r\n", name);
    const FileCheck check = check_file(text);
    bool passed = false;
    if (check.refused) {
        char where[40];
        std::snprintf(where, sizeof where, ", line %lu: ", static_cast<unsigned long>(check.refused->number));
        messages.show_message(name + where + check.refused->reason + "; nothing of the file is driven.\r\n");
        ended(file, FileEnd::refused,
              std::string(where + 2) + check.refused->reason + "; nothing of the file is driven");
    } else {
        // A set's first file opens with the identification check; the files after it go on on that chain.
        if (check.jtag) run.jtag_chain = true;
        lines.cable().chain_is_jtag(run.jtag_chain);
        // Where the file starts, now that its length is known: a file shorter than the report interval
        // is otherwise never shown.
        if (request.progress) request.progress(i, request.files, name, 0, check.lines);
        passed = play_file(run, lines, messages, request, i, {name, text, check.lines});
    }
    ++outcome.files_played;
    if (run.stopped) {
        char where[40];
        std::snprintf(where, sizeof where, " at line %lu:\r\n", static_cast<unsigned long>(run.line));
        messages.show_message("ATE Download: Stopped In File " + name + where);
        ended(file, FileEnd::stopped, "stopped at line " + std::to_string(run.line));
        return true;
    }
    if (!passed) {
        run.failed = true;
        ++outcome.files_failed;
        if (file.end == FileEnd::not_reached) ended(file, FileEnd::failed, run.mismatch);
    } else {
        ended(file, FileEnd::passed, "");
    }
    say(messages, passed ? "ATE Download: Successful From File %s:\r\n" : "ATE Download: Fail From File %s:\r\n", name);
    return true;
}

}  // namespace

EngineResult apply_vector(ReplayRun& run, Signals& lines, MessageSink& messages, const std::array<char, 5>& columns) {
    PendingSteps pending(lines, messages, run);
    return apply_step(run, pending, columns) && pending.settle() ? result::kOk : result::kAteSimulationFailed;
}

std::string replay_base_name(std::string_view typed) {
    const std::size_t slash = typed.rfind('/');
    const std::size_t component = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = typed.find('.', component + 1);
    if (dot == std::string_view::npos) return std::string(typed);
    return std::string(typed.substr(0, dot));
}

// The number follows the base directly: "out/BOARD1" with 0 gives "out/BOARD10.tst".
std::string replay_file_name(std::string_view base, int i) {
    return std::string(base) + std::to_string(i) + ".tst";
}

ReplayOutcome replay_vector_files(Signals& lines, MessageSink& messages, const ReplayRequest& request) {
    ReplayOutcome outcome;
    outcome.started = true;
    const std::string base = replay_base_name(request.base_name);
    ReplayRun run;
    for (int i = 0; i < request.files; ++i) outcome.files.push_back({.name = replay_file_name(base, i)});
    for (int i = 0; i < request.files && !run.stopped; ++i) {
        if (request.stop && request.stop()) {
            run.stopped = true;
            ended(outcome.files[static_cast<std::size_t>(i)], FileEnd::stopped, "stopped before the file");
            break;
        }
        if (!replay_one_file(run, lines, messages, request, base, i, outcome)) {
            run.failed = true;
            ++outcome.files_failed;
            break;
        }
        // Nothing more reaches a board through a cable that failed.
        if (lines.cable().failed()) break;
    }
    if (request.progress) request.progress(request.files, request.files, {}, 0, 0);
    if (run.stopped && request.on_stopped) request.on_stopped();
    if (lines.cable().failed()) run.failed = true;
    // Vectors that never compare SDO say nothing of the board.
    if (!run.failed && !run.stopped && run.compared == 0) {
        messages.show_message("No vector compared SDO: the replay verified nothing.\r\n");
        run.failed = true;
    }
    messages.show_message(run.stopped  ? "End ATE Download: Stopped.\r\n"
                          : run.failed ? "End ATE Download: Failed.\r\n"
                                       : "End ATE Download: Successful.\r\n");
    outcome.successful = !run.failed && !run.stopped;
    outcome.stopped = run.stopped;
    outcome.vectors = run.vector;
    return outcome;
}

ReplayOutcome run_ate_replay(Engine& engine, const ReplayRequest& request) {
    ReplayOutcome outcome;
    // Without a port number this call only starts the port search and returns; no vector is
    // played.
    if (engine.context().lpt_number == 0) {
        engine.find_cable_port();
        return outcome;
    }
    if (!engine.any_port_has_cable()) {
        show_engine_result(engine, result::kNoCable, 0, nullptr);
        return outcome;
    }
    engine.drive_lines([&](ChainDriver& chain) {
        Signals lines = chain.signals();
        outcome = replay_vector_files(lines, engine.messages(), request);
        // A failed replay still returns kOk to drive_lines; the failure travels in outcome, which
        // the lambda fills by reference.
        return result::kOk;
    });
    return outcome;
}

}  // namespace torvex::ate
