// The per-row check of Check Configuration Setup and Run Operation.

#include "shell/commands/chain_commands.h"

namespace torvex::shell {

namespace {

// The device comparison: a row without a device and a board device the list has no entry for count
// as the same.
bool device_matches(ShellSession& session, const ConfigRow& row) {
    // The row's index doubles as its chain position: row 3 is compared with the third device of
    // the last scan.
    const int board = board_device_index(session, row.index);
    // Any index outside the list becomes -1, the value board_device_index gives for an unlisted
    // device, so one comparison covers both cases.
    const int configured = session.devices().valid_index(row.device) ? row.device : -1;
    if (configured == board) return true;
    session.show_message("\tThe configured device type " + std::string(session.setup().device_name_of(row)) +
                         " does not match the board device " + board_device_name(session, row.index) + ".\r\n");
    return false;
}

// The query must come before the read of read_protect, which the engine keeps in its context. No
// row is passed: the answer concerns the engine's current position, which the caller of check_row
// has to set first.
bool read_protected(ShellSession& session) {
    session.engine().status_security_fuse();
    return session.engine().context().read_protect != 0;
}

}  // namespace

int check_row(ShellSession& session, int index) {
    const ConfigRow* found = session.setup().row_at(index);
    if (!found) return 0;
    // A copy, so the checks below keep working on the same values whatever the engine calls do to
    // the setup.
    const ConfigRow row = *found;
    bool passed = true;
    switch (row.operation) {
        case OperationCode::program_and_verify:
        case OperationCode::verify:
            // These three tests form a chain that ends at the first failure: the file is only
            // checked by the engine once the device matches and a name is present.
            if (!device_matches(session, row)) {
                passed = false;
            } else if (row.file.empty()) {
                session.show_message("\tFile name not entered.\r\n");
                passed = false;
            } else if (const EngineResult r =
                           session.engine_call(index, EngineOp::check_file, session.setup().file_path(row));
                       r != result::kOk) {
                session.show_result(r, 0);
                // The chain-wide text names no file: the row's text says which path was tried.
                if (r == result::kFileNotFound) session.show_result(r, index);
                passed = false;
            }
            // Stands apart from the chain above, so a Verify row with a wrong device still gets
            // its fuse finding too. Program & Verify is not held back by the fuse.
            if (row.operation == OperationCode::verify && read_protected(session)) {
                session.show_message("\tCannot perform Verify; security fuse is set.\r\n");
                passed = false;
            }
            break;
        case OperationCode::read_and_save:
            // Separate tests rather than a chain: a row with a wrong device, no file name and a
            // set fuse prints all three findings in one pass.
            if (!device_matches(session, row)) passed = false;
            if (row.file.empty()) {
                session.show_message("\tFile name not entered.\r\n");
                passed = false;
            } else if (file_exists(session.setup().file_path(row))) {
                // Leaves `passed` alone: a row whose only finding is an existing file prints the
                // warning, then "passed", and returns 1.
                session.show_message("\tWarning: file already exists.\r\n");
            }
            if (read_protected(session)) {
                session.show_message("\tCannot perform Read & Save; security fuse is set.\r\n");
                passed = false;
            }
            break;
        case OperationCode::checksum:
            if (!device_matches(session, row)) passed = false;
            if (read_protected(session)) {
                session.show_message("\tCannot perform Checksum; security fuse is set.\r\n");
                passed = false;
            }
            break;
        case OperationCode::erase:
        case OperationCode::no_operation:
            // Neither operation needs a file or a readable device, but even a row with no
            // operation fails when its device differs from the board's.
            if (!device_matches(session, row)) passed = false;
            break;
    }
    session.show_message(passed ? "\tCheck configuration setup: passed.\r\n"
                                : "\tCheck configuration setup: failed.\r\n");
    return passed ? 1 : 0;
}

}  // namespace torvex::shell
