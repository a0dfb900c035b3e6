// A production line for the benchmarks: a scratch folder holding a zanKMR6320X fuse file (158,720 fuses,
// a pseudo-random map), a setup that programs it into each of a board's four parts (the first with a serial
// in its UES), simulated boards of four such parts, and torvex-cli's command line run in-process there.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "sim/board_file.h"

namespace torvex::bench {

class ProductionLine {
public:
    static constexpr int kRow6320x = 25;
    static constexpr int kDevices = 4;  // per board

    // The folder under `parent` (the system's temporary folder, or a memory file system where the disk's
    // syncs are not what is measured).
    ProductionLine(int boards, const char* argv0, const std::filesystem::path& parent)
        : executable_(std::filesystem::absolute(argv0)) {
        std::string pattern = (parent / "production-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
        dir_ = pattern;
        const DeviceEntry& device = device_row(kRow6320x);
        {
            FuseBuffer fuses = random_fuse_map(device, 11);
            std::ofstream out(dir_ / "line.jed", std::ios::binary);
            write_jedec_file(out, {.device = device, .fuses = fuses, .design_name = "line.jed", .created = std::tm{}});
        }
        std::ofstream setup(dir_ / "line.dld");
        for (int k = 0; k < kDevices; ++k) setup << "6320X  PV  line.jed\n";
        setup.close();
        for (int i = 0; i < boards; ++i) {
            sim::BoardDescription board;
            for (int k = 0; k < kDevices; ++k) board.devices.push_back(sim::erased_device(kRow6320x));
            const std::string name = "b" + std::to_string(i) + ".board";
            std::ofstream out(dir_ / name);
            sim::write_board_description(out, board);
            ports_.push_back("sim:" + (dir_ / name).string());
        }
    }
    ~ProductionLine() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string setup() const { return (dir_ / "line.dld").string(); }
    std::string db() const { return (dir_ / "production.sqlite").string(); }
    const std::vector<std::string>& ports() const { return ports_; }

    // torvex-cli with `args` in the line's folder: its exit status (the output is dropped).
    int cli(const std::vector<std::string>& args) const {
        std::ostringstream out, err;
        cli::CliContext context{{}, out, err, false, executable_, {}};
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        const int status = cli::run_cli(args, context);
        std::filesystem::current_path(here);
        return status;
    }
    // gang on the first `boards` boards, recorded, with serials.
    int gang(int boards) const {
        std::vector<std::string> args{"gang", setup(), "--serial", "1000", "--db", db(), "--quiet"};
        for (int i = 0; i < boards; ++i) args.insert(args.end(), {"--port", ports_[static_cast<std::size_t>(i)]});
        return cli(args);
    }

private:
    std::filesystem::path executable_;
    std::filesystem::path dir_;
    std::vector<std::string> ports_;
};

}  // namespace torvex::bench
