// Fuzz target: the SVF reader on arbitrary bytes, then the walk a play starts with, and what every scan
// the reader accepted must look like.
#include <cstdint>
#include <cstdlib>

#include "svf/svf_player.h"
#include "svf/svf_reader.h"

using namespace torvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> text(reinterpret_cast<const char*>(data), size);
    const auto file = svf::read_svf(text);
    if (!file) {
        if (file.error().line < 0 || file.error().reason.empty()) std::abort();
        return 0;
    }
    double runtests = 0;
    for (const svf::Statement& st : file->statements) {
        if (st.line < 1) std::abort();
        if (st.command == svf::Command::runtest) ++runtests;
        const svf::Scan& s = st.scan;
        if (!s.expected.empty() && (s.expected.size() != s.tdi.size() || s.mask.size() != s.tdi.size())) std::abort();
        for (auto b : s.tdi)
            if (b > 1) std::abort();
        if (st.command == svf::Command::runtest && (st.run.tck > svf::kMaxRunTestTck || st.run.min_seconds < 0))
            std::abort();
    }
    const svf::PlayOutcome walked = svf::walk_svf(*file);
    if (walked.mismatch) std::abort();  // a walk compares nothing
    if (!walked.fault && walked.stats.statements != file->statements.size()) std::abort();
    // Each RUNTEST waits a day at most, its TCK count at the FREQUENCY in force too.
    if (walked.stats.min_seconds > runtests * svf::kMaxRunTestSeconds) std::abort();
    return 0;
}
