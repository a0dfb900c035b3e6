// What the five tester formats share: the line classes, the clock-return insertion before a vector that
// changes MODE or SDI after a clock, and the vector numbering.
#pragma once

#include <string>
#include <string_view>

#include "ate/internal/tester_format.h"

namespace torvex::ate {

class RewritingFormat : public TesterFormat {
public:
    explicit RewritingFormat(char comment) : comment_(comment) {}
    int rewrite_line(std::string_view line, std::string& out) final;

protected:
    // Writes one vector (five characters); returns the tester vectors it made.
    virtual int write_vector(std::string_view v, std::string& out) = 0;
    virtual void write_wait(std::string_view line, std::string& out) = 0;
    virtual void write_comment(std::string_view line, std::string& out);
    // Counts a written tester vector; HP and Teradyne 1800 note every tenth.
    void count_vector(std::string& out);
    virtual std::string_view numbering_prefix() const { return {}; }
    // A wait's length in milliseconds (the number after the eighth character, "u" marking microseconds).
    static double wait_ms(std::string_view line);

    char comment_;
    long vector_number_ = 0;
    bool pending_ = false;  // an SDO expectation carried to the next clock vector
    char pending_sdo_ = 'X';

private:
    std::string previous_ = "1000X";
};

}  // namespace torvex::ate
