// Start-up and shut-down of the shell.
#include "shell/commands/startup.h"

#include <spanstream>
#include <system_error>

#include "files/read_file.h"

#include "shell/commands/file_commands.h"
#include "shell/model/device_list_file.h"

namespace torvex::shell {

// Finds and reads the device list, brings a new session into working order and takes it down
// again. The directory found here feeds device_list_path, and load_device_list reads the path it
// is given. start_session reports its problems as messages and carries on, while shut_down can be
// refused by the save question.
std::filesystem::path program_directory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path device_list_path() {
    const std::filesystem::path dir = program_directory();
    // Installed, the programs are in bin/ and their data in share/torvex/ beside it.
    const std::filesystem::path installed = dir.parent_path() / "share/torvex" / kDeviceListFileName;
    std::error_code ec;
    // The file beside the program wins. For a program in /opt/x/bin the second place is
    // /opt/x/share/torvex; when neither file exists, the path beside the program is returned.
    if (!std::filesystem::exists(dir / kDeviceListFileName, ec) && std::filesystem::exists(installed, ec))
        return installed;
    return dir / kDeviceListFileName;
}

std::optional<DeviceList> load_device_list(UserInterface& ui, const std::filesystem::path& path) {
    const auto bytes = files::read_file_bytes(path, kDeviceListLimit);
    if (!bytes) {
        ui.message_box(kDeviceListMissingText, kDeviceListErrorTitle, BoxIcon::warning, BoxButtons::ok);
        return std::nullopt;
    }
    // The stream reads the bytes in place, so they must stay alive until read_device_list returns.
    std::ispanstream in(std::span(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::optional<DeviceList> list = read_device_list(in);
    if (!list) ui.message_box(kDeviceListInvalidText, kDeviceListErrorTitle, BoxIcon::warning, BoxButtons::ok);
    return list;
}

void start_session(ShellSession& session) {
    if (!session.working_directory().create())
        session.show_message("\tThe private working directory cannot be created.\r\n");
    Engine& engine = session.engine();
    if (!engine.any_port_has_cable()) session.show_message("\tNo zanTETHER cable connected.\r\n");
    // The port is settled first, as the release below works on the selected port.
    if (!session.port_selected()) engine.find_cable_port();
    session.engine_call(0, EngineOp::release);
}

bool shut_down(ShellSession& session) {
    // Asked before anything is discarded, so a refusal leaves the session as it was.
    if (!save_prompt(session)) return false;
    session.engine_call(0, EngineOp::stream_discard);
    session.close_grid();
    std::error_code ec;
    if (session.working_directory().exists()) std::filesystem::remove(session.working_file(), ec);
    session.working_directory().remove();
    return true;
}

}  // namespace torvex::shell
