// The line loader: buffered reading of lines, the progress steps and the memory check.
#include "readme/line_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace torvex::readme {
namespace {

constexpr char kEndOfFileMark = 0x1A;  // Ctrl-Z: DOS text reads stop here
constexpr std::size_t kBufferBytes = 64 * 1024;

// Reads the stream in large blocks and hands out lines.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in), buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {}

    bool at_end() {
        if (next_ == filled_) fill();
        return next_ == filled_;
    }

    bool failed() const { return failed_; }
    bool past_limit() const { return past_limit_; }

    // The next line without its end, cut to 255 characters; call only when !at_end(). The view is valid
    // until the next call.
    std::string_view next_line() {
        const char* begin = buffer_.get() + next_;
        const std::size_t available = filled_ - next_;
        if (const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available))) {
            // The whole line is in the buffer: hand it out from there.
            const std::size_t length = static_cast<std::size_t>(newline - begin);
            next_ += length + 1;
            return finish_line(std::string_view(begin, length), true);
        }
        return next_line_across_blocks();
    }

private:
    // A carriage return just before the line feed belongs to the line end (text-mode reading); the cut
    // to 255 characters comes after, so that CR is never taken for the 256th character.
    static std::string_view finish_line(std::string_view line, bool ended_by_line_feed) {
        if (ended_by_line_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line.substr(0, kMaxLineLength);
    }

    std::string_view next_line_across_blocks() {
        // One character beyond the limit is kept to see whether the 256th is the CR of the line end.
        constexpr std::size_t kKept = kMaxLineLength + 1;
        spill_.clear();
        bool cut = false;
        for (;;) {
            if (next_ == filled_) {
                fill();
                if (next_ == filled_) break;
            }
            const char* begin = buffer_.get() + next_;
            const std::size_t available = filled_ - next_;
            const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
            const std::size_t length = newline ? static_cast<std::size_t>(newline - begin) : available;
            const std::size_t room = kKept - spill_.size();
            if (length > room) cut = true;
            spill_.append(begin, std::min(length, room));
            next_ += length;
            if (newline) {
                ++next_;
                return cut ? std::string_view(spill_).substr(0, kMaxLineLength) : finish_line(spill_, true);
            }
        }
        return cut ? std::string_view(spill_).substr(0, kMaxLineLength) : finish_line(spill_, false);
    }

    // Takes what the stream buffer holds (or one refill of it), so that bytes read before a failing read
    // are still handed out; a stream buffer reports the failure by throwing. A Ctrl-Z ends the text.
    void fill() {
        next_ = 0;
        filled_ = 0;
        if (failed_ || ended_ || past_limit_) return;
        std::streambuf* source = in_.rdbuf();
        if (source == nullptr) return;
        try {
            std::streamsize available = source->in_avail();
            if (available <= 0) {
                if (std::char_traits<char>::eq_int_type(source->sgetc(), std::char_traits<char>::eof())) return;
                available = std::max<std::streamsize>(source->in_avail(), 1);
            }
            if (taken_ == kMaxTextBytes) {
                past_limit_ = true;  // a byte more stands there
                return;
            }
            available = std::min<std::streamsize>(
                available, static_cast<std::streamsize>(std::min(kBufferBytes, kMaxTextBytes - taken_)));
            filled_ = static_cast<std::size_t>(source->sgetn(buffer_.get(), available));
            taken_ += filled_;
        } catch (...) {
            failed_ = true;
            in_.setstate(std::ios::badbit);
        }
        if (const void* mark = std::memchr(buffer_.get(), kEndOfFileMark, filled_)) {
            filled_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.get());
            ended_ = true;
        }
    }

    std::istream& in_;
    std::unique_ptr<char[]> buffer_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;  // a Ctrl-Z was met
    bool failed_ = false;
    std::size_t taken_ = 0;    // bytes taken from the stream
    bool past_limit_ = false;  // more than kMaxTextBytes stood in it
    std::string spill_;        // a line that runs across two buffer fills
};

}  // namespace

LoadedText load_lines(std::istream& in, const LoadHooks& hooks, std::optional<std::size_t> memory_bytes) {
    LoadedText text;
    LineReader reader(in);
    std::size_t used = 0;
    for (std::size_t k = 1;; ++k) {
        if (k % kProgressInterval == 0 && hooks.progress) hooks.progress(k);
        if (reader.at_end()) break;
        if (memory_bytes && (used >= *memory_bytes || *memory_bytes - used < kLowMemoryBytes)) {
            text.stopped_for_memory = true;
            if (hooks.low_memory) hooks.low_memory();
            break;
        }
        std::string_view line = reader.next_line();
        used += line.size() + 1;
        text.lines.push_back(line);
        if (text.lines.size() == kMaxLines) break;
    }
    if (reader.failed()) text.read_error = "read error";
    text.stopped_at_byte_limit = reader.past_limit();
    return text;
}

}  // namespace torvex::readme
