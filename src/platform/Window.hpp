#pragma once
// What the player may ask of the window (a desktop window, the browser's page) beyond drawing.
// Front ends without one (the simulator) hand none to the game.

namespace zest {

class Window {
public:
    virtual ~Window() = default;
    /// Whether the window can switch to full screen and back here (a browser may refuse it).
    virtual bool canToggleFullscreen() const = 0;
    /// Switches full screen on or off. Browsers allow it only shortly after a tap or a click.
    virtual void toggleFullscreen() = 0;
};

}  // namespace zest
