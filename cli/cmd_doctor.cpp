// torvex-cli doctor [SETUP.dld] [--deep]: the chain doctor on the board, against the setup's devices when
// one is given; the findings as text or as the --json document. Exit 0 for a healthy chain, 1 for any
// finding.
#include "cli/cmd_doctor.h"

#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/json_output.h"
#include "shell/commands/diagnose.h"

namespace torvex::cli {

namespace {

nlohmann::json position_of(const std::optional<int>& position) {
    return position ? nlohmann::json(*position) : nlohmann::json();
}

}  // namespace

nlohmann::json diagnosis_document(const doctor::Diagnosis& diagnosis, int port) {
    nlohmann::json findings = nlohmann::json::array();
    for (const doctor::Finding& f : diagnosis.findings) {
        nlohmann::json also = nlohmann::json::array();
        for (const doctor::Cause& cause : f.alternatives)
            also.push_back({{"kind", doctor::kind_name(cause.kind)}, {"position", position_of(cause.position)}});
        findings.push_back({{"kind", doctor::kind_name(f.kind)},
                            {"position", position_of(f.position)},
                            {"evidence", f.evidence},
                            {"check", f.check},
                            {"or", also}});
    }
    nlohmann::json steps = nlohmann::json::array();
    for (const doctor::Step& step : diagnosis.steps) steps.push_back({{"stage", step.stage}, {"text", step.text}});
    return {
        {"ok", diagnosis.ok()},
        {"port", port != 0 ? nlohmann::json("LPT" + std::to_string(port)) : nlohmann::json()},
        {"chain", diagnosis.devices_found == 0 ? nlohmann::json() : nlohmann::json(diagnosis.jtag ? "JTAG" : "ISP")},
        {"devices", diagnosis.devices_found},
        {"findings", findings},
        {"steps", steps}};
}

int run_doctor(CliContext& context, const CommandArgs& args) {
    const std::optional<std::string> setup =
        args.operands().empty() ? std::nullopt : std::optional<std::string>(args.operand(0));
    FilePlan plan;
    plan.board(context);
    if (setup) plan.device_list().reads("setup", *setup);
    if (const auto stop = check_file_plan(context, plan)) return *stop;
    const OutputMode mode(context);
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return status;
    if (setup && !shell->open_setup(*setup)) return shell->finish(kExitFailed);
    const doctor::Diagnosis diagnosis = shell::diagnose_chain(shell->session(), args.has("--deep"));
    const int port = shell->session().engine().context().lpt_number;
    // --quiet drops the messages window's text: the findings are said as errors.
    if (mode.quiet() && !diagnosis.ok()) mode.errors() << doctor::diagnosis_text(diagnosis);
    status = shell->finish(diagnosis.ok() ? kExitOk : kExitFailed);
    if (mode.json()) {
        nlohmann::json document = diagnosis_document(diagnosis, port);
        // A board that could not be saved back (or a cable that failed on the way) is no healthy run.
        if (status != kExitOk) document["ok"] = false;
        write_json(mode, document);
    }
    return status;
}

}  // namespace torvex::cli
