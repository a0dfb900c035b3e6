// The text a tester format writes, gathered before it goes to the file: appends are inline copies into
// room kept ahead, since a generation run makes millions of lines of five to forty characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvex::ate {

class TextOut {
public:
    explicit TextOut(std::size_t room = 1u << 12) : storage_(room) {}

    void append(const char* text, std::size_t n) {
        if (n > storage_.size() - size_) grow(n);
        std::memcpy(storage_.data() + size_, text, n);
        size_ += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Room for `n` characters at the end, counted as written: the caller fills them one by one (a line
    // put together byte by byte and then copied as one piece would stall the copy on its own stores).
    char* extend(std::size_t n) {
        if (n > storage_.size() - size_) grow(n);
        char* at = storage_.data() + size_;
        size_ += n;
        return at;
    }
    // Room for at least `most` characters at the end, not yet counted: a writer fills them through the
    // pointer (a line's whole word at once, scratch bytes past it included) and hands the end of what it
    // wrote to commit(). Nothing else is written to the text in between.
    char* reserve(std::size_t most) {
        if (most > storage_.size() - size_) grow(most);
        return storage_.data() + size_;
    }
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - storage_.data()); }
    TextOut& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    TextOut& operator+=(char c) {
        if (size_ == storage_.size()) grow(1);
        storage_[size_++] = c;
        return *this;
    }

    std::size_t size() const { return size_; }
    std::string_view view() const { return {storage_.data(), size_}; }
    void clear() { size_ = 0; }
    void swap(TextOut& other) noexcept {
        storage_.swap(other.storage_);
        std::swap(size_, other.size_);
    }

private:
    void grow(std::size_t n) { storage_.resize(std::max(2 * storage_.size(), size_ + n)); }
    std::vector<char> storage_;
    std::size_t size_ = 0;
};

}  // namespace torvex::ate
