#include "shop/ShopHost.hpp"

namespace zest {

namespace {

class NoHost final : public ShopHost {
public:
    User* playerRecord() const override { return nullptr; }
    void ShowPopUp(bool, std::string) override {}
    void playNewHighScoreEffect() override {}
};

}  // namespace

ShopHost& ShopHost::standIn() {
    static NoHost none;
    return none;
}

}  // namespace zest
