// The help texts of torvex-cli, written from the command table.
#include "cli/command_help.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/global_options.h"

namespace torvex::cli {

namespace {

// The help is written for a terminal of 80 columns: no line fills the last one.
constexpr std::size_t kHelpColumns = 79;

// The words of `text` at blanks outside brackets, so "[--serial START]" stays one, and an option with its
// value ("-o FILE", "--pos P").
std::vector<std::string> synopsis_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    for (const char c : text) {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (c == ' ' && depth == 0) {
            if (!word.empty()) words.push_back(std::exchange(word, {}));
            continue;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    std::vector<std::string> joined;
    for (std::string& w : words) {
        const bool value = !joined.empty() && joined.back().starts_with('-') && !w.starts_with('-') && w != "|" &&
                           joined.back().find(' ') == std::string::npos;
        if (value)
            joined.back() += " " + w;
        else
            joined.push_back(std::move(w));
    }
    return joined;
}

std::vector<std::string> plain_words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// `first`, then the words of `text` as far as the line holds them; the lines after begin with `indent`.
void print_wrapped(std::ostream& out, const std::string& first, std::size_t indent,
                   const std::vector<std::string>& words) {
    std::string line = first;
    bool empty = first.empty() || first.back() == ' ';
    for (const std::string& word : words) {
        if (!empty && line.size() + 1 + word.size() > kHelpColumns) {
            out << line << "\n";
            line = std::string(indent, ' ');
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    out << line << "\n";
}

// "--pos P", "[--seed N]", "--remote-bitbang|--xvc [HOST:]PORT".
std::string options_synopsis(std::span<const OptionSpec> options) {
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const OptionSpec& first = options[i];
        std::string names(first.name);
        while (!first.alternative.empty() && i + 1 < options.size() && options[i + 1].alternative == first.alternative)
            names += "|" + std::string(options[++i].name);
        const std::string value = options[i].value.empty() ? "" : " " + std::string(options[i].value);
        text += " " + (first.required ? names + value : "[" + names + value + "]");
    }
    return text;
}

std::string form_tail(const CommandForm& form) {
    std::string text = form.operands.empty() ? "" : " " + std::string(form.operands);
    return text + options_synopsis(form.options);
}

// "-q, --quiet" or "--port SPEC": the left column of an option's line.
std::string option_label(const OptionSpec& option) {
    std::string label = option.short_name != 0 ? std::string("-") + option.short_name + ", " : "";
    label += option.name;
    if (!option.value.empty()) label += " " + std::string(option.value);
    return label;
}

// An option per line, its help beside it, continued lines under the first.
void print_options(std::ostream& out, const std::vector<const OptionSpec*>& options) {
    std::size_t width = 0;
    for (const OptionSpec* o : options) width = std::max(width, option_label(*o).size());
    width = std::min<std::size_t>(width, 20);
    const std::string indent(width + 4, ' ');
    for (const OptionSpec* o : options) {
        const std::string label = option_label(*o);
        // A label wider than the column has its help on the next line, in the column.
        std::string first = "  " + label + std::string(label.size() < width ? width - label.size() + 2 : 2, ' ');
        if (label.size() > width) {
            out << "  " << label << "\n";
            first = indent;
        }
        // Each line of the help (a "\n" starts one) wrapped in the column.
        for (std::string_view rest = o->help; !rest.empty() || !first.empty();) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            print_wrapped(out, first.empty() ? indent : first, indent.size(), plain_words(rest.substr(0, end)));
            first.clear();
            rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        }
    }
}

}  // namespace

std::string command_synopsis(const CliCommand& command) {
    std::string text;
    for (std::size_t i = 0; i < command.forms.size(); ++i) {
        const CommandForm& form = command.forms[i];
        std::string names(form.name);
        const std::string tail = form_tail(form);
        // Neighbouring forms that differ only in their names are one alternative ("checksum|erase --pos P").
        while (i + 1 < command.forms.size() && !form.name.empty() && form_tail(command.forms[i + 1]) == tail)
            names += "|" + std::string(command.forms[++i].name);
        const std::string alternative = names.empty() && !tail.empty() ? tail.substr(1) : names + tail;
        text += (text.empty() ? "" : " | ") + alternative;
    }
    return text;
}

void print_usage(std::ostream& out) {
    out << "usage: torvex-cli [GLOBAL OPTIONS] COMMAND [ARGS]\n"
           "       torvex-cli help COMMAND | COMMAND --help\n"
           "\n"
           "global options (before or after the command; \"--\" ends them):\n";
    std::vector<const OptionSpec*> globals;
    for (const OptionSpec& o : global_option_specs()) globals.push_back(&o);
    print_options(out, globals);
    out << "\ncommands:\n";
    for (const auto& command : command_table()) {
        // The synopsis continued four columns in, the summary six.
        print_wrapped(out, "  " + std::string(command.name), 4, synopsis_words(command_synopsis(command)));
        print_wrapped(out, std::string(6, ' '), 6, plain_words(command.summary));
    }
    out << "\n"
           "exit status:\n"
           "  0    the outcome is successful: the devices hold or match what was asked\n"
           "  1    the work ran and failed (engine result, verify, file error)\n"
           "  2    bad options or arguments; nothing was done\n"
           "  130  interrupted (SIGINT or SIGTERM): stopped at the next row, statement or\n"
           "       wait, the board released\n";
}

void print_command_help(std::ostream& out, const CliCommand& command) {
    std::vector<const OptionSpec*> options;
    bool first = true;
    for (const CommandForm& form : command.forms) {
        // Continued under the form's first operand or option.
        const std::string line = std::string(first ? "usage: torvex-cli " : "       torvex-cli ") +
                                 std::string(command.name) + (form.name.empty() ? "" : " " + std::string(form.name));
        print_wrapped(out, line, line.size() + 1, synopsis_words(form_tail(form)));
        first = false;
        for (const OptionSpec& o : form.options)
            if (std::ranges::none_of(options, [&](const OptionSpec* seen) { return seen->name == o.name; }))
                options.push_back(&o);
    }
    print_wrapped(out, "  ", 2, plain_words(command.summary));
    if (!options.empty()) {
        out << "\noptions:\n";
        print_options(out, options);
    }
    out << "\nexample:\n  " << command.example << "\n"
        << "\nglobal options and exit statuses: torvex-cli --help\n";
}

}  // namespace torvex::cli
