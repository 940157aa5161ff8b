#pragma once
// Verifies a score with the recording of the game that made it: the game is replayed headless, with
// the game's own code, from the recorded start with the recorded frames and inputs. The score is
// accepted only when the replay reaches the recorded game over in the claimed mode with the claimed
// score, its score changing exactly as the recording says; anything else is refused with a short
// reason. A recording made by another build is refused without a replay.
#include <cstdint>
#include <string>
#include <string_view>

namespace zest::verify {

struct Verdict {
    bool accepted = false;
    std::string reason;  ///< why it was refused ("" when accepted)
    std::string mode;    ///< the mode the replay played ("classic", "arcade", "zen"; "" without a replay)
    int64_t score = 0;   ///< the score the replay reached
    double cpuMs = 0;    ///< processor time the verification took
};

/// `board`: "classic", "arcade" (arcade and zen games) or "daily" (a daily-challenge game).
Verdict verify(std::string_view recordingJson, std::string_view board, int64_t claimedScore);

/// The build this verifier replays (recordings of another are refused).
const char* build();

}  // namespace zest::verify
