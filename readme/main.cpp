// torvex-readme: shows a text file (README.DOC by default, else the guide installed with it) 23 lines at a time, scrolls, prints, ends on ESC.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "dos/key_script.h"
#include "dos/printer.h"
#include "readme/command_line.h"
#include "readme/present/curses_terminal.h"
#include "readme/screen/screen_dump.h"
#include "readme/viewer.h"

namespace {

// Turns the command line into one viewer run and its exit code. main() parses the arguments,
// settles the default file, answers version and help itself and leaves the rest to run(). run()
// picks one of three ways, scripted keys, no file to show, or the curses terminal, and each hands
// the same services and screen to a Viewer. Failure text and the dump are written afterwards, once
// the terminal object is gone.
constexpr int kUsageError = 2;

int run(const torvex::readme::CommandLine& line) {
    torvex::readme::ViewerServices services;
    // The setting is copied into the function and resolved when it is called, so a bad one becomes
    // that call's error instead of stopping the start.
    services.open_printer =
        [printer = line.printer]() -> std::expected<std::unique_ptr<torvex::dos::PrinterOutput>, std::string> {
        auto destination = torvex::dos::resolve_printer(1, printer);
        if (!destination) return std::unexpected(destination.error());
        return torvex::dos::open_printer(*destination);
    };

    std::unique_ptr<std::istream> file = torvex::readme::open_text_file(line.file_name);
    torvex::readme::TextScreen screen;
    int exit_code = 0;
    std::string failure;
    torvex::readme::TextScreen final_view;

    // Tested before the file, so a scripted run needs no terminal and passes a null stream on when
    // there is no file.
    if (line.key_script) {
        auto keys = torvex::dos::load_key_script(*line.key_script);
        if (!keys) {
            std::cerr << "torvex-readme: " << keys.error() << "\n";
            return kUsageError;
        }
        torvex::dos::ScriptKeySource source(std::move(*keys));
        services.keys = &source;
        torvex::readme::Viewer viewer(screen, services);
        exit_code = viewer.run(line.file_name, file.get());
        failure = viewer.failure();
        final_view = viewer.final_view();
    } else if (!file) {
        // Nothing to show: say so on the terminal as it is, without taking it over.
        torvex::readme::Viewer viewer(screen, services);
        exit_code = viewer.run(line.file_name, nullptr);
        failure = viewer.failure();
    } else {
        // The text came from standard input: the keys come from the terminal itself.
        if (line.file_name == "-" && !::isatty(STDIN_FILENO) && !std::freopen("/dev/tty", "r", stdin)) {
            std::cerr << "torvex-readme: needs a terminal for the keys; use --keys SCRIPT to run without one\n";
            return kUsageError;
        }
        // Checked after the reopening, so text piped in with "-" can pass, while a piped standard
        // input with a named file is refused.
        if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
            std::cerr << "torvex-readme: needs a terminal; use --keys SCRIPT to run without one\n";
            return kUsageError;
        }
        torvex::readme::CursesTerminal terminal;
        services.keys = &terminal;
        services.display = &terminal;
        torvex::readme::Viewer viewer(screen, services);
        exit_code = viewer.run(line.file_name, file.get());
        // Copied out because viewer and terminal end with this block, before the dump goes to
        // standard output.
        final_view = viewer.final_view();
    }

    if (!failure.empty()) std::cerr << failure << "\n";
    if (line.dump && exit_code == 0) torvex::readme::write_screen_dump(final_view, std::cout);
    std::cout.flush();
    return exit_code;
}

}  // namespace

// README.DOC where the program is started; when there is none, the tool set's guide installed beside the
// program (share/doc/torvex/README.DOC under the prefix of bin/).
std::string default_text_file(const std::string& name) {
    std::error_code ec;
    if (name != torvex::readme::kDefaultFileName || std::filesystem::exists(name, ec)) return name;
    // The link names the running program itself, so the guide is found whatever the current
    // directory or PATH.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return name;
    // For example, /usr/bin/torvex-readme leads to /usr/share/doc/torvex/README.DOC.
    const std::filesystem::path guide = program.parent_path() / ".." / "share" / "doc" / "torvex" / name;
    return std::filesystem::exists(guide, ec) ? guide.lexically_normal().string() : name;
}

int main(int argc, char** argv) {
    // Set before curses starts, since curses takes the character encoding from the locale.
    std::setlocale(LC_ALL, "");
    // argc may be 0, and the range is then empty instead of starting past its end.
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto line = torvex::readme::parse_command_line(arguments);
    if (line) line->file_name = default_text_file(line->file_name);
    if (!line) {
        std::cerr << "torvex-readme: " << line.error() << "\n" << torvex::readme::kUsage;
        return kUsageError;
    }
    if (line->version) {
        std::cout << "torvex-readme " << TORVEX_VERSION << "\n";
        return 0;
    }
    if (line->help) {
        std::cout << torvex::readme::kUsage;
        return 0;
    }
    return run(*line);
}
