#pragma once
// One writer per record in the browser. Every tab of the game asks for the Web Lock "zest-record"
// (navigator.locks) and plays only while it holds it. A tab that finds it taken shows "Zest is open
// in another tab" with a "Play here" button, which takes the lock over: the tab that had it stops
// and says so, with the same button to take it back. A change to the game's localStorage keys made
// by another tab while this one plays (a copy without the lock: an older version, a browser without
// Web Locks) arrives as a `storage` event and stops this tab the same way. Without Web Locks a tab
// plays at once. The page shows the notice itself; the game is told through `changed`.
#include <functional>

namespace zest {

class WebRecordLock {
public:
    enum class State { Waiting = 0, Held = 1, Lost = 2 };
    /// Starts asking for the lock; `changed` runs at each change of state, on the page's event loop.
    static void start(std::function<void(State)> changed);
};

}  // namespace zest
