// The files of one command line, and the two rules held against them before it runs.
#include "cli/file_plan.h"

#include <unistd.h>

#include <iostream>
#include <spanstream>

#include "cli/console_ui.h"
#include "connect/cable_files.h"
#include "connect/port_choice.h"
#include "engine/stop_request.h"
#include "files/output_target.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/operation_log.h"
#include "shell/commands/startup.h"
#include "shell/model/dld_file.h"

namespace torvex::cli {

namespace {

// Gathers the files a command will read and write, then judges them before it runs. The builder
// methods add each use, with the role that names it, to one shared list; board() and setup()
// derive theirs from the options and the setup's rows, and named outputs are also remembered for
// the overwrite question. check_file_plan() looks for clashes first and asks afterwards. It sees
// only what was declared, so a command must complete its plan before the check.
bool is_fuse_file_row(shell::OperationCode op) {
    return op == shell::OperationCode::program_and_verify || op == shell::OperationCode::verify;
}

// An existing regular file (links followed) that writing `path` would replace; a device, a FIFO, a new
// file or one that cannot be written (the write says why) is not asked about.
bool replaces_a_file(const std::string& path) {
    if (path == "-") return false;
    const auto target = files::resolve_output(path);
    return target && (target->kind == files::OutputKind::replaced || target->kind == files::OutputKind::in_place);
}

// The overwrite question about `paths` (all existing): true when it is answered Yes. A refusal is said.
bool may_replace(CliContext& context, const std::vector<std::string>& paths, std::string_view title) {
    // A numbered series with no existing member needs no question.
    if (paths.empty()) return true;
    const bool terminal_in = isatty(STDIN_FILENO) != 0;
    const OutputMode mode(context);
    // Without a terminal on standard input there is no stream to read an answer from, so only
    // options.answer can allow the replacement.
    ConsoleUi ui(mode, terminal_in ? &std::cin : nullptr, context.options.answer, {});
    std::string names = paths.front();
    // Three paths become "a, b and c": only the last one is joined with " and ".
    for (std::size_t i = 1; i < paths.size(); ++i) names += (i + 1 == paths.size() ? " and " : ", ") + paths[i];
    const std::string question =
        paths.size() == 1 ? replace_question(paths.front()) : names + " already exist.\r\nDo you want to replace them?";
    if (ui.message_box(question, title, shell::BoxIcon::warning, shell::BoxButtons::yes_no) == shell::BoxAnswer::yes)
        return true;
    mode.results() << "not written: " << names << (paths.size() == 1 ? " is" : " are") << " left as "
                   << (paths.size() == 1 ? "it was" : "they were") << "\n";
    return false;
}

}  // namespace

FilePlan& FilePlan::reads(std::string role, const std::string& path) {
    uses_.files.push_back({std::move(role), path, files::Access::read});
    return *this;
}

FilePlan& FilePlan::writes(std::string role, const std::string& path) {
    // Standard output is no file, so it stays out of the clash check.
    if (path != "-") uses_.files.push_back({std::move(role), path, files::Access::write});
    return *this;
}

FilePlan& FilePlan::updates(std::string role, const std::string& path) {
    // One entry covers both directions, so the intended rewrite is not declared as two separate
    // uses of one file.
    uses_.files.push_back({std::move(role), path, files::Access::read_and_write});
    return *this;
}

FilePlan& FilePlan::output(std::string role, const std::string& path, std::string title) {
    // Returning here also keeps "-" out of outputs_, so no overwrite question is asked about it.
    if (path == "-") return *this;
    writes(std::move(role), path);
    outputs_.push_back({path, std::move(title)});
    return *this;
}

FilePlan& FilePlan::numbered_outputs(files::NumberedOutputs outputs, std::string title) {
    // This copy has to be made before the next line moves outputs away.
    uses_.numbered.push_back(outputs);
    numbered_.push_back({std::move(outputs), std::move(title)});
    return *this;
}

FilePlan& FilePlan::board(const CliContext& context) {
    const auto choice = connect::resolve_port_choice(context.options.port, context.port_environment,
                                                     connect::demo_board_candidates(context.executable));
    // A port choice that cannot be resolved adds nothing here; EngineSession::open() reports a
    // connection that fails. Ports that are not on a board file add no board entry either.
    if (choice && connect::on_board_file(*choice)) {
        if (choice->save_back)
            updates("the board file", choice->argument);
        else
            reads("the board file", choice->argument);
        for (const auto& fuses : connect::simulated_board_inputs(*choice))
            reads("the board's fuse file", fuses.string());
    }
    if (context.options.cable) {
        const auto cable =
            connect::find_cable_file(*context.options.cable, connect::cable_folder_candidates(context.executable));
        // A cable file that is not found adds no entry and raises no error here.
        if (cable) reads("the cable file", cable->string());
    }
    if (context.options.trace_file) writes("the trace file", *context.options.trace_file);
    return *this;
}

FilePlan& FilePlan::device_list() {
    return reads("the device list", shell::device_list_path().string());
}

FilePlan& FilePlan::setup(const std::string& path, SetupUse use) {
    reads("the setup", path);
    // Declared with writes(), not output(): the log takes part in the clash check but is replaced
    // without a question.
    if (use == SetupUse::check || use == SetupUse::run) writes("the log", std::string(shell::kLogFileName));
    const auto bytes = shell::read_setup_file(path);
    if (!bytes) return *this;
    // The stream reads the bytes in place, so bytes must outlive it.
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // The outcome of the parse is not used: whatever rows the setup holds afterwards are declared.
    shell::ConfigurationSetup setup(every_known_device());
    (void)shell::read_dld_rows(in, path, setup);
    setup.file_name = path;  // the rows' relative names are found beside it
    setup.has_file_name = true;
    for (const shell::ConfigRow& row : setup.rows()) {
        const std::string file = setup.file_path(row);
        if (file.empty()) continue;
        const std::string number = std::to_string(row.index);
        // A Read & Save file counts as written only for run, since check, stream and export_rows
        // do not write it. It too goes through writes(), so no overwrite question is asked for it.
        // Rows with other operations add nothing.
        if (is_fuse_file_row(row.operation))
            reads("row " + number + "'s fuse file", file);
        else if (row.operation == shell::OperationCode::read_and_save && use == SetupUse::run)
            writes("row " + number + "'s Read & Save file", file);
    }
    return *this;
}

std::optional<int> check_file_plan(CliContext& context, const FilePlan& plan) {
    // A stop that ended a wait for one of the inputs read here: nothing is started after it.
    if (stop_requested()) return kExitFailed;
    // Comes before the questions, so nobody is asked about replacing a file for a command that is
    // then refused.
    if (const auto clash = files::overlapping_use(plan.uses_)) {
        context.err << "torvex-cli: " << *clash << "; nothing was run\n";
        return kExitUsage;
    }
    // Each named output gets its own question, and the first refusal ends the check without asking
    // the rest.
    for (const FilePlan::Output& output : plan.outputs_)
        if (replaces_a_file(output.path) && !may_replace(context, {output.path}, output.title)) return kExitFailed;
    for (const FilePlan::Numbered& numbered : plan.numbered_) {
        std::vector<std::string> standing;
        // The series gets one question that lists just the members a write would replace.
        for (const auto& member : files::existing_members(numbered.outputs))
            if (replaces_a_file(member.string())) standing.push_back(member.string());
        if (!may_replace(context, standing, numbered.title)) return kExitFailed;
    }
    return std::nullopt;
}

}  // namespace torvex::cli
