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
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "cli/output_mode.h"
#include "cli/production_record.h"
#include "engine/chain_devices.h"
#include "engine/device/device_operations.h"
#include "engine/result_text.h"
#include "jedec/jedec_files.h"
#include "production/file_digest.h"
#include "shell/commands/interface_progress.h"

namespace torvex::cli {

namespace {

// The forms of "op" (cli/command_table.cpp) and the engine operation each runs.
struct OpName {
    std::string_view name;
    EngineOp op;
};

constexpr std::array kOps{
    OpName{"program", EngineOp::program_and_verify},
    OpName{"verify", EngineOp::verify},
    OpName{"checksum", EngineOp::checksum},
    OpName{"readback", EngineOp::read_and_save},
    OpName{"erase", EngineOp::erase},
    OpName{"checkfile", EngineOp::check_file},
};

const OpName* find_op(std::string_view name) {
    for (const OpName& o : kOps)
        if (o.name == name) return &o;
    return nullptr;
}

// What one operation came to: shown as text (the checksum line; under --quiet the failure's text on
// standard error, the engine's own lines being dropped) or as the document.
struct OpRecord {
    std::string_view operation;
    int position = 0;
    std::optional<std::string> device = {};  // the model at the position, once the scan found it
    std::optional<std::string_view> file = {};
    std::optional<EngineResult> code = {};       // none when nothing was run (a kept file, no connection)
    std::optional<std::uint32_t> checksum = {};  // the full sum of a checksum read
    bool simulated_board = false;
};

void show_op_text(const OutputMode& mode, const OpRecord& record) {
    if (record.checksum) {
        char line[64];
        std::snprintf(line, sizeof line, "checksum %04X (full sum 0x%08X)\n",
                      static_cast<unsigned>(*record.checksum & 0xFFFFu), static_cast<unsigned>(*record.checksum));
        mode.results() << line;
    }
    if (mode.quiet() && record.code && *record.code != result::kOk)
        mode.errors() << "torvex-cli: op " << record.operation << " --pos " << record.position << ": " << *record.code
                      << " " << result_text(*record.code) << "\n";
}

nlohmann::json op_document(const OpRecord& record, bool ok) {
    auto or_null = [](const auto& value) { return value ? nlohmann::json(*value) : nlohmann::json(); };
    return {{"ok", ok},
            {"operation", record.operation},
            {"position", record.position},
            {"device", or_null(record.device)},
            {"file", or_null(record.file)},
            {"code", or_null(record.code)},
            {"result", record.code ? nlohmann::json(result_text(*record.code)) : nlohmann::json()},
            {"checksum", record.checksum ? nlohmann::json(hex4(*record.checksum)) : nlohmann::json()},
            {"full_checksum", or_null(record.checksum)},
            {"simulated_board", record.simulated_board}};
}

// The operation on the scanned chain; the record's code and what was read.
void run_scanned(Engine& engine, const OpName& op, OpRecord& record) {
    EngineContext& c = engine.context();
    const int position = record.position;
    const bool reads_the_array = op.op == EngineOp::read_and_save || op.op == EngineOp::checksum;
    if (reads_the_array && position <= c.chain_length) {
        // The security test Run Operation's check makes: a secured part's array reads as zeros, so neither
        // a checksum nor a file of it would be the device's. (It also gives Read & Save, which starts with
        // the same test from no known state, the security row selected.)
        engine.status_security_fuse();
        if (c.read_protect != 0) {
            record.code = op.op == EngineOp::checksum ? result::kChecksumProtected : result::kReadSaveProtected;
            show_engine_result(engine, *record.code, 0, nullptr);
            return;
        }
    }
    const EngineResult r = engine.run_operation(static_cast<std::int16_t>(position), op.op, record.file);
    record.code = r;
    show_engine_result(engine, r, 0, nullptr);
    if (const std::string note = failure_note(engine, r, {.position = position, .during_operation = true});
        !note.empty())
        engine.messages().show_message(note);
    if (r == result::kOk && op.op == EngineOp::checksum) record.checksum = c.checksum;
}

// The record of an op: one row, the device at the position.
production::RunOutcome op_outcome(const OpRecord& record, std::int64_t board_ms) {
    const bool ok = record.code && *record.code == result::kOk;
    production::RowOutcome row{.position = record.position,
                               .device = record.device.value_or(""),
                               .operation = std::string(record.operation),
                               .file = record.file ? std::string(*record.file) : "",
                               .status = ok ? "DONE" : "FAIL"};
    if (record.file) row.file_sha256 = production::file_sha256(row.file).value_or("");
    if (record.checksum) row.checksum = hex4(*record.checksum);
    if (record.code) row.code = *record.code;
    production::RunOutcome outcome{.board_ms = board_ms, .rows = {row}};
    outcome.code = row.code;
    outcome.text = record.code ? result_text(*record.code) : "the port could not be opened";
    return outcome;
}

}  // namespace

int run_op(CliContext& context, const CommandArgs& args) {
    const OpName* op = find_op(args.form().name);
    const OutputMode mode(context);
    OpRecord record{.operation = op->name, .position = static_cast<int>(*args.number("--pos"))};
    if (!args.operands().empty()) record.file = args.operand(0);
    std::optional<FileRunRecord> recorded;
    std::int64_t board_ms = 0;
    const auto end = [&](EngineSession* session, int status) {
        if (!mode.json()) show_op_text(mode, record);
        if (session) status = session->finish(status);
        if (recorded) status = recorded->end(status, op_outcome(record, board_ms));
        if (mode.json()) write_json(mode, op_document(record, status == kExitOk));
        return status;
    };
    // A readback over an existing file asks first, as the save dialogs do; nothing runs when it is kept.
    FilePlan plan;
    plan.board(context);
    if (op->op == EngineOp::read_and_save)
        plan.output("the readback file", args.operand(0), "Save As  .JED  File");
    else if (record.file)
        plan.reads("the fuse file", args.operand(0));
    const bool records = op->op != EngineOp::check_file;  // checkfile reads a file, never the board
    if (records) with_records(plan, context);
    if (const auto stop = check_file_plan(context, plan)) return *stop == kExitUsage ? *stop : end(nullptr, *stop);
    if (records) {
        recorded.emplace(context, "op " + std::string(op->name), record.file ? std::string(*record.file) : "");
        if (const auto refused = recorded->refusal()) return *refused;
    }
    auto session = EngineSession::open(context);
    if (!session) return end(nullptr, session.error());
    Engine& engine = (*session)->engine();
    record.simulated_board = (*session)->simulated();
    if (op->op == EngineOp::program_and_verify || op->op == EngineOp::erase) (*session)->changes_devices();
    install_device_operations(engine);
    const std::uint32_t started_ms = (*session)->clock().now_ms();
    record.code = scan_for_position(engine, record.position);
    if (*record.code != result::kOk) return end(session->get(), kExitFailed);
    const EngineContext& c = engine.context();
    if (record.position <= c.chain_length) record.device = std::string(current_device(c).model_name);

    ConsoleUi progress_line(mode, nullptr, context.options.answer, progress_options(mode, &(*session)->clock()));
    shell::InterfaceProgress progress(progress_line);
    engine.set_progress_sink(&progress);
    run_scanned(engine, *op, record);
    engine.set_progress_sink(nullptr);
    if (std::string reason; record.code == result::kFileNotFound && record.file && op->op != EngineOp::read_and_save) {
        // Why the fuse file could not be read (a file too long for one names the limit).
        std::vector<std::uint8_t> bytes;
        if (load_file_bytes(std::string(*record.file), bytes, &reason) != result::kOk)
            context.err << "torvex-cli: " << reason << "\n";
    }
    engine.run_operation(0, EngineOp::release);
    board_ms = (*session)->clock().now_ms() - started_ms;
    return end(session->get(), record.code == result::kOk ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
