// Test support: a fuse file of a model holding a random map, written by the engine's writer (no UES field,
// not secured), for tests that program it through a cable.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>

#include "catalog/device_table.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {

// `dir`/`name`, holding a map of `model` drawn from `seed`; its path.
inline std::string random_fuse_file(const TempDir& dir, const std::string& name, const char* model,
                                    std::uint64_t seed) {
    const DeviceEntry& device = device_row(*find_row_by_model(model));
    const std::string path = dir.file(name);
    std::ofstream out(path, std::ios::binary);
    write_jedec_file(out, {.device = device,
                           .fuses = random_fuse_map(device, seed),
                           .design_name = "map",
                           .created = std::tm{},
                           .fuse_data = true,
                           .ues_field = false,
                           .security = 0});
    return path;
}

}  // namespace torvex::test
