// The manual pages are written by hand (man/*.1.scd): every command, subcommand, option and exit status
// the programs' --help lists must be in them, so a page cannot fall behind its program unnoticed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/cli/help_listing.h"

namespace torvex::test {
namespace {

std::string man_source(const std::string& page) {
    std::ifstream in(std::string(TORVEX_SOURCE_DIR) + "/man/" + page + ".1.scd");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a "# NAME" section, up to the next section.
std::string man_section(const std::string& source, const std::string& name) {
    const std::size_t start = source.find("\n# " + name + "\n");
    if (start == std::string::npos) return {};
    const std::size_t end = source.find("\n# ", start + 1);
    return source.substr(start, end == std::string::npos ? end : end - start);
}

// The entry of a command: from its line "*NAME*..." to the blank line after its description.
std::string command_entry(const std::string& commands, const std::string& name) {
    const std::size_t start = commands.find("\n*" + name + "*");
    if (start == std::string::npos) return {};
    const std::size_t end = commands.find("\n\n", start + 1);
    return commands.substr(start, end == std::string::npos ? end : end - start);
}

bool has_word(const std::string& text, const std::string& word) {
    return std::regex_search(text, std::regex("(^|[^a-z0-9-])" + word + "([^a-z0-9-]|$)"));
}

TEST(ManPages, TorvexCliPageHasEveryCommandOptionAndStatusOfItsHelp) {
    const CliHelp help = parse_cli_help(help_text(TORVEX_CLI));
    ASSERT_FALSE(help.commands.empty());
    ASSERT_FALSE(help.global_options.empty());
    const std::string source = man_source("torvex-cli");
    const std::string globals = man_section(source, "GLOBAL OPTIONS");
    for (const std::string& option : help.global_options)
        EXPECT_NE(globals.find("*" + option + "*"), std::string::npos) << "global option " << option;
    const std::string commands = man_section(source, "COMMANDS");
    for (const auto& [name, listing] : help.commands) {
        const std::string entry = command_entry(commands, name);
        ASSERT_FALSE(entry.empty()) << "no entry *" << name << "* under COMMANDS";
        for (const std::string& sub : listing.subcommands) EXPECT_TRUE(has_word(entry, sub)) << name << " " << sub;
        for (const std::string& option : listing.options)
            EXPECT_NE(entry.find("*" + option + "*"), std::string::npos) << name << " " << option;
    }
    const std::string statuses = man_section(source, "EXIT STATUS");
    for (const std::string& status : help.exit_statuses) EXPECT_TRUE(has_word(statuses, status)) << "exit " << status;
}

// The other programs list options only: each is in its page.
TEST(ManPages, EveryOptionOfTheOtherProgramsIsInItsPage) {
    const struct {
        const char* program;
        const char* page;
    } programs[] = {{TORVEX_DESKTOP, "torvex"}, {QUOR_PROGRAM, "quor"}, {README_PROGRAM, "torvex-readme"}};
    for (const auto& p : programs) {
        const std::set<std::string> options = option_words(help_text(p.program));
        ASSERT_FALSE(options.empty()) << p.program;
        const std::string source = man_source(p.page);
        for (const std::string& option : options)
            EXPECT_NE(source.find("*" + option + "*"), std::string::npos) << p.page << ": " << option;
    }
}

}  // namespace
}  // namespace torvex::test
