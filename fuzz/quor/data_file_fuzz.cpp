// Feeds arbitrary bytes to the .LA and QUOR.CFG readers; whatever loads must pass validation and save.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "quor/model/file_formats.h"
#include "quor/model/text_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An odd first byte puts the rest of the input behind zeroed sample buffers, so that short inputs reach
    // the channel records and settings at the end of the file.
    std::vector<std::uint8_t> bytes;
    if (size > 0 && (data[0] & 1)) bytes.assign(torvex::quor::kDontCareOffset, 0);
    if (size > 0) bytes.insert(bytes.end(), data + 1, data + size);
    torvex::quor::AnalyserState state;
    torvex::quor::decode_data_file(bytes, state);
    for (const auto& ch : state.channels)
        if (ch.type > torvex::quor::kMaxChannelType || ch.label.length > torvex::quor::kLabelStorage) std::abort();
    if (state.settings.trigger_delay > 3 || state.settings.clock_select > 7) std::abort();
    std::ostringstream out;
    if (!torvex::quor::write_data_file(out, state) || out.str().size() != torvex::quor::kDataFileSize) std::abort();
    (void)torvex::quor::build_timing_page(state, std::tm{});
    (void)torvex::quor::build_listing_page(state, std::tm{});

    std::istringstream cfg(std::string(reinterpret_cast<const char*>(data), size));
    torvex::quor::AnalyserSettings settings;
    torvex::quor::read_config(cfg, settings);
    if (!torvex::quor::is_analyser_port(settings.port_address) ||
        !torvex::quor::is_samples_per_screen(settings.samples_per_screen) || settings.printer_port < 1 ||
        settings.printer_port > 3)
        std::abort();
    return 0;
}
