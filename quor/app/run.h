// Running quor as a program: options, start-up to quit with its exit codes, and the VCD converters.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/key_codes.h"
#include "quor/model/vcd.h"

namespace torvex::quor {

struct RunOptions {
    bool headless = false;
    std::optional<std::vector<torvex::dos::DosKey>> keys;  // a key script; the program quits when it runs out
    std::string screenshot;                                // PNG of the screen as the script left it
    std::string port_backend;                              // "none" (default) or "ppdev"
    std::string data_file;                                 // loaded at start (".LA" added when missing)
    VcdWindow window;             // a data file named *.vcd is a capture, imported through this window at start
    std::string directory = ".";  // where QUOR.CFG and the files go
};

// Exit codes: 0 after quit, 1 when graphics (or the start-up file) fail. A start-up file named *.vcd is
// imported as --import-vcd would, and the views start at the window's first sample, where its data is.
int run_quor(const RunOptions& options, std::ostream& out, std::ostream& err);

// Whether a conversion may replace an existing file under its output's name: with --yes; else when a
// person at `terminal` answers y; without one it is kept (exit status 1), as every output a person names.
struct Replacing {
    bool yes = false;
    std::istream* terminal = nullptr;
};

// `period_fs`: the sample period to write (--period), else the data file's clock select.
int export_vcd(const std::string& data_file, const std::string& vcd_file, std::optional<std::int64_t> period_fs,
               const Replacing& replacing, std::ostream& out, std::ostream& err);
// `data_file` named *.vcd: the window is written as a VCD at the imported sample period.
int import_vcd(const std::string& vcd_file, const std::string& data_file, const VcdWindow& window,
               const Replacing& replacing, std::ostream& out, std::ostream& err);

}  // namespace torvex::quor
