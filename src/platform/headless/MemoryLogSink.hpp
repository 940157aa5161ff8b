#pragma once
// Keeps every log line in memory, in order (tests, and the simulator before its world exists).
#include <string>
#include <vector>

#include "platform/LogSink.hpp"

namespace zest {

class MemoryLogSink : public LogSink {
public:
    struct Line {
        std::string text;
        bool error;
    };
    void write(std::string_view line, bool error) override { lines_.push_back({std::string(line), error}); }
    const std::vector<Line>& lines() const { return lines_; }
    /// True when some line (an error line if `errorOnly`) contains `part`.
    bool contains(std::string_view part, bool errorOnly = false) const {
        for (auto& l : lines_)
            if ((!errorOnly || l.error) && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

}  // namespace zest
