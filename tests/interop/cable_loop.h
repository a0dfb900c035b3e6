// The closed loops of the network cables: a chain served by `torvex-cli board serve` (XVC or
// remote_bitbang) and driven by torvex-cli through --port xvc: or rbb:, with sparse fuse maps (few
// program pulses, which the client really waits for) and a UES for every part that has one.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "tests/interop/interop_files.h"

namespace torvex::test {

// The device table's entry for `model` as the device list names it ("4210", "26M08", "WXS07").
inline const DeviceEntry& listed_device(const std::string& model) {
    for (const char* family : {"zanKMR", "zanTRV", "zan"})
        if (const auto row = find_row_by_model(family + model)) return device_row(*row);
    return device_row(0);
}

// A sparse map for `model`: a few fuses programmed at the start and in the middle of the array, and a
// UES of alternating digits where the part has one.
inline SparseDevice sparse_device(const std::string& model, int index) {
    const DeviceEntry& device = listed_device(model);
    const std::uint32_t count = jedec_fuse_count(device);
    const std::uint32_t middle = (ues_field_bits(device) != 0 ? ues_first_fuse(device) : count) / 2;
    std::string ues;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::uint32_t d = 0; d < ues_field_bits(device) / 4; ++d) ues += kDigits[(d * 7 + index * 3 + 1) % 16];
    return {model,
            count,
            {{static_cast<std::uint32_t>(index * 8), "0110"}, {middle, "10"}},
            ues,
            "loop" + std::to_string(index) + ".jed"};
}

inline std::vector<SparseDevice> sparse_chain(const std::vector<std::string>& models) {
    std::vector<SparseDevice> chain;
    for (std::size_t i = 0; i < models.size(); ++i) chain.push_back(sparse_device(models[i], static_cast<int>(i)));
    return chain;
}

// Every zanKMR kind the device list names, in one JTAG chain.
inline const std::vector<std::string> kEveryKmr{"4210",  "4210x", "4220",  "4230", "4230x", "4240",
                                                "4240k", "4240x", "5110",  "5120", "5130",  "5140",
                                                "6310",  "6320",  "6320X", "7410", "5110QN"};

// A served-board loop: the chain, which server serves it and the --port scheme that reaches it.
struct CableLoopCase {
    const char* name;
    const char* protocol;  // board serve's option; none: the board file through the simulated FT232H
    const char* scheme;    // --port's prefix
    bool jtag;
    std::vector<std::string> models;
};

inline const CableLoopCase& case_of(const CableLoopCase& c) {
    return c;
}

// The case's chain of sparse devices in a new, erased board file. A parameter of another type names its
// chain through a case_of(const Param&) of its own.
template <class Param = CableLoopCase>
class ServedChainTestOf : public ::testing::TestWithParam<Param> {
protected:
    const CableLoopCase& loop_case() const { return case_of(this->GetParam()); }
    void SetUp() override {
        const CableLoopCase& c = loop_case();
        chain_ = sparse_chain(c.models);
        std::vector<std::string> args{"board", "new", "--chain", chain_models(chain_), "-o", board_};
        if (c.jtag) args.push_back("--jtag");
        ASSERT_EQ(cli(args).status, 0);
    }
    std::string port_of(const ServedBoard& served) const {
        return std::string(loop_case().scheme) + "127.0.0.1:" + std::to_string(served.port());
    }
    // No server: the board file itself ("ftdi-sim:BOARD").
    std::string port_of(const std::optional<ServedBoard>& served) const {
        return served ? port_of(*served) : loop_case().scheme + board_;
    }

    TempDir dir_{"torvex-cable-loop"};
    std::string board_ = dir_.file("loop.board");
    std::vector<SparseDevice> chain_;
};
using ServedChainTest = ServedChainTestOf<>;

// The fuse map of a fuse file as the reader gives it (QF fuses), or empty when it cannot be read.
inline std::vector<bool> fuse_map_of(const std::string& path, std::string* checksum = nullptr) {
    const std::string bytes = read_whole(path);
    const JedecRead read =
        read_jedec_file(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<bool> map;
    if (read.result != result::kOk) return map;
    for (std::uint32_t n = 0; n < read.image.fuse_count; ++n) map.push_back(read.image.fuses.get(n));
    if (checksum) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", read.image.computed_fuse_checksum);
        *checksum = text;
    }
    return map;
}

}  // namespace torvex::test
