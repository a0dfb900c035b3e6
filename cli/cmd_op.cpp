// torvex-cli op: one engine operation on the device at a chain position (program and verify, verify,
// checksum, read and save, erase, check file), with the result's text; on a terminal a progress line
// follows the rows of the device's array while the operation walks them.
#include <array>
#include <cstdio>
#include <ostream>

#include "cli/console_ui.h"
#include "cli/device_commands.h"
#include "cli/device_position.h"
#include "cli/engine_session.h"
#include "cli/failure_notes.h"
#include "engine/device/device_operations.h"
#include "engine/result_text.h"
#include "jedec/jedec_files.h"
#include "shell/commands/interface_progress.h"

namespace torvex::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: torvex-cli op program|verify|checksum|readback|erase|checkfile --pos P [FILE]\n"
    "       (FILE for program, verify, readback and checkfile)\n";

struct OpName {
    std::string_view name;
    EngineOp op;
    bool needs_file;
};

constexpr std::array kOps{
    OpName{"program", EngineOp::program_and_verify, true},
    OpName{"verify", EngineOp::verify, true},
    OpName{"checksum", EngineOp::checksum, false},
    OpName{"readback", EngineOp::read_and_save, true},
    OpName{"erase", EngineOp::erase, false},
    OpName{"checkfile", EngineOp::check_file, true},
};

const OpName* find_op(std::string_view name) {
    for (const OpName& o : kOps)
        if (o.name == name) return &o;
    return nullptr;
}

}  // namespace

int run_op(CliContext& context, std::span<const std::string> args) {
    const PositionArgs parsed = parse_position_args(args);
    const OpName* op = parsed.words.empty() ? nullptr : find_op(parsed.words[0]);
    const std::size_t files = op && op->needs_file ? 1 : 0;
    if (!parsed.error.empty() || !op || !parsed.position || parsed.ascii || parsed.words.size() != 1 + files) {
        return refuse_usage(context, parsed, kUsage);
    }
    // A readback over an existing file asks first, as the save dialogs do; nothing runs when it is kept.
    if (op->op == EngineOp::read_and_save && !may_replace(context, parsed.words[1], "Save As  .JED  File"))
        return kExitFailed;
    auto session = EngineSession::open(context);
    if (!session) return session.error();
    Engine& engine = (*session)->engine();
    if (op->op == EngineOp::program_and_verify || op->op == EngineOp::erase) (*session)->changes_devices();
    install_device_operations(engine);
    const int position = *parsed.position;
    if (scan_for_position(engine, position) != result::kOk) return (*session)->finish(kExitFailed);

    EngineContext& c = engine.context();
    const bool reads_the_array = op->op == EngineOp::read_and_save || op->op == EngineOp::checksum;
    if (reads_the_array && position <= c.chain_length) {
        // The security test Run Operation's check makes: a secured part's array reads as zeros, so neither
        // a checksum nor a file of it would be the device's. (It also gives Read & Save, which starts with
        // the same test from no known state, the security row selected.)
        engine.status_security_fuse();
        if (c.read_protect != 0) {
            show_engine_result(engine,
                               op->op == EngineOp::checksum ? result::kChecksumProtected : result::kReadSaveProtected,
                               0, nullptr);
            engine.run_operation(0, EngineOp::release);
            return (*session)->finish(kExitFailed);
        }
    }
    std::optional<std::string_view> file;
    if (files != 0) file = parsed.words[1];
    ConsoleUi progress_line(context.out, context.err, nullptr, context.options.answer, context.out_is_terminal);
    shell::InterfaceProgress progress(progress_line);
    engine.set_progress_sink(&progress);
    const EngineResult r = engine.run_operation(static_cast<std::int16_t>(position), op->op, file);
    engine.set_progress_sink(nullptr);
    show_engine_result(engine, r, 0, nullptr);
    if (const std::string note = failure_note(engine, r, {.position = position, .during_operation = true});
        !note.empty())
        engine.messages().show_message(note);
    if (std::string reason; r == result::kFileNotFound && file && op->op != EngineOp::read_and_save) {
        // Why the fuse file could not be read (a file too long for one names the limit).
        std::vector<std::uint8_t> bytes;
        if (load_file_bytes(std::string(*file), bytes, &reason) != result::kOk)
            context.err << "torvex-cli: " << reason << "\n";
    }
    if (r == result::kOk && op->op == EngineOp::checksum) {
        char line[64];
        std::snprintf(line, sizeof line, "checksum %04x (full sum 0x%08x)\n",
                      static_cast<unsigned>(c.checksum & 0xFFFFu), static_cast<unsigned>(c.checksum));
        context.out << line;
    }
    engine.run_operation(0, EngineOp::release);
    return (*session)->finish(r == result::kOk ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
