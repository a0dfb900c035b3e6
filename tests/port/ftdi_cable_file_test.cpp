// The cable-file reader: the shipped files, files in OpenOCD's spelling, and the mistakes a hand-written
// file makes, each refused with its line.
#include "port/ftdi_cable_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace torvex {
namespace {

// Built from the TORVEX_SOURCE_DIR macro, which the build has to define as a string literal, so
// the tests find the cable files whatever directory they are run from.
const std::filesystem::path kCables = std::filesystem::path(TORVEX_SOURCE_DIR) / "share/torvex/cables";

// What one shipped file must read as. `channel` counts from 0 and `fifo` is in bytes. The table
// and the file are edited together: a changed pin or USB ID in one fails the test until the other
// follows.
struct ShippedCable {
    const char* file;
    std::uint16_t vid, pid;
    int channel;
    std::size_t fifo;
    std::uint16_t ispen;  // the data pin of ispEN, 0 for none
};

// The array size is deduced, so a new row needs no count. Masks use one bit per pin, ADBUS in the
// low byte and ACBUS in the high one: 0x0010 is ADBUS4 and 0x0100 is ACBUS0. The 0 in the last row
// sends that cable down the branch that expects a gap for ispEN.
constexpr std::array kShipped{ShippedCable{"ft232h.cfg", 0x0403, 0x6014, 0, 1024, 0x0010},
                              ShippedCable{"ft2232h-a.cfg", 0x0403, 0x6010, 0, 4096, 0x0010},
                              ShippedCable{"olimex-arm-usb-ocd-h.cfg", 0x15ba, 0x002b, 0, 4096, 0x0100},
                              ShippedCable{"digilent-hs2.cfg", 0x0403, 0x6014, 0, 1024, 0}};

// Empty on purpose: it only ties the parameter type to the suite name that TEST_P and the
// instantiation share.
class ShippedCableFile : public testing::TestWithParam<ShippedCable> {};

// Each row runs as a test of its own. The ASSERT lines end it early, because `layout` may be
// dereferenced only once it holds a value; the EXPECT lines after them let one run report every
// wrong field.
TEST_P(ShippedCableFile, ParsesWithTheJtagPinsTheRightWay) {
    const ShippedCable& c = GetParam();
    const auto path = kCables / c.file;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // The second argument is the name the reader puts in its errors, and it also ends up as the
    // layout's origin, which the gap message below is searched for.
    auto layout = read_ftdi_cable_file(test::read_whole(path), path.string());
    ASSERT_TRUE(layout.has_value()) << layout.error();
    EXPECT_EQ(layout->vid, c.vid);
    EXPECT_EQ(layout->pid, c.pid);
    EXPECT_EQ(layout->channel, c.channel);
    EXPECT_EQ(layout->receive_fifo_bytes, c.fifo);
    // The mask drops all but the four JTAG pins, and the result must have TCK, TDI and TMS as
    // outputs with TDO left an input. Direction 0x00fb, for example, masks to 0x000b, bit 2 being
    // TDO.
    EXPECT_EQ(layout->direction & (kFtdiTck | kFtdiTdi | kFtdiTdo | kFtdiTms), kFtdiTck | kFtdiTdi | kFtdiTms);
    EXPECT_TRUE(layout->initial_value & kFtdiTms) << "TMS starts high";
    EXPECT_FALSE(layout->initial_value & kFtdiTck) << "TCK starts low";
    EXPECT_EQ(layout->ispen.data_mask, c.ispen);
    // A wired ispEN must be inverted with its bit set in the initial value: the pin is then high,
    // which is the inactive level, until something asserts it.
    if (c.ispen != 0) {
        EXPECT_TRUE(layout->ispen.inverted) << "ispEN is active low";
        EXPECT_TRUE(layout->initial_value & c.ispen) << "ispEN starts released";
        EXPECT_EQ(chain_signal_gap(*layout, false), "");
    } else {
        // Without ispEN the gap text must hold the file's path, so a user knows which file to
        // edit.
        EXPECT_NE(chain_signal_gap(*layout, false).find(path.string()), std::string::npos);
    }
    // With the flag true the lack of ispEN is no gap, so this holds for every row, the one without
    // the pin included.
    EXPECT_EQ(chain_signal_gap(*layout, true), "");
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and each must be
// unique. The extension is cut at the first dot and the hyphens go: ft2232h-a.cfg becomes
// ft2232ha.
INSTANTIATE_TEST_SUITE_P(Cables, ShippedCableFile, testing::ValuesIn(kShipped), [](const auto& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    std::erase(name, '-');
    return name;
});

// A file added to the folder is added to the table above, so that its pins are checked too.
TEST(ShippedCableFiles, EveryFileInTheFolderIsInTheTable) {
    // Looks at the folder's direct entries only, whatever their extension, so a stray note or
    // backup file there fails the test too. A missing folder makes the iterator throw, which is
    // also a failure.
    for (const auto& entry : std::filesystem::directory_iterator(kCables)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::ranges::any_of(kShipped, [&](const ShippedCable& c) { return name == c.file; })) << name;
    }
}

TEST(ShippedCableFiles, TheBareFt232hIsTheDefaultLayout) {
    const auto path = kCables / "ft232h.cfg";
    auto layout = read_ftdi_cable_file(test::read_whole(path), path.string());
    ASSERT_TRUE(layout.has_value()) << layout.error();
    // Only name and origin are set, so every other field compared keeps its default. A change to
    // the defaults of FtdiLayout or to ft232h.cfg therefore needs the same change in the other.
    FtdiLayout expected;
    expected.name = "ft232h";
    expected.origin = path.string();
    EXPECT_EQ(*layout, expected);
}

TEST(ShippedCableFiles, OlimexSharesTrstWithIspenAndPullsSrstOpenDrain) {
    const auto path = kCables / "olimex-arm-usb-ocd-h.cfg";
    auto layout = read_ftdi_cable_file(test::read_whole(path), path.string());
    ASSERT_TRUE(layout.has_value()) << layout.error();
    EXPECT_EQ(layout->name, "Olimex OpenOCD JTAG ARM-USB-OCD-H");
    // Two signals may sit on one pin here because they are equal in polarity as well as in mask;
    // the IspenAndTrstDiffer case below shows the same sharing refused when the polarities differ.
    EXPECT_EQ(layout->trst, layout->ispen);
    EXPECT_TRUE(layout->srst.open_drain());
    // Bit 9, which is ACBUS1. The line is pulled through its output enable, so the enable mask
    // carries the pin.
    EXPECT_EQ(layout->srst.enable_mask, 0x0200);
    EXPECT_EQ(layout->led, (FtdiSignal{.data_mask = 0x0800}));
}

// Files that read, with what they must give.
struct GoodFile {
    // Becomes the test's name unchanged, so letters, digits and underscores only, and no two alike
    // within the suite.
    const char* name;
    const char* text;
    // Called only after the text has been read without error. EXPECT failures inside it count
    // against the running test, and the test's name tells which case it was.
    std::function<void(const FtdiLayout&)> check;
};

// Returns an empty string when `times` is 0 or less.
std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kHead = "ftdi vid_pid 0x0403 0x6014\nftdi layout_init 0x0008 0x00fb\n";

class GoodCableFile : public testing::TestWithParam<GoodFile> {};

TEST_P(GoodCableFile, Reads) {
    auto layout = read_ftdi_cable_file(GetParam().text, "good.cfg");
    ASSERT_TRUE(layout.has_value()) << layout.error();
    GetParam().check(*layout);
}

INSTANTIATE_TEST_SUITE_P(
    CableFiles, GoodCableFile,
    testing::Values(GoodFile{"OlderSpellingAndComments",
                             "interface ftdi\n  # indented comment\nftdi_vid_pid 0x15ba 0x002b # trailing\r\n"
                             "ftdi_channel 1\nftdi_layout_init 0x0108 0x010b\nftdi_layout_signal nTRST -data 0x0100\n",
                             [](const FtdiLayout& l) {
                                 // The text mixes underscore spellings, an indented and a trailing
                                 // comment and a single CR LF line end; these values show none of
                                 // that leaks into the numbers.
                                 EXPECT_EQ(l.vid, 0x15ba);
                                 EXPECT_EQ(l.channel, 1);
                                 // With no device_desc in the text, the name comes from the file
                                 // name without its extension.
                                 EXPECT_EQ(l.name, "good");
                                 // The leading n of nTRST alone sets `inverted`, as the option is
                                 // a plain -data. Bit 8 is accepted because direction 0x010b makes
                                 // it an output.
                                 EXPECT_EQ(l.trst, (FtdiSignal{.data_mask = 0x0100, .inverted = true}));
                                 EXPECT_FALSE(l.ispen.wired()) << "a file says what is wired; nothing is assumed";
                             }},
                    GoodFile{"InversionsOfDataAndEnable",
                             "ftdi vid_pid 0x0403 0x6010\nftdi layout_init 0x0048 0x0ffb\n"
                             "ftdi layout_signal ISPEN -ndata 0x0010 -noe 0x0020\n"
                             "ftdi layout_signal nSRST -data 0x0040 -oe 0x0040\n"
                             "ftdi layout_signal JTAGOE -ndata 0x0080\n"
                             "ftdi layout_signal nled -data 0x0100\n",
                             [](const FtdiLayout& l) {
                                 // Here the name has no leading n, so -ndata gives the data
                                 // inversion and -noe the enable inversion, each in its own flag.
                                 EXPECT_EQ(l.ispen, (FtdiSignal{.data_mask = 0x10,
                                                                .enable_mask = 0x20,
                                                                .inverted = true,
                                                                .enable_inverted = true}));
                                 // One signal may use the same pin for data and enable. The n of
                                 // nSRST inverts the data only; `enable_inverted` stays false.
                                 EXPECT_EQ(l.srst,
                                           (FtdiSignal{.data_mask = 0x40, .enable_mask = 0x40, .inverted = true}));
                                 EXPECT_EQ(l.buffer_enable, (FtdiSignal{.data_mask = 0x80, .inverted = true}));
                                 // Signal names match in lower case too, prefix included.
                                 EXPECT_EQ(l.led, (FtdiSignal{.data_mask = 0x100, .inverted = true}));
                                 // The text gives no FIFO size; it follows from the USB product
                                 // ID, 0x6010 here.
                                 EXPECT_EQ(l.receive_fifo_bytes, 4096u);
                             }},
                    GoodFile{"OpenOcdLinesTorvexDoesNotNeed",
                             "adapter driver ftdi\nftdi device_desc \"Dual RS232-HS\"\nftdi vid_pid 0x0403 0x6010\n"
                             "ftdi layout_init 0x0008 0x000b\nftdi layout_signal SWD_EN -data 0\n"
                             "ftdi layout_signal SWDIO_OE -data 0x0002\nftdi tdo_sample_edge falling\n"
                             "transport select jtag\nreset_config none\nadapter speed 1000\n",
                             [](const FtdiLayout& l) {
                                 EXPECT_EQ(l.name, "Dual RS232-HS");
                                 EXPECT_EQ(l.direction, 0x000b);
                                 // SWDIO_OE names bit 1, the TDI pin, yet the file reads: signals
                                 // torvex has no use for are passed over without the pin checks
                                 // that refuse nISPEN on TCK.
                                 EXPECT_FALSE(l.buffer_enable.wired());
                             }},
                    GoodFile{"UnknownChipGetsTheSmallestFifo",
                             "ftdi vid_pid 0x1234 0x5678\nftdi channel 3\nftdi layout_init 0 11\n",
                             [](const FtdiLayout& l) {
                                 EXPECT_EQ(l.receive_fifo_bytes, 1024u);
                                 // An unknown chip has no known channel count, so channel 3
                                 // passes, while an FT232H is refused channel 1.
                                 EXPECT_EQ(l.channel, 3);
                                 EXPECT_EQ(l.direction, 0x000b) << "decimal 11";
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that are refused, with the line and words the error must hold.
struct BadFile {
    const char* name;
    // A std::string, unlike in GoodFile, because the NulByte case needs a zero byte inside the
    // text, where a C string would end.
    std::string text;
    // Matched as a substring, so a case may quote just the start of a long message.
    const char* error;
};

class BadCableFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadCableFile, IsRefusedNamingTheLine) {
    auto layout = read_ftdi_cable_file(GetParam().text, "bad.cfg");
    ASSERT_FALSE(layout.has_value()) << "read as " << layout->name;
    EXPECT_NE(layout.error().find(GetParam().error), std::string::npos) << layout.error();
}

INSTANTIATE_TEST_SUITE_P(
    CableFiles, BadCableFile,
    testing::Values(
        BadFile{"Empty", "", "bad.cfg:1: end of file without `ftdi vid_pid"},
        BadFile{"NoLayoutInit", "# x\nftdi vid_pid 0x0403 0x6014\n",
                "bad.cfg:2: end of file without `ftdi layout_init"},
        BadFile{"MaskOver16Bits", kHead + "ftdi layout_signal nTRST -data 0x10000\n",
                "bad.cfg:3: -data mask '0x10000' does not fit"},
        BadFile{"HugeNumber", "ftdi vid_pid 0x0403 99999999999999999999999\n",
                "bad.cfg:1: PID '99999999999999999999999' does not fit"},
        BadFile{"NotANumber", "ftdi vid_pid 0x0403 0x60zz\n", "bad.cfg:1: PID '0x60zz' is not a number"},
        BadFile{"TdoAsOutput", "ftdi vid_pid 0x0403 0x6014\n\nftdi layout_init 0x0008 0x000f\n",
                "bad.cfg:3: layout_init direction 0x000f makes ADBUS2 (TDO) an output"},
        BadFile{"TmsAsInput", "ftdi vid_pid 0x0403 0x6014\nftdi layout_init 0x0008 0x0003\n",
                "bad.cfg:2: layout_init direction 0x0003 leaves ADBUS3 (TCK/TDI/TMS) an input"},
        BadFile{"SignalOnTck", kHead + "ftdi layout_signal nISPEN -data 0x0001\n",
                "bad.cfg:3: nISPEN is on ADBUS0, a pin of TCK/TDI/TDO/TMS"},
        BadFile{"EnableOnTdo", kHead + "ftdi layout_signal nSRST -data 0x0010 -oe 0x0004\n",
                "bad.cfg:3: nSRST is on ADBUS2, a pin"},
        BadFile{"SignalOnAnInput", kHead + "ftdi layout_signal nTRST -data 0x0100\n",
                "bad.cfg:3: nTRST drives ACBUS0, an input in layout_init's direction 0x00fb"},
        BadFile{"TwoSignalsOnePin",
                kHead + "ftdi layout_signal nSRST -data 0x0010\nftdi layout_signal LED -data 0x0030\n",
                "bad.cfg:4: LED shares ADBUS4 with nSRST (line 3)"},
        BadFile{"IspenAndTrstDiffer",
                kHead + "ftdi layout_signal nISPEN -data 0x0010\nftdi layout_signal TRST -data 0x0010\n",
                "bad.cfg:4: TRST shares ADBUS4 with nISPEN (line 3)"},
        BadFile{"SameSignalTwice",
                kHead + "ftdi layout_signal nTRST -data 0x0010\nftdi layout_signal TRST -data 0x0020\n",
                "bad.cfg:4: 'TRST' is the same signal as 'nTRST' on line 3"},
        BadFile{"OpenDrainActiveHigh", kHead + "ftdi layout_signal SRST -oe 0x0010\n",
                "bad.cfg:3: 'SRST' has only an output enable"},
        BadFile{"LayoutInitTwice", kHead + "ftdi layout_init 0 0\n",
                "bad.cfg:3: ftdi layout_init given twice (first on line 2)"},
        BadFile{"ChannelBOfFt232h", kHead + "ftdi channel 1\n", "bad.cfg:3: channel 1: the FT232H has 1 MPSSE channel"},
        BadFile{"ChannelE", "ftdi channel 4\n", "bad.cfg:1: channel 4: an FTDI chip has channels 0 to 3"},
        BadFile{"OtherDriver", "adapter driver jlink\n", "bad.cfg:1: torvex drives only the ftdi adapter driver"},
        BadFile{"Swd", kHead + "transport select swd\n", "bad.cfg:3: transport 'swd'"},
        BadFile{"Serial", kHead + "ftdi serial \"FT1234\"\n", "bad.cfg:3: the adapter's serial goes in --port"},
        BadFile{"Alias", kHead + "ftdi layout_signal nSRST -alias nTRST\n",
                "bad.cfg:3: layout_signal -alias is not supported"},
        BadFile{"UnknownOption", kHead + "ftdi layout_signal nSRST -date 0x10\n",
                "bad.cfg:3: unknown layout_signal option '-date'"},
        BadFile{"MaskMissing", kHead + "ftdi layout_signal nSRST -data\n", "bad.cfg:3: option '-data' needs a MASK"},
        BadFile{"UnknownCommand", kHead + "ftdi layout_sigal nSRST -data 0x10\n",
                "bad.cfg:3: unknown command 'ftdi layout_sigal'"},
        BadFile{"TwoVidPids", "ftdi vid_pid 0x0403 0x6014 0x0403 0x6010\n",
                "bad.cfg:1: ftdi vid_pid takes one VID and one PID"},
        BadFile{"OpenQuote", "ftdi device_desc \"Dual\n", "bad.cfg:1: a quoted text is not closed"},
        BadFile{"ControlBytesQuoted", std::string("\x1b[2J\n"), "bad.cfg:1: unknown command '\\x1B[2J'"},
        BadFile{"NulByte", kHead + std::string("ftdi\0", 5) + "\n", "bad.cfg:3: a NUL byte"},
        BadFile{"ManyWords", kHead + "ftdi layout_signal X" + repeated(" -data 1", 8) + "\n",
                "bad.cfg:3: too many words"},
        BadFile{"TooLarge", std::string(kCableFileLimit + 1, '#'), "bad.cfg: larger than 64 KiB"}),
    [](const auto& info) { return std::string(info.param.name); });

// OpenOCD's own interface files (Debian's openocd package) read as cable files, but for what torvex does
// not take: SWD, several USB IDs in one file, signal aliases, Tcl beyond plain commands.
TEST(OpenOcdInterfaceFiles, ReadOrAreRefusedForAFeatureTorvexLacks) {
    const std::filesystem::path folder = "/usr/share/openocd/scripts/interface/ftdi";
    // GTEST_SKIP returns from the test, so a machine without the package reports a skip and not a
    // failure.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no " << folder << " (scripts/setup installs openocd)";
    // Keep the size equal to the number of entries. A larger one would add empty views, and since
    // an empty text is found in every string, any error at all would then pass.
    constexpr std::array<std::string_view, 6> kLacking{"transport 'swd'",          "takes one VID and one PID",
                                                       "-nalias is not supported", "-alias is not supported",
                                                       "unknown command 'script'", "unknown command 'source'"};
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "dp_busblaster.cfg") continue;  // an echo whose quoted text runs over two lines
        auto layout = read_ftdi_cable_file(test::read_whole(entry.path()), name);
        if (layout) {
            ++read;
            continue;
        }
        EXPECT_TRUE(std::ranges::any_of(kLacking, [&](std::string_view why) {
            return layout.error().find(why) != std::string::npos;
        })) << layout.error();
    }
    // Guards against a pass that proves nothing, as with an empty folder or a reader that refuses
    // every file for an accepted reason.
    EXPECT_GT(read, 0);
}

TEST(ChainSignalGap, NamesTheFileAndWhatToAdd) {
    FtdiLayout layout;
    // The default layout has ispEN wired, as the last check shows, so it is cleared to produce a
    // gap.
    layout.ispen = {};
    EXPECT_EQ(chain_signal_gap(layout, false),
              "the built-in FT232H layout: FT232H has no ispEN line, which an ISP chain needs: add `ftdi "
              "layout_signal nISPEN -data MASK` on a free GPIO");
    // A set origin replaces the words about the built-in layout at the front of the message.
    layout.origin = "cables/mine.cfg";
    EXPECT_TRUE(chain_signal_gap(layout, false).starts_with("cables/mine.cfg: "));
    EXPECT_EQ(chain_signal_gap(FtdiLayout{}, false), "");
}

// The channel gives the first letter, 0 being A. Bits 0 to 7 are DBUS and 8 to 15 are CBUS,
// numbered from 0 again, so bit 15 of channel 1 is BCBUS7.
TEST(FtdiPinName, NamesThePortOfTheChannel) {
    EXPECT_EQ(ftdi_pin_name(0, 4), "ADBUS4");
    EXPECT_EQ(ftdi_pin_name(0, 8), "ACBUS0");
    EXPECT_EQ(ftdi_pin_name(1, 15), "BCBUS7");
}

}  // namespace
}  // namespace torvex
