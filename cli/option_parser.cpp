// torvex-cli's command line through getopt_long: first the global options up to the command ("+": stop
// at the first word that is not an option), then the command's words with the global options and every
// option of the command ("-": operands come back in order among the options); the form, its operands
// and its options are checked against the table after that.
#include "cli/option_parser.h"

#include <getopt.h>

#include <algorithm>
#include <map>
#include <vector>

#include "catalog/nearest_names.h"
#include "cli/global_options.h"
#include "cli/option_values.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

constexpr int kFirstLongValue = 1000;  // getopt_long's value of option i is this + i

// The first option given of each group of alternatives ("answer": "--yes").
using Alternatives = std::map<std::string_view, std::string_view>;

// `spec` given: refused when another option of its group was given before it.
std::expected<void, std::string> note_alternative(Alternatives& given, const OptionSpec& spec) {
    if (spec.alternative.empty()) return {};
    const auto [it, first] = given.emplace(spec.alternative, spec.name);
    if (!first && it->second != spec.name)
        return std::unexpected(std::string(it->second) + " and " + std::string(spec.name) + " exclude each other");
    return {};
}

// The options one getopt_long pass knows, as its tables.
class OptionSet {
public:
    void add(std::span<const OptionSpec> specs) {
        for (const OptionSpec& spec : specs)
            if (!find(spec.name)) specs_.push_back(&spec);
    }
    const OptionSpec* find(std::string_view name) const {
        const auto it = std::ranges::find_if(specs_, [&](const OptionSpec* s) { return s->name == name; });
        return it == specs_.end() ? nullptr : *it;
    }
    const OptionSpec* by_value(int value) const {
        for (const OptionSpec* spec : specs_)
            if (value == short_of(*spec) && value != 0) return spec;
        const std::size_t i = static_cast<std::size_t>(value - kFirstLongValue);
        return value >= kFirstLongValue && i < specs_.size() ? specs_[i] : nullptr;
    }
    std::vector<std::string_view> names() const {
        std::vector<std::string_view> names;
        for (const OptionSpec* spec : specs_) names.push_back(spec->name);
        return names;
    }
    // "+:hqvo:" and the long options, for getopt_long.
    std::string short_options(char mode) const {
        std::string text{mode, ':'};
        for (const OptionSpec* spec : specs_)
            if (short_of(*spec) != 0) text += std::string(1, short_of(*spec)) + (spec->value.empty() ? "" : ":");
        return text;
    }
    std::vector<option> long_options() const {
        std::vector<option> table;
        for (std::size_t i = 0; i < specs_.size(); ++i)
            if (specs_[i]->name.starts_with("--"))
                table.push_back({specs_[i]->name.data() + 2, specs_[i]->value.empty() ? no_argument : required_argument,
                                 nullptr, kFirstLongValue + static_cast<int>(i)});
        table.push_back({nullptr, 0, nullptr, 0});
        return table;
    }
    static char short_of(const OptionSpec& spec) {
        return spec.short_name != 0 ? spec.short_name : spec.name.size() == 2 ? spec.name[1] : 0;
    }

private:
    std::vector<const OptionSpec*> specs_;
};

// One word getopt_long gave back: an option with its value, or an operand (option null).
struct Word {
    const OptionSpec* option = nullptr;
    std::string text;
};

// The line for a word getopt_long refused: an unknown or ambiguous option, a missing or unwanted value.
std::string refused_option(const OptionSet& set, int code, std::string_view word) {
    if (code == ':') {
        const OptionSpec* spec = set.by_value(optopt);
        return "option " + std::string(spec ? spec->name : "?") + " needs a value" +
               (spec ? " (" + std::string(spec->value) + ")" : "");
    }
    if (const OptionSpec* spec = optopt != 0 ? set.by_value(optopt) : nullptr; spec && spec->value.empty())
        return "option " + std::string(spec->name) + " takes no value";
    if (optopt != 0) return "unknown option " + quoted_text(std::string("-") + static_cast<char>(optopt));
    const std::string_view name = word.substr(0, word.find('='));
    std::vector<std::string_view> starting;
    for (const std::string_view n : set.names())
        if (n.starts_with(name)) starting.push_back(n);
    if (starting.size() > 1) {
        std::string list;
        for (const std::string_view n : starting) list += (list.empty() ? "" : ", ") + std::string(n);
        return "option " + quoted_text(name) + " is ambiguous: " + list;
    }
    const std::vector<std::string_view> names = set.names();
    return "unknown option " + quoted_text(name) + did_you_mean(name, names);
}

// One getopt_long pass over `words` (mode '+' stops at the first operand, '-' returns operands in
// order); `rest` is where the words getopt_long did not look at begin (after "--", or the command).
std::expected<std::vector<Word>, std::string> getopt_pass(std::span<const std::string> words, const OptionSet& set,
                                                          char mode, std::size_t& rest) {
    std::vector<char*> argv{const_cast<char*>("torvex-cli")};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const std::string shorts = set.short_options(mode);
    const std::vector<option> longs = set.long_options();
    const int argc = static_cast<int>(argv.size()) - 1;
    std::vector<Word> given;
    opterr = 0;
    optind = 0;  // a whole new scan (glibc), also after an earlier command line in the same process
    for (int code; (code = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr)) != -1;) {
        if (code == 1) {
            given.push_back({nullptr, optarg});
        } else if (code == '?' || code == ':') {
            return std::unexpected(refused_option(set, code, argv[std::max(1, optind - 1)]));
        } else {
            given.push_back({set.by_value(code), optarg ? optarg : ""});
        }
    }
    rest = static_cast<std::size_t>(optind - 1);
    return given;
}

// The fewest and most operands a synopsis such as "FILE [TEXT]" or "NAME..." takes.
std::pair<std::size_t, std::size_t> operand_range(std::string_view synopsis) {
    std::size_t least = 0, most = 0;
    for (std::size_t start = 0; start < synopsis.size();) {
        const std::size_t end = std::min(synopsis.find(' ', start), synopsis.size());
        const std::string_view word = synopsis.substr(start, end - start);
        if (word.ends_with("...") || word.ends_with("...]")) most = SIZE_MAX;
        if (!word.starts_with('[')) ++least;
        if (most != SIZE_MAX) ++most;
        start = end + 1;
    }
    return {least, most};
}

std::string operand_name(std::string_view synopsis, std::size_t i) {
    std::size_t start = 0;
    for (; i > 0 && start < synopsis.size(); --i) start = std::min(synopsis.find(' ', start), synopsis.size()) + 1;
    return std::string(synopsis.substr(start, synopsis.find(' ', start) - start));
}

// The form's options and operands, as the table says they must be.
std::expected<void, std::string> check_form(const CommandArgs& args) {
    const CommandForm& form = args.form();
    Alternatives alternatives;
    for (const auto& [name, value] : args.options()) {
        const auto spec = std::ranges::find(form.options, name, &OptionSpec::name);
        if (spec == form.options.end())
            return std::unexpected("option " + std::string(name) + " is not one of " + args.title());
        if (auto ok = note_alternative(alternatives, *spec); !ok) return ok;
        if (!spec->value.empty())
            if (auto ok = check_option_value(*spec, value); !ok) return ok;
    }
    for (const OptionSpec& spec : form.options) {
        if (!spec.required || args.has(spec.name)) continue;
        if (!spec.alternative.empty() && alternatives.contains(spec.alternative)) continue;
        return std::unexpected(std::string(spec.name) + (spec.value.empty() ? "" : " " + std::string(spec.value)) +
                               " is missing");
    }
    const auto [least, most] = operand_range(form.operands);
    if (args.operands().size() < least)
        return std::unexpected(operand_name(form.operands, args.operands().size()) + " is missing");
    if (args.operands().size() > most)
        return std::unexpected("unexpected argument " + quoted_text(args.operands()[most]));
    return {};
}

// The form the first operand names (or the only form), with the nearest names when it names none.
std::expected<const CommandForm*, std::string> find_form(const CliCommand& command, std::vector<Word>& operands) {
    if (command.forms.size() == 1 && command.forms[0].name.empty()) return &command.forms[0];
    std::vector<std::string_view> names;
    for (const CommandForm& form : command.forms) names.push_back(form.name);
    if (operands.empty())
        return std::unexpected(std::string(command.name) + ": which one? " + [&] {
            std::string list;
            for (const std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
            return list;
        }());
    const std::string word = operands.front().text;
    operands.erase(operands.begin());
    for (const CommandForm& form : command.forms)
        if (form.name == word) return &form;
    return std::unexpected(std::string(command.name) + ": unknown subcommand " + quoted_text(word) +
                           did_you_mean(word, names));
}

std::string unknown_command(std::string_view name) {
    std::vector<std::string_view> names;
    for (const auto& command : command_table()) names.push_back(command.name);
    names.push_back("help");
    return "unknown command " + quoted_text(name) + did_you_mean(name, names);
}

bool asks_for_help(std::span<const std::string> words) {
    for (const std::string& w : words) {
        if (w == "--") return false;
        if (w == "--help" || w == "-h") return true;
    }
    return false;
}

// Applies the global options among `given` to `line`; the other words stay in `given`.
std::expected<void, std::string> take_globals(std::vector<Word>& given, CommandLine& line, const OptionSet& globals,
                                              Alternatives& alternatives) {
    std::vector<Word> kept;
    for (Word& w : given) {
        if (!w.option || globals.find(w.option->name) != w.option) {
            kept.push_back(std::move(w));
            continue;
        }
        const OptionSpec& spec = *w.option;
        if (spec.name == "--help") line.help = true;
        if (spec.name == "--version") line.version = true;
        if (auto ok = note_alternative(alternatives, spec); !ok) return ok;
        if (auto applied = apply_global_option(line.options, spec.name, w.text); !applied)
            return std::unexpected(applied.error());
    }
    given = std::move(kept);
    return {};
}

}  // namespace

const CliCommand* find_command(std::string_view name) {
    for (const auto& command : command_table())
        if (command.name == name) return &command;
    return nullptr;
}

std::expected<CommandLine, UsageError> parse_command_line(std::span<const std::string> args) {
    CommandLine line;
    OptionSet globals;
    globals.add(global_option_specs());
    const auto fail = [](std::string text, std::string_view command = {}) {
        return std::unexpected(UsageError{
            std::move(text), command.empty() ? "torvex-cli --help" : "torvex-cli " + std::string(command) + " --help"});
    };
    std::size_t at = 0;
    auto before = getopt_pass(args, globals, '+', at);
    if (!before) return fail(before.error());
    Alternatives alternatives;
    if (auto applied = take_globals(*before, line, globals, alternatives); !applied) return fail(applied.error());
    if (at >= args.size()) {
        if (line.help || line.version) return line;
        return fail("no command given");
    }
    const std::string& name = args[at];
    const std::span<const std::string> words = args.subspan(at + 1);
    const bool help_command = name == "help";
    line.command = help_command ? nullptr : find_command(name);
    if (!line.command && !help_command) return fail(unknown_command(name));
    if (line.command && (line.help || asks_for_help(words))) {
        line.help = true;
        line.help_on = line.command;
        return line;
    }
    OptionSet all = globals;
    if (line.command)
        for (const CommandForm& form : line.command->forms) all.add(form.options);
    std::size_t rest = 0;
    auto given = getopt_pass(words, all, '-', rest);
    if (!given) return fail(name + ": " + given.error(), name);
    for (std::size_t i = rest; i < words.size(); ++i) given->push_back({nullptr, words[i]});
    if (auto applied = take_globals(*given, line, globals, alternatives); !applied) return fail(applied.error(), name);
    if (auto finished = finish_global_options(line.options); !finished) return fail(finished.error(), name);
    std::vector<Word> operands;
    for (Word& w : *given)
        if (!w.option) operands.push_back(w);
    if (help_command) {
        line.help = true;
        if (operands.size() > 1) return fail("help takes one command name");
        if (operands.empty()) return line;
        line.help_on = find_command(operands.front().text);
        if (!line.help_on) return fail(unknown_command(operands.front().text));
        return line;
    }
    if (line.version) return line;
    const auto form = find_form(*line.command, operands);
    if (!form) return fail(form.error(), name);
    line.args = CommandArgs(line.command, *form);
    for (Word& w : *given) {
        if (w.option) line.args.add_option(w.option->name, std::move(w.text));
    }
    for (Word& w : operands) line.args.add_operand(std::move(w.text));
    if (auto checked = check_form(line.args); !checked) return fail(line.args.title() + ": " + checked.error(), name);
    return line;
}

}  // namespace torvex::cli
