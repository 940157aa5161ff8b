#pragma once
// Player records as the game writes them, for tests that compare what was saved with the text.

namespace zest::testing {

/// A brand-new player's record: 400 coins, the first blade and background, never saved before.
inline constexpr const char* kBrandNewRecord =
    R"({"userName":"","userId":"","randomUserId":"","noOfFruitsCut":0,"bestClassicScore":0,)"
    R"("bestArcadeScore":0,"coins":400,"selectedBladeIndex":0,"selectedBladeName":"",)"
    R"("dataTimeStamp":-8584975396854775808,"selectedBackgroundIndex":0,"selectedBackgroundName":"",)"
    R"("unlockedBgIndexes":[0],"unlockedBladeIndexes":[0]})";

}  // namespace zest::testing
