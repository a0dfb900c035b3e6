// quor's command line parsed: the viewer's options, the conversions, QUOR_PORT, and the usage errors.
#include "quor/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvex::quor {
namespace {

using Mode = CommandLine::Mode;

// Runs argument lists through the parser and checks the CommandLine or the exact error text. The
// helper passes the QUOR_PORT value as a parameter, absent by default, so the results do not
// depend on the real environment. A conversion or a request for help or the version ends the
// normal scan, so an unknown option after it goes unnoticed, while a --period after a conversion
// is still looked at.
std::expected<CommandLine, std::string> parse(std::vector<std::string_view> arguments,
                                              std::optional<std::string_view> port_setting = std::nullopt) {
    return parse_command_line(arguments, port_setting);
}

TEST(CommandLine, TheViewersOptions) {
    const auto line = parse({"--headless", "--keys", "F1 X", "--screenshot", "shot.png", "--port", "ppdev", "RUN"});
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(line->mode, Mode::view);
    EXPECT_TRUE(line->headless);
    EXPECT_EQ(line->key_script, "F1 X");
    EXPECT_EQ(line->screenshot, "shot.png");
    EXPECT_EQ(line->port_backend, "ppdev");
    EXPECT_EQ(line->data_file, "RUN");

    const auto bare = parse({});
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->mode, Mode::view);
    EXPECT_FALSE(bare->headless);
    // The script is optional and not just empty, so a missing --keys can be told from one that was
    // given.
    EXPECT_FALSE(bare->key_script.has_value());
    EXPECT_EQ(bare->port_backend, "");
    EXPECT_EQ(bare->data_file, "");
}

// An option's value is the next argument even when it starts with "-".
TEST(CommandLine, AValueMayLookLikeAnOption) {
    const auto line = parse({"--keys", "-", "--screenshot", "--headless"});
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(line->key_script, "-");
    EXPECT_EQ(line->screenshot, "--headless");
    // The word was used up as the file name, so it must not switch headless on as well.
    EXPECT_FALSE(line->headless);
}

TEST(CommandLine, QuorPortIsTheDefaultThatPortOverrides) {
    EXPECT_EQ(parse({}, "ppdev")->port_backend, "ppdev");
    // The option wins over the setting even when it asks for no port.
    EXPECT_EQ(parse({"--port", "none"}, "ppdev")->port_backend, "none");
    EXPECT_EQ(parse({"--port", "none"})->port_backend, "none");
}

// The conversions, --help and --version end the parse where they stand.
TEST(CommandLine, ConversionsAndHelp) {
    // The --bogus entries would be errors if they were parsed, so these rows show where reading
    // stops. The FILE row shows that help still wins after a data file was named.
    const struct {
        std::vector<std::string_view> arguments;
        Mode mode;
        std::string from, to;
    } cases[] = {
        {{"--export-vcd", "IN", "out.vcd"}, Mode::export_vcd, "IN", "out.vcd"},
        {{"--headless", "--import-vcd", "in.vcd", "BACK", "--bogus"}, Mode::import_vcd, "in.vcd", "BACK"},
        {{"--help", "--bogus"}, Mode::help, "", ""},
        {{"FILE", "-h"}, Mode::help, "", ""},
        {{"--version", "--bogus"}, Mode::version, "", ""},
    };
    for (const auto& c : cases) {
        const auto line = parse(c.arguments);
        ASSERT_TRUE(line.has_value()) << c.arguments[0] << ": " << line.error();
        EXPECT_EQ(line->mode, c.mode) << c.arguments[0];
        EXPECT_EQ(line->convert_from, c.from);
        EXPECT_EQ(line->convert_to, c.to);
    }
}

TEST(CommandLine, ThePeriodOfAnExportBeforeOrAfterItsNames) {
    // The second list also puts a space between number and unit, which must give the same period.
    for (const auto& arguments : {std::vector<std::string_view>{"--export-vcd", "IN", "o.vcd", "--period", "5us"},
                                  std::vector<std::string_view>{"--period", "5 us", "--export-vcd", "IN", "o.vcd"}}) {
        const auto line = parse(arguments);
        ASSERT_TRUE(line.has_value()) << line.error();
        // A microsecond is 10^9 fs, so 5 us is 5,000,000,000 fs. That exceeds 32 bits, hence the
        // 64-bit type.
        EXPECT_EQ(line->period_fs, std::int64_t{5'000'000'000});
    }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    // A data file does not end the parse as a conversion does, so --nope after RUN is reported. A
    // valid --period is still refused for an import or for viewing. The bad periods cover a
    // missing unit, a value just above 100ms, and zero, which lies below 1fs.
    const struct {
        std::vector<std::string_view> arguments;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-"}, "unknown option -"},
        {{"--keys"}, "--keys needs a script"},
        {{"--screenshot"}, "--screenshot needs a file name"},
        {{"--port"}, "--port needs none or ppdev"},
        {{"--export-vcd", "IN"}, "--export-vcd needs two file names"},
        {{"--import-vcd"}, "--import-vcd needs two file names"},
        {{"ONE", "TWO"}, "more than one data file"},
        {{"--headless", "RUN", "--nope"}, "unknown option --nope"},
        {{"--import-vcd", "in.vcd", "BACK", "--period", "5us"}, "--period goes with --export-vcd"},
        {{"--period", "5us", "RUN"}, "--period goes with --export-vcd"},
        {{"--export-vcd", "IN", "o.vcd", "--period", "5"},
         "--period needs a time with its unit from 1fs to 100ms (5us, 25ns), not 5"},
        {{"--export-vcd", "IN", "o.vcd", "--period", "101ms"},
         "--period needs a time with its unit from 1fs to 100ms (5us, 25ns), not 101ms"},
        {{"--export-vcd", "IN", "o.vcd", "--period", "0ns"},
         "--period needs a time with its unit from 1fs to 100ms (5us, 25ns), not 0ns"},
    };
    for (const auto& c : cases) {
        const auto line = parse(c.arguments);
        ASSERT_FALSE(line.has_value()) << c.error;
        // The whole text is compared, so rewording a message in the parser means changing it here
        // too.
        EXPECT_EQ(line.error(), c.error);
    }
}

}  // namespace
}  // namespace torvex::quor
