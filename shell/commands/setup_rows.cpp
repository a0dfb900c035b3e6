// The setup's rows presented to the engine's result texts.
#include "shell/commands/setup_rows.h"

#include "shell/model/device_list.h"

namespace torvex::shell {

std::optional<ConfigRowInfo> SetupRows::row(int row_number) const {
    const ConfigRow* r = setup_.row_at(row_number);
    if (!r) return std::nullopt;
    ConfigRowInfo info;
    info.file_name = setup_.file_path(*r);
    const DeviceList& devices = setup_.devices();
    if (devices.valid_index(r->device)) info.device_code = device_code_of_name(devices.name(r->device)).value_or(0);
    return info;
}

}  // namespace torvex::shell
