// A fuse file with a UES field for the GUI tests and the screenshot program.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "catalog/device_table.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"

namespace torvex::shell::gui::test {

// `dir`/`name`: a fuse file of the table row named `model` (the first row when no row is) holding a map
// from `seed`, with a UES field.
inline std::string ues_fuse_file(const std::string& dir, const std::string& name, std::string_view model,
                                 std::uint64_t seed) {
    const DeviceEntry* device = &device_row(1);
    for (int r = 0; r < kDeviceTableRows; ++r)
        if (device_row(r).model_name == model) device = &device_row(r);
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    write_jedec_file(out, {.device = *device,
                           .fuses = random_fuse_map(*device, seed),
                           .design_name = name,
                           .created = std::tm{},
                           .fuse_data = true,
                           .ues_field = true,
                           .security = 0});
    return path;
}

}  // namespace torvex::shell::gui::test
