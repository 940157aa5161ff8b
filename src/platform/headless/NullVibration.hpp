#pragma once
#include "platform/Vibration.hpp"

namespace zest {

/// A device that cannot vibrate.
class NullVibration : public Vibration {
public:
    void vibrate(int) override {}
};

}  // namespace zest
