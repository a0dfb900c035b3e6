// The MPSSE bytes the encoder makes of the engine's line changes and samples, pinned against a table
// written from the chip's command set (not from the encoder), and the decoding of the answers: the top-
// bits rule of short reads, output pins that must read back as driven, answers of the wrong length.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "port/lpt_cable.h"
#include "port/mpsse_encoder.h"
#include "tests/support/case_name.h"

namespace torvex::test {
namespace {

constexpr std::uint16_t kData = 0x378, kStatus = 0x379;

// One engine clock as the engine's primitives write it: the levels, SCLK up, SCLK down.
void clock(MpsseEncoder& e, bool mode, bool sdi) {
    const auto levels = static_cast<std::uint8_t>((mode ? kDataMode : 0) | (sdi ? kDataSdi : 0));
    e.write(kData, levels);
    e.write(kData, static_cast<std::uint8_t>(levels | kDataSclk));
    e.write(kData, levels);
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        text += (text.empty() ? "" : " ") + std::string(two);
    }
    return text;
}

std::vector<MpsseTransfer> transfers(MpsseEncoder& e) {
    std::vector<MpsseTransfer> out;
    while (e.has_transfer()) out.push_back(e.take_transfer());
    return out;
}

struct BytesCase {
    const char* name;
    bool jtag;
    std::function<void(MpsseEncoder&)> engine;
    const char* bytes;  // the transfers, each in brackets
};

// The default layout (a bare FT232H): nISPEN ADBUS4, nTRST ADBUS5, nSRST ADBUS6, outputs 0x7B with
// TCK, TDI, TMS. The board left alone (ISPEN high): on an ISP chain every signal released, 0x70; on a
// JTAG chain nTRST asserted, 0x50. ISPEN low: ISP 0x60 (nISPEN low), JTAG 0x70.
class EncoderBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(EncoderBytes, AreTheChipsCommandsForTheEngineWrites) {
    MpsseEncoder e{FtdiLayout{}};
    e.setup_commands(4);
    e.chain_is_jtag(GetParam().jtag);
    e.write(kData, 0x00);  // ISPEN low: the operation starts
    GetParam().engine(e);
    e.end_queue();
    std::string got;
    for (const MpsseTransfer& t : transfers(e)) got += "[" + hex(t.commands) + "]";
    EXPECT_EQ(got, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderBytes,
    ::testing::Values(BytesCase{"isp data bits with MODE held", false,
                                [](MpsseEncoder& e) {
                                    for (const bool sdi : {true, false, true, true}) clock(e, false, sdi);
                                },
                                "[80 60 7B 1B 03 0D]"},
                      BytesCase{"nine data bits are a byte and a bit", false,
                                [](MpsseEncoder& e) {
                                    for (const bool sdi : {true, true, false, false, false, false, false, true, true})
                                        clock(e, false, sdi);
                                },
                                "[80 60 7B 19 00 00 83 1B 00 01]"},
                      BytesCase{"jtag TMS to Shift-DR", true,
                                [](MpsseEncoder& e) {
                                    for (const bool tms : {true, true, false, false}) clock(e, tms, false);
                                },
                                "[80 50 7B 80 70 7B 4B 03 03]"},
                      BytesCase{"jtag three reads come from one bit command", true,
                                [](MpsseEncoder& e) {
                                    for (int i = 0; i < 3; ++i) {
                                        e.sample(kStatus);
                                        clock(e, false, true);
                                    }
                                },
                                "[80 50 7B 80 70 7B 3B 02 07 87]"},
                      BytesCase{"jtag TMS command per TDI level", true,
                                [](MpsseEncoder& e) {
                                    clock(e, true, false);
                                    clock(e, true, true);
                                    clock(e, false, true);
                                },
                                "[80 50 7B 80 70 7B 4B 00 01 1B 00 01 4B 00 80]"},
                      BytesCase{"isp sample before SDI moves is a pin read", false,
                                [](MpsseEncoder& e) {
                                    e.sample(kStatus);
                                    clock(e, false, true);
                                },
                                "[80 60 7B 81 1B 00 01 87]"},
                      BytesCase{"isp sample before a clock at its levels is that clock", false,
                                [](MpsseEncoder& e) {
                                    e.sample(kStatus);
                                    clock(e, false, false);
                                },
                                "[80 60 7B 3B 00 00 87]"},
                      BytesCase{"a sample no clock follows is a pin read", false,
                                [](MpsseEncoder& e) { e.sample(kStatus); }, "[80 60 7B 81 87]"},
                      BytesCase{"a sample with SCLK high makes the clock pin writes", false,
                                [](MpsseEncoder& e) {
                                    e.write(kData, kDataSclk);
                                    e.sample(kStatus);
                                    e.write(kData, 0x00);
                                },
                                "[80 60 7B 80 61 7B 81 80 60 7B 87]"},
                      BytesCase{"the pins follow the engine at the end", false,
                                [](MpsseEncoder& e) {
                                    clock(e, false, true);
                                    e.write(kData, kDataMode);
                                },
                                "[80 60 7B 1B 00 01 80 68 7B]"},
                      BytesCase{"releasing the isp chain", false,
                                [](MpsseEncoder& e) { e.write(kData, kDataReleaseValue); }, "[80 60 7B 80 70 7B]"},
                      BytesCase{"a barrier is a pin read of its own", false,
                                [](MpsseEncoder& e) {
                                    clock(e, false, false);
                                    e.barrier();
                                },
                                "[80 60 7B 1B 00 00][81 87]"},
                      BytesCase{"other addresses are no lines", false,
                                [](MpsseEncoder& e) {
                                    e.write(0x278, kDataSclk);
                                    e.sample(0x279);
                                },
                                "[80 60 7B]"}),
    [](const auto& info) { return case_name(info.index, info.param.name); });

TEST(EncoderSetup, PutsTheChipInTheJtagFormWithTheBoardLeftAlone) {
    MpsseEncoder e{FtdiLayout{}};
    EXPECT_EQ(hex(e.setup_commands(29)), "8A 97 8D 85 86 1D 00 80 70 7B 82 00 00");
}

// The buffer enable is asserted from the setup on, the LED while ISPEN is low; a signal on ACBUS is a
// 0x82 write.
TEST(EncoderSignals, BufferEnableAndLedFollowTheirMasksAndInversion) {
    FtdiLayout layout;
    layout.buffer_enable = {.data_mask = 0x0080, .inverted = true};
    layout.led = {.data_mask = 0x0100};
    MpsseEncoder e{layout};
    EXPECT_EQ(hex(e.setup_commands(4)), "8A 97 8D 85 86 04 00 80 70 FB 82 00 01");
    e.write(kData, 0x00);
    e.end_queue();
    ASSERT_TRUE(e.has_transfer());
    EXPECT_EQ(hex(e.take_transfer().commands), "80 60 FB 82 01 01");
}

// Answers never outgrow the FIFO: 200 sampled clocks are 25 answer bytes, cut at 16.
TEST(EncoderTransfers, AreCutSoTheirAnswersFitTheReceiveFifo) {
    FtdiLayout layout;
    layout.receive_fifo_bytes = 16;
    MpsseEncoder e{layout};
    e.setup_commands(4);
    e.chain_is_jtag(true);
    e.write(kData, 0x00);
    for (int i = 0; i < 200; ++i) {
        e.sample(kStatus);
        clock(e, false, i % 3 == 0);
    }
    e.end_queue();
    std::uint32_t answers = 0;
    std::size_t reads = 0;
    const std::vector<MpsseTransfer> all = transfers(e);
    ASSERT_EQ(all.size(), 2u);
    for (const MpsseTransfer& t : all) {
        EXPECT_LE(t.answer_bytes, 16u);
        EXPECT_EQ(t.commands.back(), mpsse::kSendImmediate);
        answers += t.answer_bytes;
        reads += t.reads.size();
    }
    EXPECT_EQ(answers, 25u);
    EXPECT_EQ(reads, 200u);
}

struct DecodeCase {
    const char* name;
    std::function<void(MpsseEncoder&)> engine;
    std::vector<std::uint8_t> answer;
    std::vector<std::uint8_t> statuses;  // when decoded
    const char* error;                   // else
};

class EncoderDecode : public ::testing::TestWithParam<DecodeCase> {};

// Status bytes without the cable-sense drive: power (0x08), SDO (0x40) as decoded.
TEST_P(EncoderDecode, GivesEachSampleItsBitOrRefusesTheAnswer) {
    MpsseEncoder e{FtdiLayout{}};
    e.setup_commands(4);
    e.chain_is_jtag(true);
    e.write(kData, 0x00);
    GetParam().engine(e);
    e.end_queue();
    std::vector<MpsseTransfer> all = transfers(e);
    ASSERT_EQ(all.size(), 1u);
    const auto decoded = e.decode(all[0], GetParam().answer);
    if (*GetParam().error == '\0') {
        ASSERT_TRUE(decoded) << decoded.error();
        const auto statuses = e.statuses();
        EXPECT_EQ(std::vector<std::uint8_t>(statuses.begin(), statuses.end()), GetParam().statuses);
    } else {
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().find(GetParam().error), std::string::npos) << decoded.error();
    }
}

void three_reads(MpsseEncoder& e) {
    for (int i = 0; i < 3; ++i) {
        e.sample(kStatus);
        clock(e, false, false);
    }
}

void one_pin_read(MpsseEncoder& e) {
    e.sample(kStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderDecode,
    ::testing::Values(
        // Three bits come back in bits 5, 6, 7; the low bits are the shift register's old contents.
        DecodeCase{"top bits", three_reads, {0xA0}, {0x48, 0x08, 0x48}, ""},
        DecodeCase{"low bits are not the answer", three_reads, {0x1F}, {0x08, 0x08, 0x08}, ""},
        DecodeCase{"pin read TDO high", one_pin_read, {0x74}, {0x48}, ""},
        DecodeCase{"pin read TDO low", one_pin_read, {0x70}, {0x08}, ""},
        DecodeCase{"an output pin reads otherwise", one_pin_read, {0x71}, {}, "read its output pins as 0x71"},
        DecodeCase{"nTRST reads low", one_pin_read, {0x50}, {}, "where it drives 0x70"},
        DecodeCase{"an answer too long", three_reads, {0xA0, 0x00}, {}, "answered 2 bytes where 1 were asked"},
        DecodeCase{"an answer too short", three_reads, {}, {}, "answered 0 bytes where 1 were asked"}),
    [](const auto& info) { return case_name(info.index, info.param.name); });

}  // namespace
}  // namespace torvex::test
