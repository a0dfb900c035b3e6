// The line loader: buffered reading of lines, the progress steps and the memory check.
#include "readme/line_loader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace readme {
namespace {

constexpr char kEndOfFileMark = 0x1A;  // Ctrl-Z: DOS text reads stop here

// Reads the stream in large blocks and hands out lines.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  bool at_end() {
    if (ended_) return true;
    if (next_ == filled_) fill();
    if (next_ == filled_) ended_ = true;
    if (!ended_ && buffer_[next_] == kEndOfFileMark) ended_ = true;
    return ended_;
  }

  bool failed() const { return failed_; }

  // The next line without its end; call only when !at_end().
  std::string next_line() {
    // One character beyond the limit is kept so that a carriage return just before the line feed is
    // seen as part of the line end, not as the line's 256th character.
    constexpr std::size_t kKept = kMaxLineLength + 1;
    std::string line;
    std::size_t length_in_file = 0;
    bool ended_by_line_feed = false;
    for (;;) {
      if (next_ == filled_) {
        fill();
        if (next_ == filled_) break;
      }
      const char* begin = buffer_.data() + next_;
      const std::size_t available = filled_ - next_;
      const char* stop = static_cast<const char*>(std::memchr(begin, '\n', available));
      const std::size_t scan = stop ? static_cast<std::size_t>(stop - begin) : available;
      if (const char* mark = static_cast<const char*>(std::memchr(begin, kEndOfFileMark, scan))) stop = mark;
      const std::size_t length = stop ? static_cast<std::size_t>(stop - begin) : available;
      line.append(begin, std::min(length, kKept - line.size()));
      length_in_file += length;
      if (stop == nullptr) {
        next_ = filled_;
        continue;
      }
      if (*stop == kEndOfFileMark) {
        ended_ = true;
        next_ += length;
      } else {
        ended_by_line_feed = true;
        next_ += length + 1;
      }
      break;
    }
    if (ended_by_line_feed && length_in_file == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    return line;
  }

 private:
  // Takes what the stream buffer holds (or one refill of it), so that bytes read before a failing read
  // are still handed out; a stream buffer reports the failure by throwing.
  void fill() {
    next_ = 0;
    filled_ = 0;
    if (failed_) return;
    std::streambuf* source = in_.rdbuf();
    if (source == nullptr) return;
    try {
      std::streamsize available = source->in_avail();
      if (available <= 0) {
        if (std::char_traits<char>::eq_int_type(source->sgetc(), std::char_traits<char>::eof())) return;
        available = std::max<std::streamsize>(source->in_avail(), 1);
      }
      available = std::min<std::streamsize>(available, static_cast<std::streamsize>(buffer_.size()));
      filled_ = static_cast<std::size_t>(source->sgetn(buffer_.data(), available));
    } catch (...) {
      failed_ = true;
      in_.setstate(std::ios::badbit);
    }
  }

  std::istream& in_;
  std::array<char, 64 * 1024> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  bool failed_ = false;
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
    std::string line = reader.next_line();
    used += line.size() + 1;
    text.lines.push_back(std::move(line));
    if (text.lines.size() == kMaxLines) break;
  }
  if (reader.failed()) text.read_error = "read error";
  return text;
}

}  // namespace readme
