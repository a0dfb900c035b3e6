// The optional diagnostic trace: routine entry and exit, instructions shifted, state moves, the chain
// found by a scan. Off unless its owner gives it a stream; when off every call is a pointer test.
#pragma once

#include <iosfwd>
#include <string_view>

namespace torvex {

class Trace {
public:
    bool on() const { return out_ != nullptr; }
    void set_stream(std::ostream* out) {
        out_ = out;
        depth_ = 0;
    }

    // One line (or lines) at the present depth; `text` carries its own line break.
    void line(std::string_view text);
    void enter(std::string_view routine);
    void leave(std::string_view routine);

    // "entering function NAME" now, "leaving  function NAME" when the scope ends.
    class Scope {
    public:
        Scope(Trace& trace, std::string_view routine) : trace_(trace), routine_(routine) { trace_.enter(routine_); }
        ~Scope() { trace_.leave(routine_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Trace& trace_;
        std::string_view routine_;
    };

private:
    static constexpr int kIndentPerLevel = 5;
    std::ostream* out_ = nullptr;
    int depth_ = 0;
};

}  // namespace torvex
