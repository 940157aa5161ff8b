#pragma once
// The desktop window's full screen (the same switch as F11).
#include <SDL.h>

#include "platform/Window.hpp"

namespace zest {

class SdlWindow : public Window {
public:
    explicit SdlWindow(SDL_Window* window) : window_(window) {}
    bool canToggleFullscreen() const override { return window_ != nullptr; }
    void toggleFullscreen() override {
        if (!window_) return;
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

private:
    SDL_Window* window_;
};

}  // namespace zest
