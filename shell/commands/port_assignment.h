// The Port Assignment dialog's work: the live test of a picked port, OK and Cancel, on the engine's
// port selection. The dialog only shows the list and calls these.
#pragma once

#include "shell/commands/shell_session.h"

namespace torvex::shell {

class PortAssignment {
public:
    // Remembers the selection the dialog opened on, which Cancel puts back.
    explicit PortAssignment(ShellSession& session);

    // The list item to show selected: the LPT number 1..3, or 0 for none.
    int selected_item() const { return session_.engine().context().lpt_number; }

    // The person picked `item` (1..3, 0 for no selection): the port is tested and the boxes shown.
    // Returns the item the list shows afterwards (the old one after a failed test, 0 when no port has
    // the cable).
    int picked(int item);

    // OK with `item` selected: the selection is taken; a port without cable or power is reported, and
    // stays selected.
    void ok(int item);

    // Cancel: the port the dialog opened on comes back, addresses and LPT number alike.
    void cancel();

private:
    void set_addresses(int item);

    ShellSession& session_;
    std::int16_t opened_lpt_;
    std::uint16_t opened_data_;
    std::uint16_t opened_status_;
};

}  // namespace torvex::shell
