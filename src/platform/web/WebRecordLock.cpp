/*
 * Lets one tab at a time play on the record, using the browser's Web Locks, and tells the game of
 * each change. start stores the callback and launches the script, which asks for the lock, covers
 * the page with a notice when it cannot play, and reports its state as a number through
 * zest_record_lock_changed. Later changes come from page events, long after start has returned.
 */
#include "platform/web/WebRecordLock.hpp"

#include <emscripten.h>

namespace {

// One listener serves the whole page; another start would replace it.
std::function<void(zest::WebRecordLock::State)>& listener() {
    static std::function<void(zest::WebRecordLock::State)> f;
    return f;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zest_record_lock_changed(int state) {
    if (listener()) listener()(zest::WebRecordLock::State(state));
}

namespace {

// clang-format off
EM_JS(void, zest_record_lock_start, (), {
    var lock = { state: "asking", holding: false };  // until the lock answers
    window.zestRecordLock = lock;
    function notice(text) {
        var box = document.getElementById("zest-lock");
        // The box is built once, then hidden and shown again with a new text.
        if (!box) {
            box = document.createElement("div");
            box.id = "zest-lock";
            box.setAttribute("role", "alertdialog");
            box.style.cssText = "position:fixed;inset:0;z-index:1000;display:flex;flex-direction:column;" +
                "align-items:center;justify-content:center;gap:1.2em;background:rgba(8,5,20,0.86);color:#fff3dc;" +
                "font:600 clamp(18px,3vw,30px)/1.3 sans-serif;text-align:center;padding:1em";
            var p = document.createElement("p");
            p.id = "zest-lock-text";
            p.style.margin = "0";
            var b = document.createElement("button");
            b.id = "zest-lock-play";
            b.textContent = "Play here";
            b.style.cssText = "font:inherit;padding:0.5em 1.4em;border:0;border-radius:0.6em;background:#f5a623;color:#2a1606;cursor:pointer";
            b.addEventListener("click", playHere);
            box.appendChild(p);
            box.appendChild(b);
            document.body.appendChild(box);
        }
        document.getElementById("zest-lock-text").textContent = text;
        box.style.display = "flex";
    }
    function hide() {
        var box = document.getElementById("zest-lock");
        if (box) box.style.display = "none";
    }
    function set(state, text) {
        lock.state = state;
        if (text) notice(text); else hide();
        // These numbers must match the State enum: 1 is Held, 2 is Lost, and the rest counts as
        // Waiting.
        _zest_record_lock_changed(state === "held" ? 1 : state === "lost" ? 2 : 0);
    }
    function ask(steal) {
        // With ifAvailable a taken lock answers at once with null instead of queueing. With steal
        // the holder's promise is rejected, which brings that tab to its catch below. The two
        // options cannot be combined.
        navigator.locks.request("zest-record", steal ? { steal: true } : { ifAvailable: true }, function(l) {
            if (!l) { set("waiting", "Zest is open in another tab"); return; }
            lock.holding = true;
            set("held");
            return new Promise(function() {});  // held until the page goes, or another tab takes it
        }).catch(function(e) {
            // Taken over by another tab ("Play here" there).
            lock.holding = false;
            set("lost", "Zest is now open in another tab, so it has stopped here");
        });
    }
    function playHere() {
        // A stop by a storage event leaves the lock in this tab's hands, so there is nothing to
        // ask for.
        if (!navigator.locks || lock.holding) set("held");  // stopped by a write from elsewhere: play on
        else ask(true);
    }
    window.addEventListener("storage", function(e) {
        // Storage events reach the other tabs, not the one that wrote, so this tab's own writes do
        // not stop it. The key is null when the whole storage was cleared.
        if (lock.state === "held" && (e.key === null || e.key.indexOf("zest:") === 0))
            set("lost", "Zest is open in another tab");
    });
    if (navigator.locks && navigator.locks.request) ask(false);
    else set("held");
});
// clang-format on

}  // namespace

namespace zest {

void WebRecordLock::start(std::function<void(State)> changed) {
    // Stored first, because without Web Locks the script reports "held" before it returns.
    listener() = std::move(changed);
    zest_record_lock_start();
}

}  // namespace zest
