/*
 * An abstract call for one vibration, its length in milliseconds.
 */
#pragma once

namespace zest {

class Vibration {
public:
    virtual ~Vibration() = default;
    virtual void vibrate(int milliseconds) = 0;
};

}  // namespace zest
