// Port Assignment: picking a port tests it at once; OK takes the pick; Cancel restores the old port.
#include "shell/commands/port_assignment.h"

#include <string>

#include "engine/cable_tests.h"

namespace torvex::shell {

namespace {

// Works on the port selection in the engine's context, which holds an LPT number and two
// addresses. The constructor keeps a copy of all three for cancel. A pick switches the addresses
// first, because the cable and power tests run on the engine's current port, and leaves the LPT
// number alone unless no port has a cable. ok writes all three from the chosen item, then tests
// and reports.
constexpr std::string_view kPortErrorTitle = "Port Error";

void port_box(ShellSession& session, const std::string& text) {
    session.ui().message_box(text, kPortErrorTitle, BoxIcon::warning, BoxButtons::ok);
}

}  // namespace

PortAssignment::PortAssignment(ShellSession& session)
    : session_(session),
      opened_lpt_(session.engine().context().lpt_number),
      opened_data_(session.engine().context().data_port),
      opened_status_(session.engine().context().status_port) {}

void PortAssignment::set_addresses(int item) {
    EngineContext& c = session_.engine().context();
    const LptPort port = lpt_port(item);
    c.data_port = port.data_port;
    c.status_port = port.status_port;
}

int PortAssignment::picked(int item) {
    Engine& engine = session_.engine();
    EngineContext& c = engine.context();
    // The addresses in use before this pick, kept so that a failed test can put them back.
    const std::uint16_t data = c.data_port;
    const std::uint16_t status = c.status_port;
    int shown = item;
    // An item outside 1 to kLptPortCount has no port to test: the addresses of item 0 are set and
    // the general cable message is shown.
    if (item < 1 || item > kLptPortCount) {
        set_addresses(0);
        port_box(session_,
                 "Download cable not connected or\r\nproperly connected.\r\nPlease check cable connection and "
                 "verify\r\nthe power on the board is ON\r\n");
        shown = 0;
    } else {
        set_addresses(item);
        const std::string lpt = "LPT" + std::to_string(item);
        bool failed = true;
        // Power is checked once the cable is found, so the person sees one box, for the first
        // thing that is missing.
        if (!engine.cable_present_quick())
            port_box(session_, "Download cable not connected to " + lpt + ".");
        else if (!engine.check_power())
            port_box(session_, "Download cable detected on " + lpt + ".\r\nBut the board power is not ON.");
        else
            failed = false;
        if (failed) {
            shown = c.lpt_number;
            c.data_port = data;
            c.status_port = status;
        }
    }
    // This check follows every pick and overrides its result: with no cable on any port, the whole
    // selection becomes that of item 0 and the list shows 0.
    if (!engine.any_port_has_cable()) {
        const LptPort none = lpt_port(0);
        c.lpt_number = none.number;
        c.data_port = none.data_port;
        c.status_port = none.status_port;
        session_.show_message("\tNo zanTETHER cable connected to any of the LPT ports.\r\n");
        shown = 0;
    }
    return shown;
}

void PortAssignment::ok(int item) {
    Engine& engine = session_.engine();
    EngineContext& c = engine.context();
    const LptPort port = lpt_port(item);
    c.lpt_number = port.number;
    c.data_port = port.data_port;
    c.status_port = port.status_port;
    // With no cable on any port the LPT number falls back to 0, and no box is shown.
    if (!engine.any_port_has_cable()) {
        c.lpt_number = 0;
        return;
    }
    // Item 0 means no port was chosen, so there is nothing to test.
    if (port.number == 0) return;
    const std::string lpt = "LPT" + std::to_string(port.number);
    std::string text;
    if (!engine.cable_present_quick())
        text = "Download cable not connected to " + lpt + ".";
    else if (!engine.check_power())
        text = "Download cable detected on " + lpt + ",\r\nbut the board power is not ON.";
    // An empty text means that both tests passed.
    if (text.empty()) return;
    port_box(session_, text);
    session_.show_message(text);
}

void PortAssignment::cancel() {
    EngineContext& c = session_.engine().context();
    c.lpt_number = opened_lpt_;
    c.data_port = opened_data_;
    c.status_port = opened_status_;
}

}  // namespace torvex::shell
