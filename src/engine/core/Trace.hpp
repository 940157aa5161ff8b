#pragma once
// Observable events (log lines, analytics, sounds, music, vibration, ads, saves, leaderboards, cloud
// calls) recorded for tools while a tap is attached. Off by default: nothing is recorded in play.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zest {

struct TraceField {
    enum class Kind : uint8_t { Bool, Int, Number, Text };
    std::string key;
    Kind kind = Kind::Text;
    bool b = false;
    int64_t i = 0;
    double d = 0;
    std::string s;

    TraceField(std::string_view k, bool v) : key(k), kind(Kind::Bool), b(v) {}
    TraceField(std::string_view k, int v) : key(k), kind(Kind::Int), i(v) {}
    TraceField(std::string_view k, int64_t v) : key(k), kind(Kind::Int), i(v) {}
    TraceField(std::string_view k, double v) : key(k), kind(Kind::Number), d(v) {}
    TraceField(std::string_view k, float v) : key(k), kind(Kind::Number), d(v) {}
    TraceField(std::string_view k, std::string_view v) : key(k), kind(Kind::Text), s(v) {}
    TraceField(std::string_view k, const char* v) : key(k), kind(Kind::Text), s(v) {}
    TraceField(std::string_view k, const std::string& v) : key(k), kind(Kind::Text), s(v) {}
};

struct TraceEvent {
    std::string type;
    std::vector<TraceField> fields;
    const TraceField* find(std::string_view key) const {
        for (auto& f : fields)
            if (f.key == key) return &f;
        return nullptr;
    }
};

class Trace {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    void emit(std::string_view type, std::initializer_list<TraceField> fields = {}) {
        if (!enabled_) return;
        events_.push_back(TraceEvent{std::string(type), std::vector<TraceField>(fields)});
    }
    /// Hands over everything recorded since the last call.
    std::vector<TraceEvent> drain() {
        std::vector<TraceEvent> out;
        out.swap(events_);
        return out;
    }
    const std::vector<TraceEvent>& pending() const { return events_; }

private:
    bool enabled_ = false;
    std::vector<TraceEvent> events_;
};

}  // namespace zest
