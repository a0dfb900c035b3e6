// The help texts of torvex-cli, written from the command table.
#include "cli/command_help.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/global_options.h"

namespace torvex::cli {

namespace {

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
    for (const OptionSpec* o : options) {
        const std::string label = option_label(*o);
        out << "  " << label << std::string(label.size() < width ? width - label.size() + 2 : 2, ' ');
        const std::string indent(width + 4, ' ');
        for (const char c : o->help) out << c << (c == '\n' ? indent : "");
        out << "\n";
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
        const std::string synopsis = command_synopsis(command);
        out << "  " << command.name << (synopsis.empty() ? "" : " " + synopsis) << "\n      " << command.summary
            << "\n";
    }
    out << "\n"
           "exit status:\n"
           "  0    the outcome is successful: the devices hold or match what was asked\n"
           "  1    the work ran and failed (engine result, verify, file error)\n"
           "  2    bad options or arguments; nothing was done\n"
           "  130  interrupted (SIGINT or SIGTERM): stopped at the next row, statement or wait, the board released\n";
}

void print_command_help(std::ostream& out, const CliCommand& command) {
    std::vector<const OptionSpec*> options;
    bool first = true;
    for (const CommandForm& form : command.forms) {
        std::string line = std::string(command.name) + (form.name.empty() ? "" : " " + std::string(form.name));
        out << (first ? "usage: torvex-cli " : "       torvex-cli ") << line << form_tail(form) << "\n";
        first = false;
        for (const OptionSpec& o : form.options)
            if (std::ranges::none_of(options, [&](const OptionSpec* seen) { return seen->name == o.name; }))
                options.push_back(&o);
    }
    out << "  " << command.summary << "\n";
    if (!options.empty()) {
        out << "\noptions:\n";
        print_options(out, options);
    }
    out << "\nexample:\n  " << command.example << "\n"
        << "\nglobal options and exit statuses: torvex-cli --help\n";
}

}  // namespace torvex::cli
