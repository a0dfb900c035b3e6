// What a terminal shows of a progress line: the frames it was drawn as (each "\r\033[K" starts one; the
// last of a work ends with a newline and stays), the share each frame shows, and the text outside them.
#pragma once

#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace torvex::test {

struct ProgressFrames {
    std::vector<std::string> frames;  // the text of each frame drawn, without the control sequence
    std::vector<int> shares;          // the per cent each frame shows
    std::vector<bool> kept;           // the frame ended with a newline: it stays on the terminal
    std::string rest;                 // everything that is no part of a frame
};

inline ProgressFrames progress_frames(const std::string& out) {
    static const std::string kRewrite = "\r\033[K";
    static const std::regex kShare(R"(\((\d+)%)");
    ProgressFrames f;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t start = out.find(kRewrite, at);
        f.rest += out.substr(at, start == std::string::npos ? std::string::npos : start - at);
        if (start == std::string::npos) break;
        const std::size_t body = start + kRewrite.size();
        const std::size_t end = std::min(out.find(kRewrite, body), out.find('\n', body));
        const std::string frame = out.substr(body, end == std::string::npos ? std::string::npos : end - body);
        at = end == std::string::npos ? out.size() : end;
        std::smatch m;
        if (!std::regex_search(frame, m, kShare)) {
            f.rest += frame;  // the line taken away, and what was written in its place
            continue;
        }
        f.frames.push_back(frame);
        f.shares.push_back(std::stoi(m[1]));
        const bool kept = at < out.size() && out[at] == '\n';
        f.kept.push_back(kept);
        if (kept) ++at;
    }
    return f;
}

// The seconds of "about 1 min 05 s left" in a frame; none when the frame says no time.
inline std::optional<int> seconds_left(const std::string& frame) {
    const std::size_t about = frame.find("about ");
    if (about == std::string::npos) return std::nullopt;
    int minutes = 0, seconds = 0;
    if (std::sscanf(frame.c_str() + about, "about %d min %d s", &minutes, &seconds) == 2) return minutes * 60 + seconds;
    if (std::sscanf(frame.c_str() + about, "about %d s", &seconds) == 1) return seconds;
    return std::nullopt;
}

}  // namespace torvex::test
