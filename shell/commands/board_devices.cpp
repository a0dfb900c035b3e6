// The board's devices as the setup's rows see them, and the findings Check and Run share.
#include <filesystem>
#include <string>
#include <system_error>

#include "catalog/device_table.h"
#include "engine/chain_devices.h"
#include "shell/commands/chain_commands.h"

namespace torvex::shell {

// A device code with no model number gives -1 before the list is searched, so callers handle one
// "not listed" value.
int board_device_index(ShellSession& session, int position) {
    const DeviceEntry& entry = device_row(row_at_position(session.engine().context(), position));
    const auto number = model_number_of_code(entry.device_code);
    if (!number) return -1;
    return find_device_name(session.devices(), *number);
}

// The fallback lets a mismatch message name a board device that the list lacks, where the index is
// only -1.
std::string board_device_name(ShellSession& session, int position) {
    const int index = board_device_index(session, position);
    if (index >= 0) return session.devices().name(index);
    return std::string(device_row(row_at_position(session.engine().context(), position)).model_name);
}

// Only reports; the caller compares the counts. A board of 3 against 4 rows prints (3), then (4).
void show_count_mismatch(ShellSession& session) {
    session.show_message("\r\nError:\tNumber of board devices (" +
                         std::to_string(session.engine().context().chain_length) +
                         ") does not match \r\n\tnumber of configuration setup devices (" +
                         std::to_string(session.setup().row_count()) + ").\r\n");
}

// The error_code overload keeps a failed lookup from throwing; such a failure counts as not
// existing.
bool file_exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(name, ec);
}

}  // namespace torvex::shell
