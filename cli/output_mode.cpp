// The output streams of a command.
#include "cli/output_mode.h"

#include <ostream>
#include <streambuf>

namespace torvex::cli {

namespace {

// Takes every character and keeps none: the running texts under --quiet.
class DiscardBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::ostream& discarded() {
    static DiscardBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace

OutputMode::OutputMode(const CliContext& context)
    : options_(context.options), out_(context.out), err_(context.err), out_is_terminal_(context.out_is_terminal) {}

std::ostream& OutputMode::messages() const {
    if (quiet()) return discarded();
    return json() ? err_ : out_;
}

std::ostream& OutputMode::questions() const {
    return json() ? err_ : out_;
}

std::ostream& OutputMode::results() const {
    return json() ? err_ : out_;
}

ProgressStyle OutputMode::progress_style() const {
    // With --json standard output may be a terminal, but the line goes to standard error: it is redrawn
    // only when asked for, and then logged (standard error is seldom watched as a terminal line).
    if (options_.progress) return out_is_terminal_ && !json() ? ProgressStyle::redrawn : ProgressStyle::logged;
    if (quiet() || json()) return ProgressStyle::none;
    return out_is_terminal_ ? ProgressStyle::redrawn : ProgressStyle::none;
}

std::ostream& OutputMode::progress() const {
    return json() ? err_ : out_;
}

}  // namespace torvex::cli
