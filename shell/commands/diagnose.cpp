// Diagnose: the port chosen, the setup's devices handed to the doctor, the findings shown.
#include "shell/commands/diagnose.h"

#include "catalog/device_table.h"

namespace torvex::shell {

namespace {

// The selected port, else the first with cable and power, else the first with a cable, else LPT1: the
// doctor says then what it found there.
void choose_port(ShellSession& session) {
    if (session.port_selected()) return;
    Engine& engine = session.engine();
    for (bool need_power : {true, false}) {
        for (int n = 1; n <= 3; ++n) {
            engine.select_lpt_port(n);
            if (engine.cable_present_quick() && (!need_power || engine.check_power())) return;
        }
    }
    engine.select_lpt_port(1);
}

// The messages window takes CR LF line ends.
std::string window_text(const std::string& text) {
    std::string out = "\r\n";
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::vector<int> setup_device_rows(ShellSession& session, std::string& unknown) {
    std::vector<int> rows;
    if (!session.grid_open()) return rows;
    for (const ConfigRow& row : session.setup().rows()) {
        const std::string_view name = session.setup().device_name_of(row);
        const auto code = device_code_of_name(name);
        const auto table_row = code ? find_device_row(*code) : std::nullopt;
        if (!table_row) {
            unknown = "row " + std::to_string(row.index) + " (" + std::string(name) + ")";
            return {};
        }
        rows.push_back(*table_row);
    }
    return rows;
}

doctor::Diagnosis diagnose_chain(ShellSession& session, bool deep) {
    WaitCursor wait(session.ui());
    choose_port(session);
    std::string unknown;
    doctor::Request request{.expected_rows = setup_device_rows(session, unknown), .deep = deep};
    if (!unknown.empty())
        session.show_message("\r\nThe setup's " + unknown +
                             " names no device of the device table: the chain is diagnosed as found.\r\n");
    session.show_message("\r\nDiagnose: the chain on LPT" + std::to_string(session.engine().context().lpt_number) +
                         (request.expected_rows.empty()
                              ? std::string(", as found")
                              : ", against the setup's " + std::to_string(request.expected_rows.size()) + " devices") +
                         (deep ? ", every array at both read levels" : "") + "; nothing is programmed.\r\n");
    const doctor::Diagnosis diagnosis = doctor::diagnose(session.engine(), request);
    session.show_message(window_text(doctor::diagnosis_text(diagnosis)));
    return diagnosis;
}

}  // namespace torvex::shell
