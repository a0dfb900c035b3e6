// torvex-cli end to end on simulated boards: global options, usage errors, ports, scan, the trace file.
#include "tests/cli/cli_fixture.h"

#include "cli/stop_signals.h"
#include "engine/stop_request.h"

namespace torvex::cli {
namespace {

// Each case has to fail in one shape: kExitUsage, nothing on standard output, and on standard
// error the message followed by the hint line. A case gives only a fragment of the message, so
// wording around the fragment may change without touching the table.
TEST_F(Cli, UsageErrorsExitTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--frobnicate", "ports"}, "unknown option '--frobnicate'"},
        {{"--port", "lpt1", "ports"}, "unknown port 'lpt1'"},
        {{"--port", "sim:", "ports"}, "names no board file"},
        {{"--port"}, "option --port needs a value"},
        {{"--trace="}, "needs a file name"},
        {{}, "no command given"},
        {{"--yes", "--no", "ports"}, "exclude each other"},
        // Control bytes from the command line are shown escaped: the message stays one line.
        {{"--x\x1b[2J\nmore"}, "unknown option '--x\\x1B[2J\\x0Amore'\n"},
        {{"--port", "sim\r", "ports"}, "unknown port 'sim\\x0D'"},
        {{"--cable=", "ports"}, "option --cable needs a cable file"},
    };
    for (const Case& c : cases) {
        const Run r = run(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The leading newline in the expected ending makes the hint a line of its own, not a tail
        // of the message.
        EXPECT_TRUE(r.err.ends_with("\nsee 'torvex-cli --help'\n")) << r.err;
        // Two newlines are the message and the hint. The case with a raw newline in its option
        // depends on this: printed unescaped, "\nmore" would add a third line, while shown as \x0A
        // it leaves the count at 2.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_EQ(r.out, "") << c.says;
    }
    // The second argument stands in for the port setting of the environment. No option was typed
    // here, so the message has to name TORVEX_PORT for the user to find where the bad value comes
    // from.
    const Run bad_environment = run({"ports"}, "parallel");
    EXPECT_EQ(bad_environment.status, kExitUsage);
    EXPECT_NE(bad_environment.err.find("TORVEX_PORT"), std::string::npos) << bad_environment.err;
}

TEST_F(Cli, HelpListsTheCommandsAndVersionPrintsOne) {
    const Run help = run({"--help"});
    EXPECT_EQ(help.status, kExitOk);
    // The names come from the program's own command table, so a command added there is checked
    // here with no change to this test.
    for (const auto& command : command_table())
        EXPECT_NE(help.out.find("  " + std::string(command.name)), std::string::npos);
    EXPECT_NE(help.out.find("--port SPEC"), std::string::npos);
    const Run version = run({"--version"});
    EXPECT_EQ(version.status, kExitOk);
    // rfind with position 0 can match at the start only, which makes this a starts-with check. The
    // number after the name is left open.
    EXPECT_EQ(version.out.rfind("torvex-cli ", 0), 0u);
}

TEST_F(Cli, PortsNamesThePortWithTheCable) {
    const Run r = run({"--port", board("demo.board"), "ports"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // The lines are searched for one by one, so this test fixes their text but not their order.
    EXPECT_NE(r.out.find("LPT1 (data 0x378, status 0x379): cable detected, power on\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("LPT2 (data 0x278, status 0x279): no cable\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("selected port: LPT1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("using a simulated board"), std::string::npos) << r.err;
}

// The FTDI adapters of the shipped cable files head the list; these machines have no USB bus, so none.
TEST_F(Cli, PortsListsTheFtdiAdaptersOfTheCableFiles) {
    // The starts_with below also fixes the order of the USB IDs and that nothing is printed before
    // them.
    const Run r = run({"--port", board("demo.board"), "ports"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("FTDI adapters with the cable files' USB IDs 0403:6014, 0403:6010, 15ba:002b (cable "
                          "files in "))
        << r.out;
    // Where this folder exists an adapter may really be plugged in and the listing depends on the
    // machine, so the empty listing is required only where the folder is missing. The searched
    // text runs on into "LPT1 " to show that the parallel ports follow directly.
    if (!fs::exists("/sys/bus/usb/devices")) {
        EXPECT_NE(r.out.find("):\n  none found\nLPT1 "), std::string::npos) << r.out;
    }
    // A cable file of its own adds its USB ID.
    const std::string own = file("own.cfg", "ftdi vid_pid 0x1d50 0x607c\nftdi layout_init 0x0008 0x000b\n");
    // The new ID goes after the three shipped ones, and 0x1d50 0x607c from the file is printed as
    // 1d50:607c.
    const Run with_own = run({"--port", board("demo.board"), "--cable", own, "ports"});
    EXPECT_TRUE(
        with_own.out.starts_with("FTDI adapters with the cable files' USB IDs 0403:6014, 0403:6010, 15ba:002b, "
                                 "1d50:607c (cable files in "))
        << with_own.out;
}

TEST_F(Cli, AWrongCableFileStopsTheCommandNamingItsLine) {
    // In layout_init the second number is the direction mask, a set bit being an output. 0x0007
    // sets bits 0 to 2 and leaves bit 3, ADBUS3, an input; 0x000b, used for the good file in the
    // test above, sets bits 0, 1 and 3. The faulty line is the second of the file, hence ":2:" in
    // the message.
    const std::string bad = file("bad.cfg", "ftdi vid_pid 0x0403 0x6014\nftdi layout_init 0x0008 0x0007\n");
    const Run r = run({"--port", board("demo.board"), "--cable", bad, "scan"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find(bad + ":2: layout_init direction 0x0007 leaves ADBUS3 (TCK/TDI/TMS) an input"),
              std::string::npos)
        << r.err;
    // No chain text means the command stopped before it reported a scan, although the board itself
    // is a good one.
    EXPECT_EQ(r.out.find("chain"), std::string::npos) << r.out;
    const Run missing = run({"--port", board("demo.board"), "--cable", "no-such-cable", "scan"});
    EXPECT_EQ(missing.status, kExitFailed);
    // The expected text ends after the first cable name, so shipping further cables that sort
    // after it does not break the check.
    EXPECT_NE(missing.err.find("no cable file 'no-such-cable' (the shipped cables: digilent-hs2, "), std::string::npos)
        << missing.err;
    // A good cable file on a port that is no FTDI adapter is a mistake too, not a file ignored.
    const Run on_sim = run({"--port", board("demo.board"), "--cable", "olimex-arm-usb-ocd-h", "scan"});
    EXPECT_EQ(on_sim.status, kExitFailed);
    EXPECT_NE(on_sim.err.find("olimex-arm-usb-ocd-h.cfg: a cable file gives an FTDI adapter's pins, for --port ftdi"),
              std::string::npos)
        << on_sim.err;
    EXPECT_EQ(on_sim.out.find("chain"), std::string::npos) << on_sim.out;
}

// Each shipped cable file through the simulated FT232H (wired as a bare FT232H: nISPEN on ADBUS4, nTRST on
// ADBUS5). A cable without ispEN reaches a JTAG chain, and fails an ISP chain saying what it lacks.
TEST_F(Cli, ShippedCablesDriveTheSimulatedFt232h) {
    struct Case {
        const char* cable;
        const char* board;
        int status;
        const char* out;  // a line of the chain, or "" for none
        const char* err;  // what the error says, or "" for none
    };
    // The same ft232h file is run on an ISP and on a JTAG board, and digilent-hs2 on both as well,
    // where just the ISP board fails. The expected error holds the full path of the cable file in
    // the source tree, so the test needs the cables to be found there.
    const Case cases[] = {
        {"ft232h", "demo.board", kExitOk, " 4  zanWXS07      0x0070  ISP\n", ""},
        {"ft232h", "jtag.board", kExitOk, " 2  zanKMR5110QN  0x1000  JTAG\n", ""},
        {"ft2232h-a", "demo.board", kExitOk, " 1  zanKMR4210    0x0001  ISP\n", ""},
        {"olimex-arm-usb-ocd-h", "jtag.board", kExitOk, " 3  zanKMR5120    0x0012  JTAG\n", ""},
        {"digilent-hs2", "jtag.board", kExitOk, " 1  zanKMR4210    0x0001  JTAG\n", ""},
        {"digilent-hs2", "demo.board", kExitFailed, "",
         "torvex-cli: if this is an ISP chain: " TORVEX_SOURCE_DIR "/share/torvex/cables/digilent-hs2.cfg: Digilent "
         "Adept USB Device has no ispEN line, which an ISP chain needs: add `ftdi layout_signal nISPEN -data MASK` on "
         "a "
         "free GPIO\n"},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.cable) + " on " + c.board;
        const Run r = run({"--port", "ftdi-sim:" + (dir_ / c.board).string(), "--cable", c.cable, "scan"});
        EXPECT_EQ(r.status, c.status) << where << "\n" << r.err;
        // The first character decides: an empty string starts with the terminating null and skips
        // the check.
        if (*c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << where << "\n" << r.out;
        }
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << where << "\n" << r.err;
        } else {
            // A good run may still write other things to standard error, so it is not required to
            // be empty; what must not appear is the ispEN advice.
            EXPECT_EQ(r.err.find("ispEN"), std::string::npos) << where << "\n" << r.err;
        }
    }
}

// The port listing is printed even though the command fails: the cable is found, but without power
// no port is selected.
TEST_F(Cli, PortsWithoutBoardPowerPrintsTheEngineLines) {
    const Run r = run({"--port", board("no-power.board"), "ports"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.out.find("cable detected, power off"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\tThe zanTETHER Cable is detected on LPT1,\n\tbut the power is not ON.\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("selected port: none"), std::string::npos) << r.out;
}

TEST_F(Cli, CableOnAnotherPortIsFound) {
    const std::string lpt3 =
        file("lpt3.board", "port LPT3\noperation isp\ncable looped\npower on\n\ndevice zanKMR4220\n");
    // A path from file() needs "sim:" put before it to become a port, while the result of board()
    // is passed to --port as it is.
    const Run ports = run({"--port", "sim:" + lpt3, "ports"});
    EXPECT_NE(ports.out.find("LPT1 (data 0x378, status 0x379): no cable\n"), std::string::npos) << ports.out;
    EXPECT_NE(ports.out.find("selected port: LPT3\n"), std::string::npos) << ports.out;
    // The port is not named on the command line, so the scan has to find LPT3 by itself, as the
    // ports command did. One device also checks the singular "1 device".
    const Run scan = run({"--port", "sim:" + lpt3, "scan"});
    EXPECT_EQ(scan.status, kExitOk) << scan.err;
    EXPECT_NE(scan.out.find("chain on LPT3: 1 device, ISP\n 1  zanKMR4220    0x0002  ISP\n"), std::string::npos)
        << scan.out;
}

TEST_F(Cli, ScanPrintsTheDemoChain) {
    const Run r = run({"--port", board("demo.board"), "scan"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // The whole output is compared, so an extra line, a changed column width or another device
    // order fails here.
    EXPECT_EQ(r.out,
              "chain on LPT1: 4 devices, ISP\n"
              " 1  zanKMR4210    0x0001  ISP\n"
              " 2  zanKMR5110    0x0015  ISP\n"
              " 3  zanTRV26M08   0x0008  ISP\n"
              " 4  zanWXS07      0x0070  ISP\n");
}

TEST_F(Cli, ScanPrintsAJtagChain) {
    const Run r = run({"--port", board("jtag.board"), "scan"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "chain on LPT1: 3 devices, JTAG\n"
              " 1  zanKMR4210    0x0001  JTAG\n"
              " 2  zanKMR5110QN  0x1000  JTAG\n"
              " 3  zanKMR5120    0x0012  JTAG\n");
}

TEST_F(Cli, ScanFailureGivesTheResultText) {
    const Run no_power = run({"--port", board("no-power.board"), "scan"});
    EXPECT_EQ(no_power.status, kExitFailed);
    // Both texts are expected on standard output, in this order: first the cable's state, then the
    // result of the scan.
    EXPECT_EQ(no_power.out,
              "\n\tThe zanTETHER Cable is detected on LPT1,\n\tbut the power is not ON.\n\n"
              "\n\tThe board power is off.\n");
    // The board file sets LPT2 while the expected text names LPT1.
    const std::string unplugged = file("unplugged.board", "port LPT2\ncable absent\npower on\n\ndevice zanKMR4210\n");
    const Run no_cable = run({"--port", "sim:" + unplugged, "scan"});
    EXPECT_EQ(no_cable.status, kExitFailed);
    EXPECT_EQ(no_cable.out, "\n\tDownload cable is not detected on LPT1.\n");
    // The scan's own failure: more than 60 devices.
    std::string long_chain = "port LPT1\noperation isp\ncable looped\npower on\n";
    // 61 is the smallest count over the limit of 60, so an off-by-one in the limit shows up here.
    for (int i = 0; i < 61; ++i) long_chain += "\ndevice zanKMR4210\n";
    const fs::path trace = dir_ / "long.tra";
    // The release of the board leaves no mark in the printed output, so the trace is what the
    // checks below rely on.
    const Run too_long = run({"--trace", trace.string(), "--port", "sim:" + file("long.board", long_chain), "scan"});
    EXPECT_EQ(too_long.status, kExitFailed);
    EXPECT_EQ(too_long.out,
              "\n\tInternal error: There are too many chips in the daisy chain.\n"
              "\t61 devices found where 60 are allowed.\n");
    // The failed scan still releases the board: operation 9 follows it.
    const std::string text = test::read_whole(trace);
    const auto scan_end = text.find("leaving  function get_daisychain_elements\n");
    // The test has to stop here when the text is missing, because the position found is where the
    // next search starts.
    ASSERT_NE(scan_end, std::string::npos) << text;
    // Searching from scan_end keeps an earlier entry into the same function from passing for the
    // release after the failed scan.
    EXPECT_NE(text.find("entering function dl_win_down\n", scan_end), std::string::npos) << text;
}

// Standard output that asks for a stop (as a SIGINT would) when the first character reaches it.
class StopOnFirstOutput final : public std::stringbuf {
protected:
    // A stream buffer takes single characters through overflow when it has no room, and strings
    // through xsputn. Both are overridden so the stop is requested whichever way the first output
    // arrives; the base class then stores the text as usual.
    int_type overflow(int_type c) override {
        request_stop();
        return std::stringbuf::overflow(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        request_stop();
        return std::stringbuf::xsputn(text, n);
    }
};

TEST_F(Cli, AStopThatComesAfterTheWorkLeavesItsOutcome) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--port", board("demo.board"), "scan"}, kExitOk},               // the chain is printed once it was read
        {{"--port", board("no-power.board"), "scan"}, kExitInterrupted},  // a failure stays one, the stop told
    };
    // run_cli is called directly, not through the fixture's run, because the stop has to come from
    // a special output buffer. Each case gets a fresh one.
    for (const Case& c : cases) {
        StopOnFirstOutput buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        CliContext context{{}, out, err, false, {}, {}};
        EXPECT_EQ(run_cli(c.args, context), c.status) << err.str();
        // The stop request outlives run_cli. Left set, it would reach the next case before any
        // output, and tests run later in the same process too.
        clear_stop_request();
    }
}

TEST_F(Cli, TraceFileHoldsTheScan) {
    const fs::path trace = dir_ / "scan.tra";
    const Run r = run({"--trace", trace.string(), "--port", board("jtag.board"), "scan"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const std::string text = test::read_whole(trace);
    EXPECT_NE(text.find("entering function get_jtagchain_elements\n"), std::string::npos) << text;
    // The position is padded to two characters, so device 2 appears as "[ 2]".
    EXPECT_NE(text.find("instruct  zanKMR5110QN[ 2] = initialize\n"), std::string::npos) << text;
    EXPECT_NE(text.find("found  3 chip in daisychain:\n"), std::string::npos) << text;
    // Looks for leftovers of writing the trace, named with a dot before and after "scan.tra". The
    // finished scan.tra has neither dot and does not match.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".scan.tra."), std::string::npos) << "left: " << entry.path();

    // The folder does not exist, so the trace cannot be created. That alone must fail the command,
    // the demo board being good.
    const Run no_trace = run({"--trace", (dir_ / "no-such-dir/x.tra").string(), "--port", board("demo.board"), "scan"});
    EXPECT_EQ(no_trace.status, kExitFailed);
    EXPECT_NE(no_trace.err.find("trace file"), std::string::npos) << no_trace.err;
}

TEST_F(Cli, BadBoardFileNamesFileAndLine) {
    // "power maybe" is the third line of the file, which gives the ":3:" looked for below.
    const std::string bad = file("bad.board", "port LPT1\ncable looped\npower maybe\n");
    const Run r = run({"--port", "sim:" + bad, "scan"});
    EXPECT_EQ(r.status, kExitFailed);
    EXPECT_NE(r.err.find(bad + ":3:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(Cli, EnvironmentThenDemoBoard) {
    const Run from_environment = run({"scan"}, board("jtag.board"));
    EXPECT_NE(from_environment.out.find("3 devices, JTAG"), std::string::npos) << from_environment.out;
    // No option, no environment: the demo board of the checkout the program sits in, never written.
    const fs::path demo = fs::path(TORVEX_SOURCE_DIR) / "examples/boards/demo.board";
    // The demo board belongs to the source tree, so its write time is taken before the run and
    // compared afterwards to show that the fallback did not save to it.
    const auto before = fs::last_write_time(demo);
    const Run fallback = run({"ports"});
    EXPECT_EQ(fallback.status, kExitOk) << fallback.err;
    EXPECT_NE(fallback.err.find("using a simulated board (" + demo.string()), std::string::npos) << fallback.err;
    EXPECT_EQ(fs::last_write_time(demo), before);
}

}  // namespace
}  // namespace torvex::cli
