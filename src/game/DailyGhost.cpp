/*
 * Builds, samples and stores the blade's path through one game. capture and scored write it frame
 * by frame, with `frames` as the clock they share; pointAt and scoreAt find a frame by binary
 * search, which needs strokes and scores in frame order. fromJson refuses text that would break
 * that order or the limits. fromRecording replays a recording's inputs through the same capture
 * calls.
 */
#include "game/DailyGhost.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/GameRecorder.hpp"
#include "platform/JsonNesting.hpp"
#include "progress/DailyChallengeDay.hpp"

namespace zest {

namespace {

using json = nlohmann::json;

constexpr float kUnit = 100.0f;  // saved positions are in hundredths of a world unit
constexpr int64_t kMaxCoordinate = 1'000'000;

int64_t quantize(float v) { return std::llround(double(v) * kUnit); }
float unquantize(int64_t q) { return float(double(q) / kUnit); }

}  // namespace

Vec2 DailyGhost::worldOf(Vec2 pixel, int width, int height) {
    // As the camera converts a pixel (Camera::ScreenToWorldPoint), at rest.
    const float aspect = float(width) / float(height);
    // On a 1600 × 800 screen the aspect is 2, so pixel (1200, 400) gives x = (0.75 * 2 - 1) * 5 *
    // 2 = 5 and y = 0. Width and height must not be zero.
    return {(pixel.x / float(width) * 2.0f - 1.0f) * 5.0f * aspect, (pixel.y / float(height) * 2.0f - 1.0f) * 5.0f};
}

void DailyGhost::capture(std::optional<Vec2> blade) {
    if (frames >= kMaxFrames) return;
    if (blade) {
        Vec2 p{unquantize(quantize(blade->x)), unquantize(quantize(blade->y))};
        // A stroke goes on only if its next free frame is this one. Blade down in frames 4, 5 and
        // 7: at 7 the last stroke ends at 4 + 2 = 6, so a new one starts.
        if (strokes.empty() || strokes.back().startFrame + int32_t(strokes.back().points.size()) != frames)
            strokes.push_back({frames, {}});
        strokes.back().points.push_back(p);
    }
    // Frames without a blade count too, which leaves the gap between strokes. A score of this
    // frame must be noted before this step, or it lands on the next frame.
    ++frames;
}

void DailyGhost::scored(int32_t value) {
    if (frames >= kMaxFrames) return;
    // A second change in one frame replaces the first, so the frames in scores rise strictly, as
    // fromJson demands.
    if (!scores.empty() && scores.back().first == frames) scores.back().second = value;
    else scores.emplace_back(frames, value);
    score = value;
}

// Only the last stroke starting at or before the frame can hold it. With strokes at 4 (two points)
// and 7, frame 5 gives the first stroke's second point; frame 6 gives nothing, as k = 2 is past
// its end.
std::optional<Vec2> DailyGhost::pointAt(int32_t frame) const {
    auto after = std::upper_bound(strokes.begin(), strokes.end(), frame,
                                  [](int32_t f, const Stroke& s) { return f < s.startFrame; });
    if (after == strokes.begin()) return std::nullopt;
    const Stroke& s = *(after - 1);
    const int32_t k = frame - s.startFrame;
    if (k < 0 || k >= int32_t(s.points.size())) return std::nullopt;
    return s.points[size_t(k)];
}

int32_t DailyGhost::scoreAt(int32_t frame) const {
    auto after = std::upper_bound(scores.begin(), scores.end(), frame,
                                  [](int32_t f, const std::pair<int32_t, int32_t>& s) { return f < s.first; });
    return after == scores.begin() ? 0 : (after - 1)->second;
}

std::string DailyGhost::toJson() const {
    json j = json::object();
    j["day"] = day;
    if (!name.empty()) j["name"] = name;
    j["score"] = score;
    j["frames"] = frames;
    json list = json::array();
    for (const Stroke& s : strokes) {
        json a = json::array();
        a.push_back(s.startFrame);
        int64_t px = 0, py = 0;
        for (size_t i = 0; i < s.points.size(); ++i) {
            // Changes are taken between rounded positions, so rounding errors do not add up along
            // a stroke: x of 1.00, 1.25, 1.20 is saved as 100, 25, -5.
            int64_t qx = quantize(s.points[i].x), qy = quantize(s.points[i].y);
            a.push_back(i == 0 ? qx : qx - px);
            a.push_back(i == 0 ? qy : qy - py);
            px = qx;
            py = qy;
        }
        list.push_back(std::move(a));
    }
    j["strokes"] = std::move(list);
    json sc = json::array();
    for (auto [f, v] : scores) sc.push_back(json::array({f, v}));
    j["scores"] = std::move(sc);
    // The replace handler swaps bytes that are not valid UTF-8, as a name may hold, instead of
    // throwing.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<DailyGhost> DailyGhost::fromJson(std::string_view text, std::string& error) {
    // Size and nesting are tested on the raw text, before the parser spends memory or stack on it.
    if (text.size() > kMaxTextBytes) {
        error = "the ghost is larger than " + std::to_string(kMaxTextBytes) + " bytes";
        return std::nullopt;
    }
    if (!jsonNestingWithin(text)) {
        error = jsonTooDeep("the ghost");
        return std::nullopt;
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the ghost is not a JSON object";
        return std::nullopt;
    }
    // Takes whole numbers alone, so 3.0 is refused. `out` may be written even when the range test
    // fails; use it only after true.
    auto whole = [](const json& v, int64_t lo, int64_t hi, int64_t& out) {
        if (!v.is_number_integer()) return false;
        out = v.get<int64_t>();
        return out >= lo && out <= hi;
    };
    DailyGhost g;
    int64_t n = 0;
    auto day = j.find("day");
    if (day == j.end() || !day->is_string() || !DailyChallengeDay::valid(day->get<std::string>())) {
        error = "the ghost's day is missing or no day";
        return std::nullopt;
    }
    g.day = day->get<std::string>();
    if (auto name = j.find("name"); name != j.end() && name->is_string()) g.name = name->get<std::string>();
    if (!j.contains("score") || !whole(j["score"], 0, INT32_MAX, n)) {
        error = "the ghost's score is missing or out of range";
        return std::nullopt;
    }
    g.score = int32_t(n);
    if (!j.contains("frames") || !whole(j["frames"], 0, kMaxFrames, n)) {
        error = "the ghost's frame count is missing or out of range";
        return std::nullopt;
    }
    g.frames = int32_t(n);
    const json& strokes = j.contains("strokes") ? j["strokes"] : json();
    const json& scores = j.contains("scores") ? j["scores"] : json();
    if (!strokes.is_array() || !scores.is_array()) {
        error = "the ghost's strokes or scores are not lists";
        return std::nullopt;
    }
    int32_t next = 0;  // the first frame a stroke may start at
    for (const json& s : strokes) {
        // A stroke is its start plus pairs of x and y, so its length is odd and at least 3. With
        // no frames the upper bound is -1 and any stroke is refused.
        if (!s.is_array() || s.size() < 3 || s.size() % 2 == 0 || !whole(s[0], next, g.frames - 1, n)) {
            error = "a stroke of the ghost is malformed or out of order";
            return std::nullopt;
        }
        Stroke stroke{int32_t(n), {}};
        const size_t count = (s.size() - 1) / 2;
        if (stroke.startFrame + int64_t(count) > g.frames) {
            error = "a stroke of the ghost runs past its last frame";
            return std::nullopt;
        }
        int64_t x = 0, y = 0, dx = 0, dy = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!whole(s[1 + 2 * i], -kMaxCoordinate, kMaxCoordinate, dx) ||
                !whole(s[2 + 2 * i], -kMaxCoordinate, kMaxCoordinate, dy)) {
                error = "a point of the ghost is no whole number or out of range";
                return std::nullopt;
            }
            x = i == 0 ? dx : x + dx;
            y = i == 0 ? dy : y + dy;
            if (std::llabs(x) > kMaxCoordinate || std::llabs(y) > kMaxCoordinate) {
                error = "a point of the ghost is out of range";
                return std::nullopt;
            }
            stroke.points.push_back({unquantize(x), unquantize(y)});
        }
        // One frame with the finger up must lie between strokes, or capture would have made them
        // one: a start at 4 with two points lets the next begin at 7.
        next = stroke.startFrame + int32_t(count) + 1;
        g.strokes.push_back(std::move(stroke));
    }
    int64_t last = -1;
    for (const json& s : scores) {
        int64_t f = 0, v = 0;
        // A score may stand at g.frames itself, one past the last captured frame, because scored
        // can be called after the last capture.
        if (!s.is_array() || s.size() != 2 || !whole(s[0], last + 1, g.frames, f) || !whole(s[1], 0, INT32_MAX, v)) {
            error = "a score of the ghost is malformed or out of order";
            return std::nullopt;
        }
        g.scores.emplace_back(int32_t(f), int32_t(v));
        last = f;
    }
    return g;
}

std::optional<DailyGhost> DailyGhost::fromRecording(const Recording& r, std::string& error) {
    if (!DailyChallengeDay::valid(r.daily)) {
        error = "the recording is of no daily challenge";
        return std::nullopt;
    }
    if (r.gameFrame < 0 || r.endFrame < r.gameFrame || r.width <= 0 || r.height <= 0) {
        error = "the recording holds no whole game";
        return std::nullopt;
    }
    DailyGhost g;
    g.day = r.daily;
    auto world = [&](Vec2 px) { return worldOf(px, r.width, r.height); };
    bool touchDown = false, mouseDown = false;
    Vec2 touchAt{}, mouseAt{};
    size_t next = 0;
    auto s = r.scores.begin();
    // Starts at frame 0, not at the game's start, so that a finger put down earlier is known to be
    // held when the game begins.
    for (int64_t f = 0; f <= r.endFrame && g.frames < kMaxFrames; ++f) {
        // The inputs given before frame f, as the blade reads them in it.
        for (; next < r.inputs.size() && r.inputs[next].frame <= f; ++next) {
            const RecordedInput& in = r.inputs[next];
            if (in.kind == RecordedInput::Touch && in.a == 0) {
                touchAt = in.at;
                touchDown = in.b <= 2;  // began, moved, stationary; ended and canceled lift it
            } else if (in.kind == RecordedInput::MouseButton && in.a == 0) {
                mouseDown = in.b == 1;
            } else if (in.kind == RecordedInput::MouseMove) {
                mouseAt = in.at;
            }
        }
        if (f < r.gameFrame) continue;
        // Changes from before the game's start are passed over. scored runs ahead of capture,
        // which closes the frame.
        for (; s != r.scores.end() && s->first <= f; ++s)
            if (s->first == f) g.scored(int32_t(std::clamp<int64_t>(s->second, 0, INT32_MAX)));
        if (touchDown) g.capture(world(touchAt));
        else if (mouseDown) g.capture(world(mouseAt));
        else g.capture(std::nullopt);
    }
    // Taken from the recording's own score, since a game longer than kMaxFrames has its score
    // timeline cut short.
    g.score = int32_t(std::clamp<int64_t>(r.score(), 0, INT32_MAX));
    return g;
}

}  // namespace zest
