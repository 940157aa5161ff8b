// The web front end: a canvas sized by the page, WebGL2, touch and pointer input, the page's
// visibility and focus as the game's focus, localStorage for the record, Web Audio for sound.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/LaterWork.hpp"
#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "assets/GameArt.hpp"
#include "assets/SoundLibrary.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/headless/NullGpu.hpp"
#include "platform/services/online/OnlineServices.hpp"
#include "sim/RecordedGame.hpp"
#include "platform/web/WebAudioSink.hpp"
#include "platform/web/WebDevice.hpp"
#include "platform/web/WebHttp.hpp"
#include "platform/web/WebRecordLock.hpp"
#include "platform/web/WebStore.hpp"
#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#ifdef ZEST_TEST_HOOKS
#include "ads/AdManager.hpp"
#include "app/Moments.hpp"
#include "engine/ui/RectTransform.hpp"
#include "sim/StateSnapshot.hpp"
#endif

namespace {

constexpr const char* kCanvas = "#canvas";
// Of a 16.7 ms frame, the time given each frame to work left for after the first (LaterWork).
constexpr double kLaterWorkBudgetMs = 3.0;

struct WebGame {
    zest::WebStore store;
    bool lockAnswered = false;  // the record's lock has said whether this tab may play
    std::optional<zest::WebRecordLock::State> earlyLock;  // its answer before the game was made
    zest::WebHttp http;
    zest::WebVibration vibration;
    zest::WebLogSink log;
    zest::WebClock clock;
    zest::WebWindow window;
    zest::WebAudioSink audio;
    zest::GlRenderer gl;
    zest::NullGpu gpu;  // when the browser has no WebGL2
    bool context = false;  // the page's WebGL2 context is the game's
    bool drawing = false;
    std::unique_ptr<zest::services::ServiceSet> services;  // chosen once the page knows its server
    zest::Platform platform;
    std::unique_ptr<zest::App> app;
    double lastMs = 0;
    double sinceFrame = 0;
    bool shownFirstFrame = false;
    double firstFrameMs = 0;
    bool artToKeep = false;  // drawn this visit: kept in the browser for the next
    std::string stateText;  // the test hooks' last answer
};

WebGame* game = nullptr;

// The rest of the start-up once the page has read the art kept by an earlier visit (or found none)
// and knows whether it came from the game server: the page asked for both at its start
// (web/index.html: Module.zestArt.ready, Module.zestServer, the server's origin or "" to play offline).
// clang-format off
EM_JS(void, zest_when_ready, (), {
    Promise.resolve(Module.zestArt && Module.zestArt.ready).then(function () {
        _zest_draw();
        return Module.zestServer || "";
    }).then(function (origin) {
        var n = lengthBytesUTF8(origin) + 1;
        var p = _malloc(n);
        stringToUTF8(origin, p, n);
        _zest_start(p);
        _free(p);
    });
});

// The art kept by an earlier visit of this build (web/index.html): its size (0: none), pieces of
// it copied into the heap, and letting it go.
EM_JS(double, zest_saved_art_size, (), {
    return Module.zestArt && Module.zestArt.bytes ? Module.zestArt.bytes.length : 0;
});
EM_JS(void, zest_saved_art_copy, (uint8_t* to, double from, double n), {
    HEAPU8.set(Module.zestArt.bytes.subarray(from, from + n), to);
});
EM_JS(void, zest_saved_art_drop, (), { Module.zestArt.bytes = null; });
EM_JS(int, zest_art_keeping, (), { return Module.zestArt && Module.zestArt.build && Module.zestArt.keep ? 1 : 0; });
// The art drawn this visit, handed over in pieces and kept for the next.
EM_JS(void, zest_art_piece, (const uint8_t* p, size_t n), {
    (Module.zestArt.parts = Module.zestArt.parts || []).push(HEAPU8.slice(p, p + n));
});
EM_JS(void, zest_art_keep, (), { Module.zestArt.keep(); });
// clang-format on

/// The art from an earlier visit, if it kept any and it reads whole; otherwise what the start screen
/// shows is drawn now, the rest after the first frame (and all of it kept after the first frames).
void makeArt() {
    const double size = zest_saved_art_size();
    if (size > 0) {
        // Read through a small buffer: one call into the page per 64 KB, not one per field.
        std::vector<uint8_t> buffer(64 * 1024);
        double next = 0;  // of the saved bytes, the first not yet copied
        size_t at = 0, held = 0;
        auto source = [&](uint8_t* to, size_t n) -> size_t {
            size_t done = 0;
            while (done < n) {
                if (at == held) {
                    const double left = size - next;
                    if (left <= 0) break;
                    if (n - done >= buffer.size()) {  // a large piece (pixels): straight into place
                        const double direct = std::min(double(n - done), left);
                        zest_saved_art_copy(to + done, next, direct);
                        next += direct;
                        done += size_t(direct);
                        continue;
                    }
                    held = size_t(std::min(double(buffer.size()), left));
                    zest_saved_art_copy(buffer.data(), next, double(held));
                    next += double(held);
                    at = 0;
                }
                const size_t k = std::min(n - done, held - at);
                std::memcpy(to + done, buffer.data() + at, k);
                at += k;
                done += k;
            }
            return done;
        };
        std::string why;
        const bool restored = zest::art::GameArt::restoreShared(source, size_t(size), why);
        zest_saved_art_drop();
        if (restored) {
            EM_ASM({ Module.zestArt.from = "kept"; });
            return;
        }
        game->log.write("The pictures kept from an earlier visit could not be read, so they are drawn again: " + why,
                        false);
    }
    // What the start screen does not show is drawn after the first frame (or at once when a frame
    // is to show it first).
    zest::art::GameArt::makeSharedLeavingPicturesForLater();
    zest::laterWork().add("art", zest::art::GameArt::drawLaterPicture);
    EM_ASM({ if (Module.zestArt) Module.zestArt.from = "drawn"; });
    game->artToKeep = zest_art_keeping() != 0;
}

// Page coordinates (CSS pixels from the canvas' top-left) to drawable pixels from the bottom-left.
zest::Vec2 toPixels(double cssX, double cssY) {
    double cw = 1, ch = 1;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    int w = 1, h = 1;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    double sx = cw > 0 ? w / cw : 1, sy = ch > 0 ? h / ch : 1;
    float x = float(cssX * sx), y = float(h - cssY * sy);
    if (game->drawing) game->gl.letterbox().toGame(x, y);
    return {x, y};
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    zest::TouchPhase phase = zest::TouchPhase::Moved;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = zest::TouchPhase::Began;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = zest::TouchPhase::Ended;
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = zest::TouchPhase::Canceled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        game->app->world().input.queueTouch(int(t.identifier % 1000), phase, toPixels(t.targetX, t.targetY));
    }
    return EM_TRUE;  // no mouse events, scrolling or zooming follow
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    zest::Input& in = game->app->world().input;
    in.queueMousePosition(toPixels(e->targetX, e->targetY));
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEDOWN) in.queueMouseButton(0, true);
    if (e->button == 0 && type == EMSCRIPTEN_EVENT_MOUSEUP) in.queueMouseButton(0, false);
    return EM_FALSE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    const std::string key = e->key;
    zest::Input& in = game->app->world().input;
    // A text field that takes the keys: one character (of any script) or Backspace types.
    const bool character = key.size() == 1 ? key[0] >= 0x20 && key[0] != 0x7f
                                           : key.size() <= 4 && static_cast<unsigned char>(key[0]) >= 0x80;
    if (in.textWanted && !e->ctrlKey && !e->metaKey && !e->altKey && (character || key == "Backspace")) {
        in.queueTyped(key == "Backspace" ? std::string_view("\b") : std::string_view(key));
        return EM_TRUE;
    }
    if (key == "Escape" || key == "Backspace") {
        in.queueBackKey();
        return EM_TRUE;
    }
    // The interface's keys, unless a control of the page itself (its full-screen button) has the focus.
    const bool pageControl = EM_ASM_INT({
        var a = document.activeElement;
        return a && a !== document.body && a.tagName !== 'CANVAS' ? 1 : 0;
    });
    if (pageControl) return EM_FALSE;
    if (e->repeat && (key == "Enter" || key == " ")) return EM_TRUE;
    if (key == "ArrowUp") in.queueNavKey(zest::NavKey::Up);
    else if (key == "ArrowDown") in.queueNavKey(zest::NavKey::Down);
    else if (key == "ArrowLeft") in.queueNavKey(zest::NavKey::Left);
    else if (key == "ArrowRight") in.queueNavKey(zest::NavKey::Right);
    else if (key == "Tab") in.queueNavKey(e->shiftKey ? zest::NavKey::Previous : zest::NavKey::Next);
    else if (key == "Enter" || key == " ") in.queueNavKey(zest::NavKey::Submit);
    else return EM_FALSE;
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    game->app->world().queueFocus(!e->hidden);
    return EM_FALSE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void*) {
    game->app->world().queueFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

void tick(void*) {
    double now = emscripten_get_now();
    double dt = game->lastMs > 0 ? (now - game->lastMs) / 1000.0 : 1.0 / 60.0;
    game->lastMs = now;
    // Frames at most 60 times a second, also on 120 Hz and 144 Hz displays.
    game->sinceFrame += dt;
    if (game->sinceFrame < 1.0 / 60.0 - 0.002) return;
    float frameTime = float(game->sinceFrame);
    game->sinceFrame = 0;

    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    if (w > 0 && h > 0) {
        game->gpu.resize(w, h);
        game->gl.resize(w, h);
    }
    game->app->frame(frameTime);
    if (game->shownFirstFrame) {
        // What start-up left for later, from the second frame on, a few milliseconds a frame.
        zest::laterWork().run(kLaterWorkBudgetMs, emscripten_get_now);
        // The art drawn this visit is kept once the start screen has been showing for a second
        // and nothing of it is left for later.
        if (game->artToKeep && now - game->firstFrameMs >= 1000 && !zest::art::GameArt::shared().drawingLater()) {
            game->artToKeep = false;
            zest::art::GameArt::shared().save([](const uint8_t* p, size_t n) { zest_art_piece(p, n); });
            zest_art_keep();
        }
    } else {
        game->shownFirstFrame = true;
        game->firstFrameMs = now;
        EM_ASM({ if (Module.zestFirstFrame) Module.zestFirstFrame(); });
    }
}

// One writer per record: the game runs only while this tab holds the record's lock. A tab that
// gets it after another had it reads the record afresh (the other tab may have saved since).
void onRecordLock(zest::WebRecordLock::State state) {
    using State = zest::WebRecordLock::State;
    if (!game->app) {  // asked at start-up: the game is not made yet, and starts on this answer
        game->earlyLock = state;
        return;
    }
    if (state == State::Held) {
        if (game->lockAnswered) {  // after waiting or stopping: the other tab may have saved
            game->store.reload();
            game->app->world().LoadScene(game->app->world().sceneName());
        }
        game->store.writeNothing("");
        emscripten_resume_main_loop();
    } else {
        game->store.writeNothing("Zest is open in another tab");
        emscripten_pause_main_loop();
    }
    game->lockAnswered = true;
}

}  // namespace

#ifdef ZEST_TEST_HOOKS
// The test build's hooks (zest-test.js, which the page loads when its address asks for it): the
// browser tests read the game's state and find and play things through them.
// clang-format off
EM_JS(void, zest_install_test_hooks, (), {
    var rect = Module.cwrap("zest_rect_json", "string", ["string"]);
    window.zest = {
        state: function() { return JSON.parse(UTF8ToString(Module._zest_state_json())); },
        rect: function(path) { return JSON.parse(rect(path)); },
        moment: Module.cwrap("zest_moment", "number", ["string"]),
        watchLast: Module.cwrap("zest_watch_last", "number", ["string"])
    };
});
// clang-format on

/// The test hook behind window.zest.state(): the simulator's state snapshot as JSON text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zest_state_json() {
    if (!game->app) return "null";
    std::string ad = game->services->ads().showing();
    if (ad.empty() && zest::AdManager::instance && zest::AdManager::instance->houseAdShowing()) ad = "rewarded";
    game->stateText = zest::sim::stateJson(game->app->shownWorld(), game->store, ad);  // what is on the screen
    return game->stateText.c_str();
}

/// The test hook behind window.zest.rect(path): where an active interface object lies, as
/// [left, bottom, width, height] in drawable pixels from the canvas' lower-left corner, or "null".
extern "C" EMSCRIPTEN_KEEPALIVE const char* zest_rect_json(const char* path) {
    zest::GameObject* o = game->app->shownWorld().findPath(path);
    const zest::RectTransform* r = o && o->activeInHierarchy() ? o->GetComponent<zest::RectTransform>() : nullptr;
    if (!r) return "null";
    zest::Rect box = r->screenRect();
    float x = box.x, y = box.y;
    if (game->drawing) {
        x += float(game->gl.letterbox().x);
        y += float(game->gl.letterbox().y);
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "[%.1f,%.1f,%.1f,%.1f]", x, y, box.w, box.h);
    game->stateText = buf;
    return game->stateText.c_str();
}

/// The test hook behind window.zest.moment(name): one of the game's big moments now (app/Moments).
extern "C" EMSCRIPTEN_KEEPALIVE int zest_moment(const char* name) {
    return zest::moments::play(game->app->world(), name) ? 1 : 0;
}

/// The test hook behind window.zest.watchLast(title): this visit's last recorded game watched as a
/// kept game of the boards is; 0 when there is none to watch.
extern "C" EMSCRIPTEN_KEEPALIVE int zest_watch_last(const char* title) {
    const std::string& recording = game->app->recorder().lastRecording();
    return !recording.empty() && game->app->watch(recording, title, {}) ? 1 : 0;
}
#endif

int main() {
    EM_ASM({ window.zestMainAt = performance.now(); });  // start-up figures for the browser tests
    game = new WebGame();
    zest::Platform& p = game->platform;
    p.log = &game->log;
    p.store = &game->store;
    p.vibration = &game->vibration;
    p.clock = &game->clock;
    p.window = &game->window;
    p.audio = &game->audio;
    // The record's lock is asked first: it answers on the page's event loop, so its round trip
    // passes while the art is made.
    zest::WebRecordLock::start(onRecordLock);
    p.prefersReducedMotion = zest::webPrefersReducedMotion();
    p.language = zest::webLanguage();
    // WebGL2 with the same renderer as the desktop; without it the game still runs, undrawn. The page
    // made the canvas's context already, with these attributes (web/index.html); the renderer needs
    // no extension, so none is switched on (each costs a call to the GPU side).
    EmscriptenWebGLContextAttributes attr;
    emscripten_webgl_init_context_attributes(&attr);
    attr.majorVersion = 2;
    attr.minorVersion = 0;
    attr.alpha = EM_FALSE;
    attr.antialias = EM_FALSE;
    attr.preserveDrawingBuffer = EM_TRUE;  // the page's tests read the canvas back
    attr.enableExtensionsByDefault = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attr);
    game->context = context > 0 && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
    // The GPU side compiles the shaders while the page reads the kept art and the art is made.
    if (game->context) game->gl.beginInit();
    zest_when_ready();
    return 0;
}

/// The art made (or taken from an earlier visit) and handed to the GPU, once the page has read what
/// an earlier visit kept.
extern "C" EMSCRIPTEN_KEEPALIVE void zest_draw() {
    zest::Platform& p = game->platform;
    std::string glError = "no WebGL2 context";
    if (game->context) {
        makeArt();
        // The shaders, compiling since main, are asked whether they built once the art is made and
        // before it goes to the GPU: asking waits for all the GPU side was given, so for the compile
        // alone, not for the upload too.
        game->drawing = game->gl.init(glError);
        // The art goes to the GPU before the game builds its scene, and its page leaves the CPU at
        // once: the scene's objects then reuse that memory instead of growing the heap past it.
        const zest::SpriteAtlas& atlas = zest::art::GameArt::shared().atlas();
        if (game->drawing) game->gl.uploadAtlas(atlas);
        if (game->drawing && game->gl.holds(atlas)) zest::art::GameArt::releaseUploadedPixels();
    }
    if (!game->drawing) game->log.write("Drawing is off: " + glError, true);
    {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        game->gl.resize(w, h);
        game->gpu.resize(w, h);
    }
    p.gpu = game->drawing ? static_cast<zest::Gpu*>(&game->gl) : &game->gpu;
    p.settings.set("appCanQuit", "false");  // a page cannot close its tab
    // The page may reach only its own server (its content security policy says connect-src 'self'),
    // so the connectivity check asks that server's health instead of an outside address.
    p.settings.set("connectivityUrl", "/v1/health");
    zest::WebStore::requestPersistence();
}

/// The rest of the start-up, once the art is made and it is known whether the page came from the
/// game server (after main has returned: the answers come on the page's event loop).
extern "C" EMSCRIPTEN_KEEPALIVE void zest_start(const char* serverOrigin) {
    zest::Platform& p = game->platform;
    if (serverOrigin && *serverOrigin) p.settings.set("serverUrl", serverOrigin);
    // The page's own origin: the game's calls go the way the page itself came.
    game->services = zest::services::OnlineServices::choose(p.settings, nullptr, game->http, game->store, &game->log, true);
    game->services->setClock([] { return game->clock.utcMicros(); });
    p.http = &game->services->http();
    p.services = &game->services->services();

    zest::AppOptions options;
    // A page address ending in ?seed=N plays a fixed game (tests, replays); otherwise every visit differs.
    double seed = EM_ASM_DOUBLE({
        var m = /[?&]seed=(\d+)/.exec(location.search);
        return m ? Number(m[1]) : -1;
    });
    options.seed = seed >= 0 ? static_cast<uint64_t>(seed)
                             : static_cast<uint64_t>(emscripten_get_now() * 1000.0) ^ 0x5eedULL;
    options.onWorldCreated = [](zest::World& w) { zest::art::GameArt::shared().install(w); };
    options.watchedGame = zest::RecordedGame::watch;
    game->app = std::make_unique<zest::App>(p, options);
    // Sounds not made at start-up (a clip still pending when it is first played is made then).
    zest::laterWork().add("sounds", zest::synthesizePendingClip);
    // A replay of this visit's games answers their services as a game server did (or offline).
    if (!p.settings.get("serverUrl").empty()) game->app->recorder().setServices("{}");
    EM_ASM({ window.zestAppAt = performance.now(); });

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onFocus);

#ifdef ZEST_TEST_HOOKS
    zest_install_test_hooks();
#endif
    emscripten_set_main_loop_arg(tick, nullptr, 0, EM_FALSE);
    emscripten_pause_main_loop();  // until this tab holds the record's lock
    // The lock may have answered while the art was being drawn.
    if (game->earlyLock) onRecordLock(*game->earlyLock);
}
