// The desktop game: an SDL2 window (1280 × 720 by default, resizable, high-DPI) with an OpenGL ES 3
// context, vsync and a 60 fps cap, the mouse and touch devices as fingers, Escape as the back key,
// window focus as the game's focus, the SDL audio device fed by the mixer, the record in the user's
// data directory, HTTP through libcurl (only to a game server given by --server or the settings). `--screenshot FILE --after S` plays S seconds at a steady
// 1/60 s a frame, writes the frame as a PNG and quits.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/AppIcon.hpp"
#include "assets/GameArt.hpp"
#include "engine/core/World.hpp"
#include "desktop/DesktopOptions.hpp"
#include "platform/Platform.hpp"
#include "platform/gl/GlRenderer.hpp"
#include "platform/posix/FileStore.hpp"
#include "platform/headless/NullVibration.hpp"
#include "platform/posix/StderrLogSink.hpp"
#include "platform/posix/SystemClock.hpp"
#include "platform/curl/CurlHttp.hpp"
#include "platform/sdl/PngFile.hpp"
#include "platform/sdl/SdlAudioSink.hpp"
#include "platform/sdl/SdlWindow.hpp"
#include "platform/services/offline/OfflineServices.hpp"
#include "platform/services/online/OnlineServices.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"
#include "app/App.hpp"
#include "app/Scenes.hpp"
#include "game/GameRecorder.hpp"
#include "app/Moments.hpp"
#include "sim/RecordedGame.hpp"

namespace {

using zest::Vec2;

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

/// A window point (points, origin top left) in game pixels (origin bottom left of the game area).
Vec2 toGame(SDL_Window* w, const zest::GlRenderer& gpu, float x, float y) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    float px = x * float(dw) / float(std::max(ww, 1)), py = float(dh) - y * float(dh) / float(std::max(wh, 1));
    gpu.letterbox().toGame(px, py);
    return {px, py};
}

std::string storePath() {
    char* dir = SDL_GetPrefPath("Zest", "Zest");
    std::string path = dir ? std::string(dir) + "store.json" : std::string("zest-store.json");
    SDL_free(dir);
    return path;
}

/// The game's icon (drawn from its art, as the installed icons are) on the window.
void setWindowIcon(SDL_Window* window) {
    constexpr int n = 64;
    std::vector<uint8_t> px = zest::art::appIconPixels(n);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

/// The interface's navigation key of a key press: arrows, Tab and Shift+Tab, Enter and space.
std::optional<zest::NavKey> navKey(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_UP: return zest::NavKey::Up;
    case SDLK_DOWN: return zest::NavKey::Down;
    case SDLK_LEFT: return zest::NavKey::Left;
    case SDLK_RIGHT: return zest::NavKey::Right;
    case SDLK_TAB: return (k.mod & KMOD_SHIFT) ? zest::NavKey::Previous : zest::NavKey::Next;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return zest::NavKey::Submit;
    default: return std::nullopt;
    }
}

/// The user's first preferred language ("de-DE"), from SDL or else the environment's LANG.
std::string systemLanguage() {
    std::string out;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) {
            out = locales[0].language;
            if (locales[0].country) out += std::string("-") + locales[0].country;
        }
        SDL_free(locales);
    }
    if (out.empty())
        if (const char* lang = std::getenv("LANG")) out = lang;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    zest::DesktopOptions opt;
    std::string error;
    if (!zest::DesktopOptions::parse(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
        std::fprintf(stderr, "zest: %s\n%s", error.c_str(), zest::DesktopOptions::usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(zest::DesktopOptions::usage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("zest %s\n", ZEST_VERSION);
        return 0;
    }
    const bool screenshot = !opt.screenshotPath.empty();

    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as fingers, not as a mouse too
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");  // GL ES contexts through EGL
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "zest: no display could be opened (%s). Without a display, play in a browser: make web\n",
                     SDL_GetError());
        return 1;
    }
    // Without a display SDL may fall back to drawing off screen: fine for a screenshot, but nobody
    // would see a game.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !screenshot) {
        std::fprintf(stderr, "zest: no display here (video driver \"%s\"). Without a display, play in a browser: make web\n",
                     driver.c_str());
        SDL_Quit();
        return 1;
    }
    Window win;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    win.window = SDL_CreateWindow("Zest", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width, opt.height, flags);
    if (win.window) win.context = SDL_GL_CreateContext(win.window);
    if (!win.window || !win.context) {
        std::fprintf(stderr, "zest: no OpenGL ES 3 window could be made (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(win.window, 480, 320);
    setWindowIcon(win.window);
    // Vsync paces the frames; a screenshot run goes as fast as it can at a steady 1/60 s.
    SDL_GL_SetSwapInterval(screenshot ? 0 : 1);

    zest::GlRenderer gpu;
    if (!gpu.init(error)) {
        std::fprintf(stderr, "zest: the renderer could not start: %s\n", error.c_str());
        return 1;
    }
    auto resize = [&] {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(win.window, &dw, &dh);
        gpu.resize(dw, dh);
    };
    resize();

    zest::StderrLogSink log;
    zest::Platform platform;
    if (!opt.settingsPath.empty() && !platform.settings.loadFile(opt.settingsPath, error)) {
        std::fprintf(stderr, "zest: settings file %s: %s (going on with the built-in settings)\n", opt.settingsPath.c_str(),
                     error.c_str());
        platform.settings = zest::Settings();
    }
    if (!opt.serverUrl.empty()) platform.settings.set("serverUrl", opt.serverUrl);
    std::unique_ptr<zest::services::ServiceSet> scenario;
    if (!opt.servicesPath.empty()) {
        scenario = zest::services::SimulatedServices::fromFile(opt.servicesPath, error);
        if (!scenario)
            std::fprintf(stderr, "zest: services file %s: %s (going on without it)\n", opt.servicesPath.c_str(), error.c_str());
    }
    zest::SystemClock clock;
    zest::FileStore store(storePath(), &log);
    // One writer per record: a second copy of the game on the same store asks what to do.
    if (!store.takeWriterLock()) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Quit"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Play without saving"},
        };
        const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, win.window, "Zest is already running",
                                        "Zest is already running. Quit, or play here without saving?",
                                        2, buttons, nullptr};
        int choice = 0;
        if (screenshot || SDL_ShowMessageBox(&box, &choice) != 0) choice = 0;  // no one to ask: quit, nothing is lost
        if (choice != 1) {
            std::fprintf(stderr, "zest: Zest is already running with %s; quitting\n", store.path().c_str());
            return 0;
        }
        store.writeNothing("Zest is already running");
    }
    zest::CurlHttp curl;
    // The network is used only with a game server; without one nothing leaves the machine.
    std::unique_ptr<zest::services::ServiceSet> services =
        zest::services::OnlineServices::choose(platform.settings, std::move(scenario), curl, store, &log);
    services->setClock([&clock] { return clock.utcMicros(); });
    zest::NullVibration vibration;
    std::unique_ptr<zest::SdlAudioSink> audio;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        audio = std::make_unique<zest::SdlAudioSink>();
        if (!audio->ok()) {
            std::fprintf(stderr, "zest: no audio device (%s); playing silent\n", SDL_GetError());
            audio.reset();
        }
    }

    platform.language = systemLanguage();
    platform.log = &log;
    platform.store = &store;
    platform.http = &services->http();
    platform.vibration = &vibration;
    platform.clock = &clock;
    platform.audio = audio.get();
    platform.gpu = &gpu;
    zest::SdlWindow window(win.window);
    platform.window = &window;
    platform.services = &services->services();

    zest::AppOptions ao;
    ao.seed = opt.seedGiven ? opt.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    ao.scene = opt.scene;
    ao.toolScenes = zest::registerToolScenes;
    ao.onWorldCreated = [](zest::World& w) { zest::art::GameArt::shared().install(w); };
    ao.watchedGame = zest::RecordedGame::watch;
    zest::App app(platform, ao);
    zest::World& world = app.world();
    // A replay of this launch's games answers their services as these did.
    if (!opt.servicesPath.empty()) {
        std::ifstream file(opt.servicesPath, std::ios::binary);
        app.recorder().setServices(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    } else if (!platform.settings.get("serverUrl").empty()) {
        app.recorder().setServices("{}");
    }
    if (!opt.watchPath.empty()) {
        std::ifstream file(opt.watchPath, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(file), {});
        std::string title = std::filesystem::path(opt.watchPath).stem().string();
        app.watch(std::move(text), title, [path = opt.watchPath](const std::string& why) {
            if (!why.empty()) std::fprintf(stderr, "zest: %s cannot be watched: %s\n", path.c_str(), why.c_str());
        });
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double played = 0;
    bool running = true;
    const double minFrame = 1.0 / 60.0;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) world.input.queueBackKey();
                // A text field that takes the keys gets space as text (below) and Backspace.
                if (world.input.textWanted && e.key.keysym.sym == SDLK_BACKSPACE) world.input.queueTyped("\b");
                else if (world.input.textWanted && e.key.keysym.sym == SDLK_SPACE) break;
                else if (auto nav = navKey(e.key.keysym)) world.input.queueNavKey(*nav);
                if (e.key.keysym.sym == SDLK_F11) window.toggleFullscreen();
                break;
            case SDL_TEXTINPUT:
                if (world.input.textWanted) world.input.queueTyped(e.text.text);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    world.input.queueMousePosition(toGame(win.window, gpu, float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                world.input.queueMousePosition(toGame(win.window, gpu, float(e.button.x), float(e.button.y)));
                world.input.queueMouseButton(0, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(win.window, &ww, &wh);
                Vec2 p = toGame(win.window, gpu, e.tfinger.x * float(ww), e.tfinger.y * float(wh));
                zest::TouchPhase phase = e.type == SDL_FINGERDOWN ? zest::TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? zest::TouchPhase::Ended
                                                                  : zest::TouchPhase::Moved;
                world.input.queueTouch(int(e.tfinger.fingerId % 1000), phase, p);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: resize(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    world.queueFocus(true);
                    if (audio) audio->pause(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    world.queueFocus(false);
                    if (audio) audio->pause(true);
                    break;
                default: break;
                }
                break;
            default: break;
            }
        }
        if (!running) break;

        double dt;
        if (screenshot) {
            dt = minFrame;
        } else {
            // The 60 fps cap: on faster displays (or without vsync) wait out the rest of 1/60 s.
            auto now = Clock::now();
            double since = std::chrono::duration<double>(now - last).count();
            if (since < minFrame - 0.0005) {
                std::this_thread::sleep_for(std::chrono::duration<double>(minFrame - since - 0.0005));
                now = Clock::now();
                since = std::chrono::duration<double>(now - last).count();
            }
            last = now;
            dt = since;
        }
        for (auto& [name, at] : opt.moments)
            if (at >= 0 && played + 1e-9 >= double(at)) {
                if (!zest::moments::play(app.world(), name)) std::fprintf(stderr, "zest: no moment %s now\n", name.c_str());
                at = -1;  // played
            }
        app.frame(float(dt));
        played += dt;
        if (app.world().quitRequested()) break;  // the exit question was confirmed
        if (opt.quitAfter > 0 && played >= double(opt.quitAfter)) break;
        if (screenshot && played + 1e-9 >= double(opt.screenshotAfter)) {
            int w = 0, h = 0;
            std::vector<uint8_t> px = gpu.readPixels(w, h);
            if (!zest::writePng(opt.screenshotPath, w, h, px)) {
                std::fprintf(stderr, "zest: could not write %s\n", opt.screenshotPath.c_str());
                return 1;
            }
            std::printf("zest: wrote %s (%dx%d, %d draw calls, %d vertices)\n", opt.screenshotPath.c_str(), w, h,
                        gpu.stats().drawCalls, gpu.stats().vertices);
            break;
        }
        SDL_GL_SwapWindow(win.window);
    }
    if (!store.flush()) std::fprintf(stderr, "zest: the record could not be saved\n");
    return 0;
}
