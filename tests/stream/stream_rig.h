// A simulated board with an engine that has the device operations and the stream operations, fuse files
// and the stream's working file in a private directory, and the board's own record of each device as the
// witness of what was programmed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/device_facts.h"
#include "jedec/fuse_layout.h"
#include "jedec/random_map.h"
#include "stream/stream_operations.h"
#include "tests/device/device_rig.h"

namespace torvex::stream::test {

using torvex::test::kData;
using torvex::test::kStatus;
using torvex::test::TempDir;

inline std::uint32_t ues_field_length(const DeviceEntry& device) {
    return ues_field_bits(device);
}

// A pseudo-random map whose UES is neither all ones nor all zeros.
inline FuseBuffer map_for(const DeviceEntry& device, std::uint64_t seed) {
    FuseBuffer fuses = random_fuse_map(device, seed);
    const std::uint32_t first = ues_first_fuse(device);
    for (std::uint32_t j = 0; j < ues_field_length(device); ++j) fuses.set(first + j, (j * 7 + seed) % 3 != 0);
    return fuses;
}

// One row of a setup: the device list name, its operation token, and its fuse file's content.
struct RowSpec {
    std::string name;    // "4210", "26M08", "WXS07", "5110QN", ...
    std::string token;   // "PV", "V", "NOP"
    std::uint64_t seed;  // the map; 0: no file
    bool ues = true;     // zanKMR files: a U field
    int security = 0;    // G field
};

struct StreamRig {
    StreamRig(const std::vector<int>& rows, bool jtag)
        : board(std::make_unique<sim::SimulatedBoard>(torvex::test::board_of_rows(rows, jtag))),
          engine(*board, *board) {
        outputs = install_device_operations(engine);
        holder = install_stream_operations(engine);
        engine.select_lpt_port(1);
    }

    // The setup's rows as the build's working file holds them; their fuse files written beside it.
    std::string working_file(const std::vector<RowSpec>& specs) {
        std::string text;
        files.clear();
        maps.clear();
        for (std::size_t k = 0; k < specs.size(); ++k) {
            const RowSpec& r = specs[k];
            std::string file;
            FuseBuffer fuses;
            if (r.seed != 0) {
                const DeviceEntry& device = device_row(*find_row(r.name));
                fuses = map_for(device, r.seed);
                file = dir.file("row" + std::to_string(k + 1) + "_" + std::to_string(r.seed) + ".jed");
                torvex::test::write_fuse_file(file, device, fuses, r.ues, r.security);
            }
            files.push_back(file);
            maps.push_back(fuses);
            text += r.name + "  " + r.token + "  " + file + "\n";
        }
        return dir.write("tmp.dld", text);
    }

    static std::optional<int> find_row(const std::string& name) { return find_build_device(name); }

    EngineResult op(EngineOp op, std::optional<std::string> file = std::nullopt, int position = 0) {
        return engine.dl_win_down(kStatus, kData, static_cast<std::int16_t>(position), static_cast<int>(op),
                                  file ? std::optional<std::string_view>(*file) : std::nullopt);
    }
    // A one-device operation as torvex-cli does it: scan, then the operation at the position.
    EngineResult device_op(EngineOp op, int position, const std::string& file) {
        const EngineResult s = engine.get_daisychain_elements();
        if (s != result::kOk) return s;
        return this->op(op, file, position);
    }

    // Fuses of the device at `position` that differ from its file's map (array and, for zanKMR files with
    // a UES, the UES).
    std::uint32_t wrong_fuses(int position, bool with_ues) const {
        const auto& devices = board->description().devices;
        const std::vector<std::uint8_t>& held = devices[static_cast<std::size_t>(position - 1)].fuses;
        const DeviceEntry& device = device_row(devices[static_cast<std::size_t>(position - 1)].table_row);
        const FuseBuffer& want = maps[static_cast<std::size_t>(position - 1)];
        std::uint32_t wrong = 0;
        for (std::uint32_t n = 0; n < jedec_fuse_count(device); ++n)
            if (held[n] != (want.get(n) ? 1 : 0)) ++wrong;
        if (with_ues && is_kmr_code(device.device_code))
            for (std::uint32_t j = 0; j < ues_field_length(device); ++j)
                if (held[ues_first_fuse(device) + j] != (want.get(ues_first_fuse(device) + j) ? 1 : 0)) ++wrong;
        return wrong;
    }

    TempDir dir;
    std::unique_ptr<sim::SimulatedBoard> board;
    Engine engine;
    std::shared_ptr<const DeviceOperationOutputs> outputs;
    std::shared_ptr<StreamHolder> holder;
    std::vector<std::string> files;
    std::vector<FuseBuffer> maps;
};

}  // namespace torvex::stream::test
