// The bash completion, run in bash with the bash-completion package as a shell runs it: what it offers
// for every command is what `torvex-cli --help` lists (the commands, each command's subcommands and
// options, the global options) and nothing the program lacks; and the values of --port (every form its
// help names, no space after "sim:", "xvc:HOST:"), --pos, --tester, --device, --chain and --cable (the
// shipped cables), and the commands after "help".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/help_listing.h"
#include "tests/support/temp_dir.h"

namespace torvex::test {
namespace {

constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

struct Offered {
    std::set<std::string> words;
    bool nospace = false;  // compopt -o nospace was asked for
};

class BashCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kBashCompletion))
            << "the bash-completion package is missing (scripts/setup installs it)";
        std::ofstream(script_) << "source " << kBashCompletion << "\n"
                               << "source " << TORVEX_SOURCE_DIR << "/cli/bash-completion/torvex-cli\n"
                               << "compopt() { echo \"compopt $*\" >&2; }\n"
                               // Readline's words: a colon is a word of its own ("sim:a" is sim, :, a).
                               << "COMP_WORDS=()\n"
                               << "for a in \"$@\"; do\n"
                               << "  [[ -z $a ]] && COMP_WORDS+=(\"\")\n"
                               << "  while [[ $a == *:* ]]; do\n"
                               << "    [[ -n ${a%%:*} ]] && COMP_WORDS+=(\"${a%%:*}\"); COMP_WORDS+=(:); a=${a#*:}\n"
                               << "  done\n"
                               << "  [[ -n $a ]] && COMP_WORDS+=(\"$a\")\n"
                               << "done\n"
                               << "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); COMP_LINE=\"$*\"\n"
                               << "COMP_POINT=${#COMP_LINE}\n"
                               << "_torvex_cli \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                               << "printf 'offered %s\\n' \"${COMPREPLY[@]}\"\n";
    }

    // The completions of the last word of `torvex-cli WORDS...` (the last may be "").
    Offered complete(const std::vector<std::string>& words) const {
        std::string command = "cd '" + dir_.path().string() + "' && bash --norc '" + script_ + "' '" + TORVEX_CLI + "'";
        for (const std::string& w : words) command += " '" + w + "'";
        command += " 2>&1";
        Offered offered;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return offered;
        char line[4096];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (text.starts_with("offered ") && text.size() > 8) offered.words.insert(text.substr(8));
            if (text.find("compopt") != std::string::npos && text.find("nospace") != std::string::npos)
                offered.nospace = true;
        }
        ::pclose(pipe);
        return offered;
    }

    TempDir dir_{"torvex-completion"};
    std::string script_ = (dir_.path() / "complete.sh").string();
};

TEST_F(BashCompletion, OffersWhatTheHelpListsForEveryCommand) {
    const CliHelp help = parse_cli_help(help_text(TORVEX_CLI));
    ASSERT_FALSE(help.commands.empty());
    std::set<std::string> first = help.global_options;
    first.insert("help");
    for (const auto& [name, listing] : help.commands) first.insert(name);
    EXPECT_EQ(complete({""}).words, first);

    for (const auto& [name, listing] : help.commands) {
        if (!listing.subcommands.empty()) {
            EXPECT_EQ(complete({name, ""}).words, listing.subcommands) << name;
        }
        // After "-": the command's own options and the global ones, all of them and no other.
        std::set<std::string> options = listing.options;
        options.insert(help.global_options.begin(), help.global_options.end());
        EXPECT_EQ(complete({name, "-"}).words, options) << name;
    }
}

TEST_F(BashCompletion, OptionValuesAndTheCommandsAfterHelp) {
    // What readline is given: the part of the word after its last colon.
    const struct {
        const char* typed;
        std::set<std::string> offered;
        bool nospace;
    } ports[] = {
        {"si", {"sim:"}, true},  // a space after sim: would end the word before the board file
        {"dir", {"direct"}, false},
        {"pp", {"ppdev", "ppdev:"}, true},
        {"xv", {"xvc:"}, true},
        {"rb", {"rbb:"}, true},
        {"xvc:localh", {"localhost:"}, true},  // the host, then the TCP port after its colon
        {"rbb:localh", {"localhost:"}, true},
        {"xvc:localhost:", {}, false},
        {"sim:boa", {"board-a.board"}, true},
        {"ft", {"ftdi", "ftdi:", "ftdi-sim:"}, true},
        {"ftdi-sim:boa", {"board-a.board"}, true},
    };
    std::ofstream(dir_.path() / "board-a.board") << "";
    for (const auto& c : ports) {
        const Offered port = complete({"--port", c.typed});
        EXPECT_EQ(port.words, c.offered) << c.typed;
        EXPECT_EQ(port.nospace, c.nospace) << c.typed;
    }
    // Every form the --port help names ("sim:BOARDFILE | ppdev[:DEVICE] | ...") is offered by the word it
    // starts with.
    const Offered forms = complete({"--port", ""});
    const std::string help = help_text(TORVEX_CLI);
    // The forms' lines, up to the "(else ...)".
    std::istringstream help_lines(help.substr(help.find("  --port SPEC") + std::string("  --port SPEC").size()));
    std::string line;
    for (std::string next; std::getline(help_lines, next) && (line.empty() || next.starts_with("   "));)
        line += " " + next;
    line = line.substr(0, line.find('('));
    std::istringstream alternatives(line);
    int named = 0;
    for (std::string form; alternatives >> form;) {
        if (form == "|") continue;
        const std::string word = form.substr(0, form.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"));
        EXPECT_TRUE(forms.words.contains(word) || forms.words.contains(word + ":")) << form << " in " << line;
        ++named;
    }
    EXPECT_GE(named, 5) << line;  // sim, ppdev, direct, xvc, rbb at least
    EXPECT_EQ(complete({"help", "st"}).words, (std::set<std::string>{"stream"}));
    EXPECT_EQ(complete({"op", "verify", "--pos", "6"}).words, (std::set<std::string>{"6", "60"}));
    EXPECT_EQ(complete({"ate", "generate", "--tester", "hp30"}).words, (std::set<std::string>{"hp3070", "hp3065"}));
    EXPECT_TRUE(complete({"jedec", "new", "--device", "zanKMR42"}).words.contains("zanKMR4210"));
    EXPECT_EQ(complete({"setup", "set", "x.dld", "--row", "1", "--device", "zanWXS"}).words,
              (std::set<std::string>{"zanWXS07", "zanWXS09", "zanWXS11"}));
    const Offered chain = complete({"board", "new", "--chain", "4210,zanWXS0"});
    EXPECT_TRUE(chain.words.contains("4210,zanWXS07")) << chain.words.size();
    EXPECT_TRUE(chain.nospace);
    EXPECT_EQ(complete({"setup", "set", "x.dld", "--op", "R"}).words, (std::set<std::string>{"RS"}));
    EXPECT_EQ(complete({"--cable", "ft2"}).words, (std::set<std::string>{"ft232h", "ft2232h-a"}));
}

}  // namespace
}  // namespace torvex::test
