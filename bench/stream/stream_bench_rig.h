// What the stream benchmarks share: a simulated board of a chain with an engine on it, fuse files for
// its rows, and a port that counts what a wire protocol needs (SCLK edges, SDI changes, SDO reads) and
// the pulses waited, so that the board's time can be held against the least a correct player needs.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_file.h"
#include "catalog/device_facts.h"
#include "engine/device/device_operations.h"
#include "engine/engine.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "sim/simulated_board.h"
#include "stream/build_rows.h"
#include "stream/stream_operations.h"

namespace torvex::bench {

// Passes everything on to the board and counts: rising SCLK edges, writes that change SDI, status reads,
// and the waits of a pulse width (the chain's erase and program pulses).
class CountingPort final : public PortIo, public Clock {
public:
    explicit CountingPort(sim::SimulatedBoard& board) : board_(board) {}
    std::uint8_t read(std::uint16_t address) override {
        ++reads;
        return board_.read(address);
    }
    void write(std::uint16_t address, std::uint8_t value) override {
        if ((value & 0x02) && !(last_ & 0x02)) ++edges;
        if ((value & 0x01) != (last_ & 0x01)) ++sdi_changes;
        last_ = value;
        board_.write(address, value);
    }
    std::uint32_t now_ms() override { return board_.now_ms(); }
    void wait_ms(std::uint32_t ms) override {
        if (ms >= pulse_floor_ms) pulse_ms += ms;
        board_.wait_ms(ms);
    }
    void reset() { edges = sdi_changes = reads = pulse_ms = 0; }
    // The least a correct protocol spends on the wire, in microseconds (1 us a port access), plus the pulses.
    double floor_us() const { return static_cast<double>(2 * edges + sdi_changes + reads) + 1000.0 * pulse_ms; }

    std::uint64_t edges = 0, sdi_changes = 0, reads = 0, pulse_ms = 0;
    std::uint32_t pulse_floor_ms = 40;  // the shortest program pulse of the table; protocol waits are shorter

private:
    sim::SimulatedBoard& board_;
    std::uint8_t last_ = 0;
};

struct ChainBench {
    explicit ChainBench(const std::vector<std::string>& models) : file("stream-bench", ".dld") {
        sim::BoardDescription description;
        std::string text;
        for (std::size_t k = 0; k < models.size(); ++k) {
            const int row = *stream::find_build_device(models[k]);
            description.devices.push_back(sim::erased_device(row));
            const std::string& jed = fuse_file(row, 100 + static_cast<std::uint64_t>(k % 7));
            jed_of_row.push_back(jed);
            text += models[k] + "  PV  " + jed + "\n";
        }
        std::ofstream(file.path(), std::ios::binary) << text;
        board = std::make_unique<sim::SimulatedBoard>(std::move(description));
        port = std::make_unique<CountingPort>(*board);
        engine = std::make_unique<Engine>(*port, *port);
        device_ops = install_device_operations(*engine);
        holder = stream::install_stream_operations(*engine);
        engine->select_lpt_port(1);
    }

    // One fuse file per table row and seed, shared by the rows that use it.
    const std::string& fuse_file(int row, std::uint64_t seed) {
        const std::string key = std::to_string(row) + "-" + std::to_string(seed);
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k] == key) return jed_files[k]->path();
        const DeviceEntry& device = device_row(row);
        FuseBuffer fuses = random_fuse_map(device, seed);
        for (std::uint32_t j = 0; j < ues_field_bits(device); ++j) fuses.set(ues_first_fuse(device) + j, j % 3 != 0);
        jed_files.push_back(std::make_unique<ScratchFile>("stream-bench", ".jed"));
        keys.push_back(key);
        std::ofstream out(jed_files.back()->path(), std::ios::binary);
        write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "bench.jed", .created = std::tm{}});
        return jed_files.back()->path();
    }

    EngineResult op(EngineOp op, const std::string& name = {}, int position = 0) {
        return engine->run_operation(static_cast<std::int16_t>(position), op,
                                     name.empty() ? std::nullopt : std::optional<std::string_view>(name));
    }

    ScratchFile file;  // the build's working file
    std::vector<std::unique_ptr<ScratchFile>> jed_files;
    std::vector<std::string> keys;
    std::vector<std::string> jed_of_row;
    std::unique_ptr<sim::SimulatedBoard> board;
    std::unique_ptr<CountingPort> port;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<const DeviceOperationOutputs> device_ops;
    std::shared_ptr<stream::StreamHolder> holder;
};

}  // namespace torvex::bench
