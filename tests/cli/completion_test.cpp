// The bash completion offers what `torvex-cli --help` lists: every command, every global option and each
// command's subcommands, and nothing the program lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/cli/help_listing.h"

namespace torvex::test {
namespace {

// Compares two accounts of the same commands: the completion script, read as text with regular
// expressions and never run, and the help of the built program, parsed by parse_cli_help. Both are
// held as sets of words, so order and repetition in the script make no difference, while a word
// missing or left over in a compared list fails the test.
std::set<std::string> words_of(const std::string& text) {
    std::istringstream words(text);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

struct Completion {
    std::set<std::string> commands, globals;
    std::map<std::string, std::set<std::string>> subcommands;  // the words offered after each command
};

Completion read_completion() {
    std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/cli/bash-completion/torvex-cli");
    static const std::regex list(R"(^\s*local (commands|globals)="([^"]*)\")");
    // Matches a case branch written on one line: `board) compgen -W "new serve"` gives `board` and
    // `new serve`. The pattern contains `)"`, which would end a plain raw string, hence the `re`
    // delimiter.
    static const std::regex command_case(R"re(^\s*([a-z][a-z-]*)\) .*compgen -W "([^"]*)")re");
    Completion c;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, list))
            (m[1] == "commands" ? c.commands : c.globals) = words_of(m[2]);
        else if (std::regex_search(line, m, command_case))
            c.subcommands[m[1]] = words_of(m[2]);
    }
    return c;
}

TEST(BashCompletion, OffersWhatTheHelpLists) {
    const CliHelp help = parse_cli_help(help_text(TORVEX_CLI));
    ASSERT_FALSE(help.commands.empty());
    const Completion completion = read_completion();

    std::set<std::string> commands;
    for (const auto& [name, listing] : help.commands) {
        commands.insert(name);
        // A command without subcommands needs no branch in the script, so it is not looked up.
        if (listing.subcommands.empty()) continue;
        const auto offered = completion.subcommands.find(name);
        ASSERT_NE(offered, completion.subcommands.end()) << "no subcommands offered after " << name;
        EXPECT_EQ(offered->second, listing.subcommands) << name;
    }
    EXPECT_EQ(completion.commands, commands);
    EXPECT_EQ(completion.globals, help.global_options);
}

}  // namespace
}  // namespace torvex::test
