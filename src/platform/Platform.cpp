/*
 * Holds the do-nothing backends and the system clock that a Platform starts with. Each accessor
 * hands out a reference to one static object, so its callers share that instance and must not
 * delete it.
 */
#include "platform/Platform.hpp"

#include <chrono>

namespace zest {

namespace {

class NoStore final : public KeyValueStore {
public:
    std::optional<std::string> get(std::string_view) const override { return std::nullopt; }
    bool set(std::string_view, std::string_view) override { return false; }
    bool remove(std::string_view) override { return false; }
    bool flush() override { return false; }
    std::vector<std::string> keys() const override { return {}; }
};

class NoHttp final : public Http {
public:
    void send(const HttpRequest&, std::function<void(const HttpResult&)> done) override {
        // Keeps the defaults ok = false and status 0, which mark that no response arrived.
        HttpResult r;
        r.error = "no connection";
        if (done) done(r);
    }
    void poll() override {}
};

class NoVibration final : public Vibration {
public:
    void vibrate(int) override {}
};

class SystemTime final : public Clock {
public:
    int64_t utcMicros() const override {
        // The clock's tick length varies by platform, hence the cast: 1.5 s after the epoch gives
        // 1500000.
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace

KeyValueStore& noStore() {
    // Built on the first call, so it is ready whenever a Platform's member initialisers ask for
    // it.
    static NoStore store;
    return store;
}

Http& noHttp() {
    static NoHttp http;
    return http;
}

Vibration& noVibration() {
    static NoVibration vibration;
    return vibration;
}

Clock& systemTime() {
    static SystemTime clock;
    return clock;
}

}  // namespace zest
