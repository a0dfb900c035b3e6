// Start-up without windows (the device list file beside the program, the cable, the board released)
// and shut-down (the save question, the stream discarded, the working file deleted).
#pragma once

#include <filesystem>
#include <optional>

#include "files/read_file.h"
#include "shell/commands/shell_session.h"
#include "shell/model/device_list.h"

namespace torvex::shell {

// The most of a device list that is read: every device name, many times over, is a few kilobytes.
inline constexpr files::ReadLimit kDeviceListLimit{.bytes = 65536, .kind = "a device list"};

// The directory of the running program (from /proc/self/exe), whatever the program file is called;
// the current directory when it cannot be found.
std::filesystem::path program_directory();

// Where the device list file is looked for: "TORVEX.SDN" in the program's directory, else (an installed
// program in bin/) in ../share/torvex/.
std::filesystem::path device_list_path();

// Reads the device list file at `path`. A file that cannot be opened, or that gives no usable name,
// shows its error box and gives nullopt: the program does not start.
std::optional<DeviceList> load_device_list(UserInterface& ui, const std::filesystem::path& path);

// After the windows exist: makes the private working directory, says when no port has the cable,
// selects the first port with cable and power, releases the board.
void start_session(ShellSession& session);

// Closing the program: the save question (false: Cancel, keep running), then the stream is discarded,
// the setup closed and the working file and its directory removed.
bool shut_down(ShellSession& session);

}  // namespace torvex::shell
