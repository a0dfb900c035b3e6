// The one option parser over every command of the table: each option as "--opt=V" and "--opt V",
// before the subcommand or after the operands, "--" ending the options; the nearest names for every kind
// of mistyped word; one error line and where the usage is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/global_options.h"
#include "cli/option_parser.h"

namespace torvex::cli {
namespace {

// A value each kind of option takes.
std::string sample_value(const OptionSpec& option) {
    // The value has to pass the parser's check for its kind: position 2 lies within 1 to 60, and a
    // choice takes the first word its list gives, so the list can change without an edit here.
    switch (option.kind) {
        case ValueKind::count: return "3";
        case ValueKind::position: return "2";
        case ValueKind::model: return "zanKMR4210";
        case ValueKind::models: return "zanKMR4210,5110";
        case ValueKind::choice: return std::string(option.choices().front());
        case ValueKind::text:
        case ValueKind::file: break;
    }
    // Text and file options leave the switch and end up here. The two server options need a host
    // and port; the others get a word that looks like a file name.
    return option.name == "--remote-bitbang" || option.name == "--xvc" ? "127.0.0.1:0" : "v.x";
}

// The fewest operands the form takes ("FILE [TEXT]" takes one), as words w1, w2, ...
std::vector<std::string> sample_operands(const CommandForm& form) {
    std::vector<std::string> words;
    std::string_view synopsis = form.operands;
    // Each word between single spaces is judged by its first character, so an optional operand
    // must not hold a space inside its brackets. For "FILE [TEXT]" the first pass ends at 4 and
    // adds w1; the second starts at 5, finds no further space, takes the size 11 as its end and
    // skips the bracket; start is then 12 and the loop is over.
    for (std::size_t start = 0; start < synopsis.size();) {
        const std::size_t end = std::min(synopsis.find(' ', start), synopsis.size());
        if (synopsis[start] != '[') words.push_back("w" + std::to_string(words.size() + 1));
        start = end + 1;
    }
    return words;
}

// "--opt V" or "--opt=V" (a short option: "-o V" or "-oV").
std::vector<std::string> option_words(const OptionSpec& option, bool joined) {
    // An option without a value is a single word in both spellings, so `joined` makes no
    // difference to it. With a value, --pos joined is "--pos=2", while -o joined is "-ov.x" with
    // no equals sign.
    if (option.value.empty()) return {std::string(option.name)};
    const std::string value = sample_value(option);
    if (!joined) return {std::string(option.name), value};
    return {std::string(option.name) + (option.name.starts_with("--") ? "=" : "") + value};
}

// A command line together with the option names and values the parser must give back for it, in
// the order they were put on the line.
struct Line {
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> expected_options;
};

// A whole command line for the form with every option it has (the first of each group of alternatives),
// the options placed before the subcommand or after the operands.
Line full_line(const CliCommand& command, const CommandForm& form, bool joined, bool options_first) {
    Line line;
    std::vector<std::string> options;
    std::vector<std::string_view> groups;
    for (const OptionSpec& option : form.options) {
        // Options that share a non-empty `alternative` exclude each other, so a second one would
        // make the line an error. An option with an empty `alternative` stands alone and is never
        // skipped, even though the empty name is also added to `groups`.
        if (!option.alternative.empty() && std::ranges::count(groups, option.alternative) != 0) continue;
        groups.push_back(option.alternative);
        const auto words = option_words(option, joined);
        options.insert(options.end(), words.begin(), words.end());
        // A flag is expected with an empty value, the same pair the parser's options() has to give
        // for it.
        line.expected_options.emplace_back(option.name, option.value.empty() ? "" : sample_value(option));
    }
    line.words.push_back(std::string(command.name));
    // Options first gives a line such as "op --pos 2 verify w1", where the parser meets the option
    // before it knows the form; options last gives "op verify w1 --pos 2".
    if (options_first) line.words.insert(line.words.end(), options.begin(), options.end());
    if (!form.name.empty()) line.words.push_back(std::string(form.name));
    for (const std::string& w : sample_operands(form)) line.words.push_back(w);
    if (!options_first) line.words.insert(line.words.end(), options.begin(), options.end());
    return line;
}

std::string shown(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += " " + w;
    return text;
}

TEST(OptionParser, EveryOptionOfEveryFormInEveryPlaceAndSpelling) {
    for (const CliCommand& command : command_table()) {
        for (const CommandForm& form : command.forms) {
            // Two spellings times two places make four lines for each form, and all four must
            // parse to the same title, operands and options.
            for (const bool joined : {false, true}) {
                for (const bool options_first : {false, true}) {
                    const Line line = full_line(command, form, joined, options_first);
                    const auto parsed = parse_command_line(line.words);
                    // Asserted, because the lines below read the parsed value. The message is
                    // built only when the assertion fails, so error() is read only when there is
                    // an error.
                    ASSERT_TRUE(parsed.has_value()) << shown(line.words) << ": " << parsed.error().text;
                    EXPECT_EQ(parsed->args.title(),
                              std::string(command.name) + (form.name.empty() ? "" : " " + std::string(form.name)));
                    EXPECT_EQ(parsed->args.operands(), sample_operands(form)) << shown(line.words);
                    std::vector<std::pair<std::string, std::string>> got;
                    // Copied into pairs of strings so that one comparison covers names, values,
                    // order and number of options.
                    for (const auto& [name, value] : parsed->args.options()) got.emplace_back(name, value);
                    EXPECT_EQ(got, line.expected_options) << shown(line.words);
                }
            }
        }
    }
}

// The table itself: an option name means one thing within a command and never a global option.
TEST(OptionParser, TheTableNamesEachOptionOnce) {
    for (const CliCommand& command : command_table()) {
        for (const CommandForm& form : command.forms) {
            for (const OptionSpec& option : form.options) {
                // A name is either long, with two dashes, or a dash and one letter; option_words
                // above relies on this when it decides whether to join a value with an equals
                // sign.
                EXPECT_TRUE(option.name.starts_with("--") || option.name.size() == 2) << option.name;
                EXPECT_TRUE(std::ranges::none_of(global_option_specs(),
                                                 [&](const OptionSpec& g) { return g.name == option.name; }))
                    << command.name << " " << option.name << " hides a global option";
                // A choice without its list would break sample_value, which calls `choices` for
                // every option of this kind.
                EXPECT_TRUE(option.kind != ValueKind::choice || option.choices) << option.name;
                // An option may stand before the subcommand, when the form is still unknown.
                // Whether the next word is its value must therefore not depend on the form, so
                // forms that share a name must agree on taking a value. The loop also meets the
                // option itself, which passes trivially.
                for (const CommandForm& other : command.forms) {
                    for (const OptionSpec& same : other.options) {
                        if (same.name != option.name) continue;
                        EXPECT_EQ(same.value.empty(), option.value.empty()) << command.name << " " << option.name;
                    }
                }
            }
        }
    }
}

TEST(OptionParser, DoubleDashEndsTheOptionsBeforeOrAfterTheCommand) {
    // The word after "--" is still taken as the command: the mark ends the options, not the search
    // for a command.
    const std::vector<std::string> before{"--", "scan"};
    const auto scan = parse_command_line(before);
    ASSERT_TRUE(scan.has_value()) << scan.error().text;
    EXPECT_EQ(scan->command->name, "scan");

    // --ascii comes before the mark and is an option; --pos comes after it and stays an operand,
    // even though it is spelled like an option.
    const std::vector<std::string> after{"ues", "write", "--ascii", "f.jed", "--", "--pos"};
    const auto ues = parse_command_line(after);
    ASSERT_TRUE(ues.has_value()) << ues.error().text;
    EXPECT_EQ(ues->args.operands(), (std::vector<std::string>{"f.jed", "--pos"}));
    EXPECT_TRUE(ues->args.has("--ascii"));

    // One line with a global option before the command and two after it: all three must land in
    // the same options, whichever side they stand on.
    const std::vector<std::string> global_after{"--port=direct", "scan", "--json", "-q"};
    const auto globals = parse_command_line(global_after);
    ASSERT_TRUE(globals.has_value()) << globals.error().text;
    EXPECT_EQ(globals->options.port, "direct");
    EXPECT_TRUE(globals->options.json);
    EXPECT_EQ(globals->options.verbosity, Verbosity::quiet);
    // An abbreviation that starts one option's name only is that option (getopt_long's rule).
    const std::vector<std::string> abbreviated{"--verb", "scan"};
    const auto verbose = parse_command_line(abbreviated);
    ASSERT_TRUE(verbose.has_value()) << verbose.error().text;
    EXPECT_EQ(verbose->options.verbosity, Verbosity::verbose);
}

// A mistyped line and the exact answer to it. `help` names the command once it is known, never the
// subcommand, and the general help when the command is unknown or the mistake comes before it.
struct Refused {
    std::vector<std::string> words;
    std::string text;  // the whole error line
    std::string help;  // where the usage is
};

TEST(OptionParser, MistakesGetOneLineWithTheNearestNamesAndWhereTheUsageIs) {
    // The start of the text shows how far parsing got. An unknown option or one lacking its value
    // is reported under the command alone ("op: ..."), while a bad value, a stray operand or a
    // missing one is reported under the chosen form ("op verify: ..."). Position 61 is the first
    // value past the upper limit of 60.
    const Refused cases[] = {
        {{"sacn"}, "unknown command 'sacn'; did you mean 'scan'?", "torvex-cli --help"},
        {{"--prot", "x", "scan"}, "unknown option '--prot'; did you mean '--port'?", "torvex-cli --help"},
        {{"scan", "--jsn"}, "scan: unknown option '--jsn'; did you mean '--json'?", "torvex-cli scan --help"},
        {{"op", "progam", "--pos", "1", "f.jed"},
         "op: unknown subcommand 'progam'; did you mean 'program'?",
         "torvex-cli op --help"},
        {{"op", "verify", "--poss", "1", "f.jed"},
         "op: unknown option '--poss'; did you mean '--pos'?",
         "torvex-cli op --help"},
        {{"jedec", "new", "--device", "KMR5110", "-o", "x.jed"},
         "jedec new: --device: unknown device model 'KMR5110'; did you mean 'zanKMR5110' or 'zanKMR5110QN'?",
         "torvex-cli jedec --help"},
        {{"board", "new", "--chain", "4210,5111", "-o", "x.board"},
         "board new: --chain: unknown device model '5111'; did you mean '5110'?",
         "torvex-cli board --help"},
        {{"ate", "generate", "--tester", "genrd", "--source", "s.isp", "--out", "B"},
         "ate generate: --tester takes zanpattern, hp3070, hp3065, genrad, tera1800, teral200, not 'genrd'; did "
         "you mean 'genrad'?",
         "torvex-cli ate --help"},
        {{"op", "verify", "--pos=61", "f.jed"},
         "op verify: --pos takes a chain position from 1 to 60, not '61'",
         "torvex-cli op --help"},
        {{"op", "checksum", "--pos", "1", "f.jed"}, "op checksum: unexpected argument 'f.jed'", "torvex-cli op --help"},
        {{"op", "verify", "--pos", "1"}, "op verify: FILE is missing", "torvex-cli op --help"},
        {{"stream", "build", "s.dld", "--steps"},
         "stream build: option --steps is not one of stream build",
         "torvex-cli stream --help"},
        {{"scan", "--json=yes"}, "scan: option --json takes no value", "torvex-cli scan --help"},
        {{"op", "verify", "f.jed", "--pos"}, "op: option --pos needs a value (P)", "torvex-cli op --help"},
        {{"--no", "scan", "--yes"}, "--no and --yes exclude each other", "torvex-cli scan --help"},
        {{"board", "serve", "b.board", "--xvc", "1", "--remote-bitbang", "2"},
         "board serve: --xvc and --remote-bitbang exclude each other",
         "torvex-cli board --help"},
        {{"board", "serve", "b.board"},
         "board serve: --remote-bitbang [HOST:]PORT is missing",
         "torvex-cli board --help"},
        {{"svf"}, "svf: which one? export, play, info", "torvex-cli svf --help"},
        {{"--p", "scan"}, "option '--p' is ambiguous: --port, --progress", "torvex-cli --help"},
        {{"help", "stram"}, "unknown command 'stram'; did you mean 'stream'?", "torvex-cli --help"},
    };
    for (const Refused& c : cases) {
        const auto parsed = parse_command_line(c.words);
        ASSERT_FALSE(parsed.has_value()) << shown(c.words);
        // Compared whole, not searched for a part, so a change to any wording, suggestion or order
        // of names in the parser has to be made in the table above too.
        EXPECT_EQ(parsed.error().text, c.text) << shown(c.words);
        EXPECT_EQ(parsed.error().help, c.help) << shown(c.words);
    }
}

TEST(OptionParser, HelpWinsWhereverItStands) {
    // The first list names its type so that the compiler can deduce the type of the whole; the
    // others convert to it. Two of the lines hold a mistake, the subcommand "progam" and position
    // 99, that would be refused without the help option.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"op", "--help"},
                                                  {"op", "progam", "-h"},
                                                  {"--help", "op"},
                                                  {"help", "op"},
                                                  {"op", "verify", "--pos", "99", "--help"}}) {
        const auto parsed = parse_command_line(words);
        ASSERT_TRUE(parsed.has_value()) << shown(words) << ": " << parsed.error().text;
        EXPECT_TRUE(parsed->help);
        // Asserted before the name is read through the pointer. The command must be found whether
        // it stands before or after the help word.
        ASSERT_NE(parsed->help_on, nullptr) << shown(words);
        EXPECT_EQ(parsed->help_on->name, "op");
    }
    // After "--" it is an operand like any other.
    const std::vector<std::string> ended{"ues", "read", "--", "--help"};
    const auto read = parse_command_line(ended);
    ASSERT_TRUE(read.has_value()) << read.error().text;
    EXPECT_FALSE(read->help);
    EXPECT_EQ(read->args.operands(), std::vector<std::string>{"--help"});
}

}  // namespace
}  // namespace torvex::cli
