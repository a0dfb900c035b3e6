// Every tester format's files pinned: for a few chains built on the simulated board, the files of one run
// in each format, written whole and split into many files (with a header file and, for GenRad, a
// configuration file), are held to a hash taken from the code as it stood. A change to how a format is
// written that moves a single byte of any file shows here, with the format and the run it moved in.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "ate/generator.h"
#include "tests/ate/ate_rig.h"
#include "tests/ate/golden_hash.h"
#include "tests/stream/stream_rig.h"

namespace torvex::ate {
namespace {

using stream::test::RowSpec;
using stream::test::StreamRig;
using test::hex;
using test::text_of;

constexpr std::array<Tester, 6> kTesters = {Tester::zanpattern, Tester::hp3070,   Tester::hp3065,
                                            Tester::genrad,     Tester::tera1800, Tester::teral200};

// The hashes of one chain's runs, one per format in kTesters' order: the whole run, then the split run.
// The stream is built from the models on a simulated board, or made by hand when there are none.
struct FormatGoldenCase {
    const char* name;
    std::vector<std::string> models;
    bool jtag;
    test::StreamShape shape;
    std::int32_t split_at;  // the split run's maximum vectors to a file
    std::array<std::uint64_t, kTesters.size()> whole, split;
};

class FormatGoldenTest : public ::testing::TestWithParam<FormatGoldenCase> {
protected:
    // The hash of every file a run writes, in order, each with its name's number; the file count too.
    std::uint64_t run_hash(const stream::TurboStream& stream, VectorOptions options, int& files) {
        options.timestamp = "Tue Dec 22 10:00:00 2026";
        const std::string base = dir.file(std::string("GOLD_") + std::string(tester_key(options.tester)));
        const OutputNaming naming = vector_file_naming(base, options.tester);
        const VectorCounts counts = generate_vectors(stream, options, naming);
        EXPECT_EQ(counts.result, result::kOk) << counts.problem;
        test::Fnv hash;
        for (files = 0; std::filesystem::exists(naming(files)); ++files) {
            hash.add(std::to_string(files) + ":");
            hash.add(without_folder(text_of(naming(files))));
            std::filesystem::remove(naming(files));
        }
        EXPECT_EQ(files, counts.files);
        return hash.value();
    }
    // GenRad quotes its configuration file by name: the folder's name, new in every run, is taken out.
    std::string without_folder(std::string text) const {
        const std::string folder = dir.path().string();
        for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
            text.replace(at, folder.size(), "DIR");
        return text;
    }
    test::TempDir dir{"format-golden", torvex::test::memory_temp_parent()};
};

TEST_P(FormatGoldenTest, EveryFormatWholeAndSplitIsAsItWas) {
    const FormatGoldenCase& c = GetParam();
    std::vector<int> rows;
    std::vector<RowSpec> specs;
    for (const std::string& m : c.models) {
        rows.push_back(*stream::find_build_device(m));
        specs.push_back({m, "PV", 11 + specs.size()});
    }
    stream::TurboStream stream = test::synthetic_stream(c.shape);
    if (!c.models.empty()) {
        StreamRig rig(rows, c.jtag);
        ASSERT_EQ(rig.op(EngineOp::stream_build, rig.working_file(specs)), result::kOk) << rig.holder->problem;
        stream = *rig.holder->stream();
    }
    const std::string header = dir.write("head.txt", "N$ fixture 12\n! probe plate B\n");
    const std::string config = dir.write("genrad.cfg", "pins 5\nclock 1MHz\n");
    for (std::size_t k = 0; k < kTesters.size(); ++k) {
        const Tester tester = kTesters[k];
        int whole_files = 0, split_files = 0;
        const std::uint64_t whole = run_hash(stream, {.tester = tester}, whole_files);
        const std::uint64_t split = run_hash(stream,
                                             {.tester = tester,
                                              .max_per_file = c.split_at,
                                              .header_file = header,
                                              .hp3065_cycle_us = "2.5",
                                              .genrad_config = config},
                                             split_files);
        EXPECT_EQ(whole_files, 1) << tester_key(tester);
        EXPECT_GT(split_files, 2) << tester_key(tester);
        EXPECT_EQ(hex(whole), hex(c.whole[k])) << tester_key(tester) << " written whole";
        EXPECT_EQ(hex(split), hex(c.split[k])) << tester_key(tester) << " split into " << split_files << " files";
    }
}

// The hand-made stream's first device answers the ID of the part whose architecture, UES and security
// groups are clocked slowly.
const FormatGoldenCase kFormatGolden[] = {
    {"isp_every_family",
     {"4210", "26M08", "WXS07", "5110", "4240"},
     false,
     {},
     40000,
     {0xB3191A98ABA0517C, 0x54E252BC1C6B4E45, 0xC63A1686DDCF3E96, 0x7AB52C6CA66B1E0A, 0xB395509918779BE7,
      0xF3BD99460313A75C},
     {0xCF10DDA56FA5E54D, 0xC2D647EB5777811E, 0x9F5AF9A16288B198, 0xA6746C460A83DF28, 0x8A979625D6F1EBF0,
      0x5F5750074E26BCA7}},
    {"jtag_with_user_code_part",
     {"4210", "5110QN", "5120"},
     true,
     {},
     40000,
     {0xFC7DDF508A998AC0, 0xD4C32BD017C8ADF6, 0x073E6C6BD5AE7EA8, 0x613C48084A292566, 0xC644A1288B860E5C,
      0x87CAB7798D97940A},
     {0x179253E1603F95F1, 0xC0F9E718E67BB2B0, 0x14F8BF542C6EB740, 0x7030B8353BB91FAD, 0x47FAA59090E161C2,
      0x6580CB1F7B876FFE}},
    {"mode6320x_trv_wxs",
     {"6320X", "26M08", "WXS07"},
     false,
     {},
     40000,
     {0x9B44F2C504D264EA, 0xF5DBAA39E8EE5A90, 0xA1A7AC8D69FF0D03, 0x02E87A3F80B71A97, 0x51F749990E36433A,
      0x9FA306332B4B6113},
     {0xF93D6159538B1C1E, 0x0D92AD6C1B1FCCD2, 0xDAEAC1FE6A56F740, 0x45E1067277DFEE7F, 0xC0650C9141C30DE9,
      0xF5D4BAAF74183463}},
    {"slow_clock_groups",
     {},
     false,
     {.devices = 2, .row_groups = 30, .first_id = 0x10},
     300,
     {0x5AF0AB259FB6870B, 0x93A31E13AD1EB41F, 0x01D942FEBD01D68B, 0xC1627D53EF5E1323, 0xB4240E3AB85368C9,
      0x9F9C4A89F9324FEF},
     {0xEF04B1EF97C3AE80, 0x30C213507BFC0756, 0x6422FBD13D292CBB, 0x026D4B25F9873B48, 0x595CC46BF8E4CDC6,
      0x63910EE802226D21}},
};

INSTANTIATE_TEST_SUITE_P(Chains, FormatGoldenTest, ::testing::ValuesIn(kFormatGolden),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::ate
