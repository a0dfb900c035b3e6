// Test support for the interop tests: fuse files with few programmed fuses (so that a chain programs
// with few pulses, which OpenOCD really waits for), the setup of a JTAG chain, and the served board.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "jedec/jedec_reader.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {

inline const std::string kTorvexCli = TORVEX_CLI_PATH;

struct SparseDevice {
    std::string model;                                        // as board files and .dld files name it
    std::uint32_t fuse_count;                                 // QF
    std::vector<std::pair<std::uint32_t, std::string>> runs;  // L fields: first fuse, digits
    std::string ues_hex;  // the U field as hexadecimal digits (four UES fuses each), empty for none
    std::string file;     // where it is written
};

// A JEDEC file of erased fuses but for `runs`, with its fuse checksum (and a transmission checksum of 0000,
// which the reader accepts as "no sum kept").
inline std::string sparse_jedec(const SparseDevice& d) {
    std::string fields = "\x02\r\n*\r\nQF" + std::to_string(d.fuse_count) + "*\r\nF1*\r\n";
    for (const auto& [first, digits] : d.runs) fields += "L" + std::to_string(first) + " " + digits + "*\r\n";
    if (!d.ues_hex.empty()) {
        fields += "U";
        for (char c : d.ues_hex) {
            const int v = c <= '9' ? c - '0' : c - 'A' + 10;
            for (int b = 3; b >= 0; --b) fields += ((v >> b) & 1) ? '1' : '0';
        }
        fields += "*\r\n";
    }
    const std::string probe = fields +
                              "\x03"
                              "0000\r\n";
    const JedecRead read =
        read_jedec_file(std::span(reinterpret_cast<const std::uint8_t*>(probe.data()), probe.size()));
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "C%04X*\r\n", read.image.computed_fuse_checksum);
    return fields + checksum +
           "\x03"
           "0000\r\n";
}

// The chain of the closed loop: the part with an IDCODE between two parts in bypass, each with a UES
// (user code), and programmed fuses in a few rows of each half.
inline std::vector<SparseDevice> closed_loop_chain() {
    return {
        {"4210", 15360, {{0, "0110"}, {7000, "00"}, {15300, "1011"}}, "0123456789ABCDEF0123", "s4210.jed"},
        {"5110QN", 8160, {{100, "0"}, {5000, "0001"}}, "61C93456", "s5110qn.jed"},
        {"6320X", 158720, {{640, "01"}, {100000, "00"}}, "", "s6320x.jed"},
    };
}

inline std::string write_setup(const TempDir& dir, const std::vector<SparseDevice>& chain,
                               const std::string& operation = "PV") {
    std::string dld;
    for (const SparseDevice& d : chain) {
        dir.write(d.file, sparse_jedec(d));
        dld += d.model + "  " + operation + "    " + dir.file(d.file) + " \r\n";
    }
    return dir.write("chain.dld", dld);
}

inline std::string chain_models(const std::vector<SparseDevice>& chain) {
    std::string models;
    for (const SparseDevice& d : chain) models += (models.empty() ? "" : ",") + d.model;
    return models;
}

// torvex-cli, run to its end.
inline Finished cli(const std::vector<std::string>& args, int timeout_ms = 60000) {
    std::vector<std::string> argv{kTorvexCli};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, timeout_ms);
}

// `torvex-cli board serve BOARD --remote-bitbang 127.0.0.1:0` (or --xvc), started and waited for: port()
// is the port the system gave it.
class ServedBoard {
public:
    explicit ServedBoard(const std::string& board, const std::string& protocol = "--remote-bitbang")
        : process_({kTorvexCli, "board", "serve", board, protocol, "127.0.0.1:0"}) {
        constexpr std::string_view kMarker = " on 127.0.0.1:";
        if (!process_.read_until("kHz at most", 10000)) return;
        const std::string& out = process_.output();
        const std::size_t at = out.find(kMarker);
        if (at != std::string::npos) port_ = std::atoi(out.c_str() + at + kMarker.size());
    }
    int port() const { return port_; }
    Process& process() { return process_; }
    int stop() { return process_.stop(SIGTERM, 10000); }

private:
    Process process_;
    int port_ = 0;
};

}  // namespace torvex::test
