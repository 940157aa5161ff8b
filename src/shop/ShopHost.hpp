#pragma once
// The game as the shops reach it: the player record they sell from, and the popup and the effect a
// sale is shown with. The game controller serves as the shops' host while it is the scene's one
// controller; without one, a stand-in has no record and shows nothing.
#include <string>

#include "engine/core/Serving.hpp"

namespace zest {

class User;

class ShopHost : public Serving<ShopHost> {
public:
    static ShopHost& standIn();

    virtual ~ShopHost() = default;

    /// The player record, or null before there is one.
    virtual User* playerRecord() const = 0;
    virtual void ShowPopUp(bool showOptions, std::string popUpText) = 0;
    virtual void playNewHighScoreEffect() = 0;
};

}  // namespace zest
