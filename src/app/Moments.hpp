#pragma once
// The game's big moments on demand, for screenshots and looking at the feel of play: each runs the
// game's own code for it (a cut bomb, a special fruit, a combo, a coin bag, the arcade's "-10"),
// as a cut in play would. Meant for a game in play; tools only (the browser tests' page hook).
#include <string_view>

namespace zest {

class World;

namespace moments {

/// Plays the moment `name` ("modes": the start fruit cut; "classic", "arcade", "zen": that mode chosen; "bomb", "freeze", "frenzy", "combo", "coins", "penalty", "end": the
/// game lost with a continue allowed; "house": that continue taken (offline: the house ad); "best": a
/// game over with a new best; "popups": score messages along the top; "shop", "backgrounds": the shop opened, on its backgrounds page; "leaderboard": the start screen's leaderboard button) now; false
/// for an unknown name or when the scene has no game to show it in.
bool play(World& world, std::string_view name);

}  // namespace moments
}  // namespace zest
