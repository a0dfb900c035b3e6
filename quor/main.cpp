// quor's command line: the viewer (in a window, or headless from a key script) and the VCD converters.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dos/key_script.h"
#include "quor/app/run.h"

namespace {

constexpr const char* kUsage =
    "usage: quor [--headless] [--keys SCRIPT|@FILE] [--screenshot FILE.png] [--port none|ppdev] [FILE]\n"
    "       quor --export-vcd IN[.LA] OUT.vcd\n"
    "       quor --import-vcd IN.vcd OUT[.LA]\n";

int usage_error(const std::string& what) {
    std::cerr << "quor: " << what << "\n" << kUsage;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    torvex::quor::RunOptions options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const auto value = [&]() -> std::optional<std::string> {
            if (k + 1 >= args.size()) return std::nullopt;
            return args[++k];
        };
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--keys") {
            const auto v = value();
            if (!v) return usage_error("--keys needs a script");
            auto keys = torvex::dos::load_key_script(*v);
            if (!keys) return usage_error(keys.error());
            options.keys = std::move(*keys);
        } else if (a == "--screenshot") {
            const auto v = value();
            if (!v) return usage_error("--screenshot needs a file name");
            options.screenshot = *v;
        } else if (a == "--port") {
            const auto v = value();
            if (!v) return usage_error("--port needs none or ppdev");
            options.port_backend = *v;
        } else if (a == "--export-vcd" || a == "--import-vcd") {
            const auto in = value();
            const auto out = value();
            if (!in || !out) return usage_error(a + " needs two file names");
            return a == "--export-vcd" ? torvex::quor::export_vcd(*in, *out, std::cout, std::cerr)
                                       : torvex::quor::import_vcd(*in, *out, std::cout, std::cerr);
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else if (options.data_file.empty()) {
            options.data_file = a;
        } else {
            return usage_error("more than one data file");
        }
    }
    if (options.port_backend.empty())
        if (const char* env = std::getenv("QUOR_PORT")) options.port_backend = env;
    return torvex::quor::run_quor(options, std::cout, std::cerr);
}
