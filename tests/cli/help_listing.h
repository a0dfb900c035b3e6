// What a program's --help lists, read from the text it prints: so the manual pages and the bash
// completion are checked against the program itself, and a new command or option that they lack fails.
#pragma once

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/process.h"

namespace torvex::test {

// Standard output of `program --help` (stderr left alone).
inline std::string help_text(const std::string& program) {
    return run_process({program, "--help"}, 30000, {.err_file = "/dev/null"}).output;
}

// Every option word ("-o", "--pos", "--remote-bitbang") in a piece of usage text.
inline std::set<std::string> option_words(const std::string& text) {
    static const std::regex option(R"((?:^|[\s\[|(])(--?[a-z][a-z0-9-]*))");
    std::set<std::string> words;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        words.insert((*it)[1]);
    return words;
}

struct CommandListing {
    std::set<std::string> subcommands;  // the first words of the usage's alternatives ("info", "new")
    std::set<std::string> options;      // the options its usage names
};

// torvex-cli's usage: "global options ...:", "commands:" and "exit status:" sections.
struct CliHelp {
    std::set<std::string> global_options;
    std::map<std::string, CommandListing> commands;
    std::set<std::string> exit_statuses;
};

inline CommandListing command_listing(const std::string& usage) {
    static const std::regex subcommand("[a-z][a-z0-9-]*");
    CommandListing listing;
    listing.options = option_words(usage);
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = usage.find(" | ", start);
        const std::string alternative = usage.substr(start, bar == std::string::npos ? bar : bar - start);
        std::istringstream first(alternative);
        std::string word;
        first >> word;
        // "program|verify|checksum" names several subcommands at once.
        std::istringstream names(word);
        for (std::string name; std::getline(names, name, '|');)
            if (std::regex_match(name, subcommand)) listing.subcommands.insert(name);
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return listing;
}

inline CliHelp parse_cli_help(const std::string& text) {
    CliHelp help;
    std::istringstream lines(text);
    std::string section;
    // A command's synopsis, its continued lines (four columns in) joined on.
    std::map<std::string, std::string> synopses;
    std::string command;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') {
            section = line.substr(0, line.find_first_of(" (:"));
            continue;
        }
        if (section == "commands" && line.starts_with("    ") && !line.starts_with("     ") && !command.empty()) {
            synopses[command] += " " + line.substr(4);
            continue;
        }
        if (line.size() < 3 || line[0] != ' ' || line[1] != ' ' || line[2] == ' ') continue;
        const std::string body = line.substr(2);
        if (section == "global") {
            for (const std::string& option : option_words(body.substr(0, body.find("  "))))
                help.global_options.insert(option);
        } else if (section == "commands") {
            const std::size_t space = body.find(' ');
            command = body.substr(0, space);
            synopses[command] = space == std::string::npos ? std::string() : body.substr(space + 1);
        } else if (section == "exit") {
            help.exit_statuses.insert(body.substr(0, body.find(' ')));
        }
    }
    for (const auto& [name, synopsis] : synopses) help.commands[name] = command_listing(synopsis);
    return help;
}

}  // namespace torvex::test
