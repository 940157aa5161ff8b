#pragma once
// The ghost of a daily challenge: the blade's strokes of one game, one point per frame of play while
// the finger was down, and the score after each change, [frame, score]. The game's own best of the
// day is kept in this form in the store; a game shown as a ghost replays it frame by frame beside
// the player's, as a faint trail that never cuts anything.
//
// The saved form is compact JSON: {"day":"YYYY-MM-DD","score":n,"frames":n,"strokes":[[start, x, y,
// dx, dy, ...], ...],"scores":[[frame, score], ...]} with positions in hundredths of a world unit,
// each point after a stroke's first as the change from the one before.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

class DailyGhost {
public:
    /// The longest game kept, in frames of play (10 minutes at 60 frames a second); later frames are
    /// dropped. Its saved form stays below kMaxTextBytes however far each point moves.
    static constexpr int32_t kMaxFrames = 10 * 60 * 60;
    /// The largest saved form read back, in bytes.
    static constexpr size_t kMaxTextBytes = 512 * 1024;

    struct Stroke {
        int32_t startFrame = 0;
        std::vector<Vec2> points;  ///< one per frame from startFrame on
    };

    std::string day;     ///< the UTC day of the game, "YYYY-MM-DD"
    std::string name;    ///< who played it (empty: the player's own)
    int32_t score = 0;   ///< the game's final score
    int32_t frames = 0;  ///< frames of play captured
    std::vector<Stroke> strokes;
    std::vector<std::pair<int32_t, int32_t>> scores;

    /// The world point of `pixel` on a screen of `width` × `height` with the camera at rest
    /// (half-height 5 around the origin): where the blade follows a finger there.
    static Vec2 worldOf(Vec2 pixel, int width, int height);

    // ---- capture, one call per frame of play in order
    /// Frame `frames` of play: the blade at `blade` while the finger is down, else nothing. The
    /// point is kept as the saved form keeps it (to a hundredth), so a ghost shows exactly what was saved.
    void capture(std::optional<Vec2> blade);
    /// The score changed to `value` in the frame being captured.
    void scored(int32_t value);

    // ---- playback
    /// Where the ghost's blade is at frame `frame` of play, or nothing while its finger is up.
    std::optional<Vec2> pointAt(int32_t frame) const;
    /// The ghost's score at frame `frame` of play (0 before its first point).
    int32_t scoreAt(int32_t frame) const;

    std::string toJson() const;
    /// The ghost in `text`, or nothing with the reason in `error` (not JSON, a field missing or of the
    /// wrong kind, frames out of order or beyond the longest game, too large).
    static std::optional<DailyGhost> fromJson(std::string_view text, std::string& error);
    /// The ghost of a daily game's recording (a verified one from the game server): the blade where
    /// finger 0 (or the mouse) was held, from the frame of the game's start on, at the camera's rest
    /// (half-height 5 around the origin) on the recorded screen; the recorded score timeline.
    /// Nothing, with the reason, for a recording of no daily game or one without its game.
    static std::optional<DailyGhost> fromRecording(const struct Recording& recording, std::string& error);
};

}  // namespace zest
