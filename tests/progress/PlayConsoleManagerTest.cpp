// Local saving and loading through the whole game scene: first and later launches, the events and
// their order, corrupt saves, refused writes and stored selections out of range.
#include <gtest/gtest.h>

#include "../common/Records.hpp"
#include "../game/GameWorld.hpp"
#include "game/GameManager.hpp"
#include "progress/KeptAside.hpp"
#include "game/PlayConsoleManager.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "engine/ui/Text.hpp"
#include "platform/posix/FileStore.hpp"
#include "../platform/TempDir.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::kBrandNewRecord;
using zest::testing::GameWorld;

namespace {

using Lines = std::vector<std::string>;

bool hasLineContaining(const Lines& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

/// The texts kept aside in the store, oldest first.
Lines keptAside(const KeyValueStore& store) {
    Lines out;
    // A key that is listed but holds no value gives an empty text instead of being dropped, so the
    // result has one entry for each copy and a comparison with an exact list notices a missing
    // text.
    for (const std::string& key : KeptAside::copies(store, "saveData")) out.push_back(store.get(key).value_or(""));
    return out;
}

int countLinesContaining(const Lines& lines, const std::string& part) {
    int n = 0;
    // Adds one for each matching line, not for each match: a line that holds the part twice still
    // counts once. Tests that expect exactly 1 rely on this to show that a message was logged a
    // single time.
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

TEST(LocalSave, FirstLaunchOfflineCreatesAndStoresABrandNewRecord) {
    GameWorld g;
    g.seconds(2);
    EXPECT_EQ(g.store.get("saveData").value_or(""), kBrandNewRecord);
    // Asking for the store events beside the analytics places the write itself in the sequence:
    // the missing save is noticed, the new record is saved, and only after the store has been
    // written is it loaded back. The offline event comes last.
    EXPECT_EQ(g.take({"analytics", "store"}),
              (Lines{"analytics:NoSaveLocal", "analytics:LocalDataSave", "store:saveData",
                     "analytics:LocalDataLoad", "analytics:offlinePlay"}));
    PlayConsoleManager* pcm = PlayConsoleManager::instance;
    ASSERT_NE(pcm, nullptr);
    // The flags tell where the record came from, not whether a load ran: the record was read back
    // after saving, with its LocalDataLoad event, and still NO_SAVE is true and localDataLoaded
    // false. A launch that finds a stored record has them the other way round.
    EXPECT_TRUE(pcm->NO_SAVE);
    EXPECT_FALSE(pcm->localDataLoaded);
    EXPECT_FALSE(pcm->internetAvailable);
    GameManager* gm = GameManager::instance;
    // Compares addresses, not contents. The game manager must point at the user inside the
    // PlayConsoleManager and not at a copy, or coins changed through one of them would be missed
    // by the other.
    EXPECT_EQ(gm->currentLocalUser, &pcm->currentUser);
    EXPECT_FALSE(gm->UIM->LoadingScreen->activeSelf());
    EXPECT_TRUE(gm->UIM->GameStartUI->activeSelf());
    EXPECT_EQ(gm->UIM->userCoins->text, "400");
}

TEST(LocalSave, FirstLaunchWritesTheLogLinesInOrder) {
    GameWorld g;
    g.seconds(0.5f);
    Lines lines = g.take({"log", "analytics"});
    // The whole sequence is compared, so one extra or moved line in the first half second fails
    // the test. The loading line appears twice because the first attempt finds nothing and the
    // second reads back the record that was just saved.
    Lines expected = {
        "log:GETTING THE BGS 6",  // the background shop builds its list before the first load
        "log:Loading the last saved local data....",
        "log:Could not find any saved data...., getting data from remote for user = ",
        "analytics:NoSaveLocal",
        "analytics:LocalDataSave",
        "log:Saving the data locally first.....",
        "log:Loading the last saved local data....",
        "analytics:LocalDataLoad",
        "log:loaded local data successfully",
        // The record is handed to the game controller, which refreshes the blade shop.
        "log:Updating the blade data right now",
        "log:The blade index is = 0",
        "log:The blade list container size is = bladeListContainer",
        "log:FX NAME is = Silver(Clone)",
        std::string("log:The data that is saved is = ") + kBrandNewRecord,
        "log:Error",
        "analytics:offlinePlay",
    };
    EXPECT_EQ(lines, expected);
}

TEST(LocalSave, LaterLaunchLoadsTheStoredRecordUnchanged) {
    // Blade 2 and background 1 are both in the owned lists, so neither selection is reset on
    // loading. The keys stand in the order in which the record is written, because the test later
    // compares toJson() with this text character by character.
    const std::string stored =
        R"({"userName":"","userId":"","randomUserId":"","noOfFruitsCut":0,"bestClassicScore":31,)"
        R"("bestArcadeScore":12,"coins":950,"selectedBladeIndex":2,"selectedBladeName":"BladeFx3",)"
        R"("dataTimeStamp":-8584975396854775000,"selectedBackgroundIndex":1,"selectedBackgroundName":"Bg",)"
        R"("unlockedBgIndexes":[0,1],"unlockedBladeIndexes":[0,2]})";
    // Passing false holds back the start of the scene, so the store can be filled first. The
    // record is read while the scene starts, and a value set after start() would come too late for
    // that load.
    GameWorld g(false);
    g.store.set("saveData", stored);
    g.start();
    g.seconds(2);
    // No LocalDataSave stands in the list: loading a good record must not write it again. The
    // store comparison on the next line confirms it from the other side.
    EXPECT_EQ(g.take({"analytics"}), (Lines{"analytics:LocalDataLoad", "analytics:offlinePlay"}));
    EXPECT_EQ(g.store.get("saveData").value_or(""), stored);
    PlayConsoleManager* pcm = PlayConsoleManager::instance;
    EXPECT_FALSE(pcm->NO_SAVE);
    EXPECT_TRUE(pcm->localDataLoaded);
    EXPECT_EQ(pcm->currentUser.toJson(), stored);
    EXPECT_EQ(GameManager::instance->BBSM->bladeInUse(), 2);
    EXPECT_EQ(GameManager::instance->BGM->backgroundInUse(), 1);
}

TEST(LocalSave, UnreadableSaveIsKeptAsideAndANewRecordStarts) {
    // Only the first text is broken JSON. The other two parse correctly, as an array and as a
    // string, but a record has to be an object, so a check for parse errors alone would let them
    // through.
    const char* cases[] = {"{\"coins\":", "[0,1]", "\"text\""};
    for (const char* text : cases) {
        GameWorld g(false);
        g.store.set("saveData", text);
        g.start();
        g.seconds(1);
        EXPECT_EQ(keptAside(g.store), Lines{text});
        EXPECT_EQ(g.store.get("saveData").value_or(""), kBrandNewRecord) << text;
        Lines events = g.take({"log", "analytics"});
        EXPECT_EQ(countLinesContaining(events, "kept aside"), 1) << text;
        EXPECT_EQ(countLinesContaining(events, "analytics:NoSaveLocal"), 1) << text;
        EXPECT_FALSE(GameManager::instance->UIM->LoadingScreen->activeSelf()) << text;
    }
}

TEST(LocalSave, AFieldThatCannotBeReadKeepsTheRestOfTheRecordAndTheTextIsKeptAside) {
    // Four ways for one number to be unusable: text, a value beyond the 32-bit limit of
    // 2147483647, a negative count and an array. The fields before and after it are good and must
    // survive in every case.
    const char* badCoins[] = {R"("abc")", "99999999999", "-3", "[1]"};
    for (const char* coins : badCoins) {
        const std::string stored = std::string(R"({"bestClassicScore":50,"bestArcadeScore":7,"coins":)") + coins +
                                   R"(,"selectedBladeIndex":2,"unlockedBgIndexes":[0],"unlockedBladeIndexes":[0,2]})";
        GameWorld g(false);
        g.store.set("saveData", stored);
        g.start();
        g.seconds(1);
        User& u = PlayConsoleManager::instance->currentUser;
        EXPECT_EQ(u.bestClassicScore, 50) << stored;
        EXPECT_EQ(u.bestArcadeScore, 7) << stored;
        // 400 is what a brand-new record starts with. A bad field is therefore left at its
        // starting value, neither set to zero nor clamped: 99999999999 also ends as 400, not as
        // the largest count.
        EXPECT_EQ(u.coins, 400) << stored;  // the field keeps its value
        EXPECT_EQ(u.unlockedBladeIndexes, (std::vector<int>{0, 2})) << stored;
        EXPECT_EQ(GameManager::instance->BBSM->bladeInUse(), 2) << stored;
        EXPECT_EQ(keptAside(g.store), Lines{stored});
        Lines events = g.take({"log", "analytics"});
        EXPECT_EQ(countLinesContaining(events, "has fields that could not be read: coins ("), 1) << stored;
        // No NoSaveLocal event may appear, since that would mean the damaged record was treated as
        // no record at all and its good scores were replaced by those of a new one.
        EXPECT_EQ(countLinesContaining(events, "analytics:NoSaveLocal"), 0) << stored;
        // The next save writes the record as read; the text stays kept aside.
        u.updateCoins(410);
        EXPECT_NE(g.store.get("saveData").value_or("").find(R"("bestClassicScore":50,"bestArcadeScore":7,"coins":410)"),
                  std::string::npos);
        EXPECT_EQ(keptAside(g.store), Lines{stored});
    }
}

TEST(LocalSave, BothOwnedListsAlwaysHoldTheFreeEntry) {
    // A missing 0 is appended at the end and the stored order is kept: "[2]" becomes {2, 0}, while
    // "[3,0]" stays as it is. addedLines counts both lists together, so "[2]" with "[0,1]" logs
    // one line and "[2]" with "[1]" logs two. The selected blade is not moved by the repair.
    struct Case {
        const char* blades;
        const char* backgrounds;
        int selectedBlade;
        std::vector<int> wantBlades;
        std::vector<int> wantBackgrounds;
        int wantBlade;
        int addedLines;
    } cases[] = {
        {"[]", "[]", 0, {0}, {0}, 0, 2},
        {"[2]", "[0,1]", 0, {2, 0}, {0, 1}, 0, 1},
        {"[2]", "[1]", 2, {2, 0}, {1, 0}, 2, 2},
        {"[3,0]", "[0]", 3, {3, 0}, {0}, 3, 0},
    };
    for (const Case& c : cases) {
        const std::string stored = std::string(R"({"coins":5,"selectedBladeIndex":)") + std::to_string(c.selectedBlade) +
                                   R"(,"unlockedBgIndexes":)" + c.backgrounds + R"(,"unlockedBladeIndexes":)" + c.blades + "}";
        GameWorld g(false);
        g.store.set("saveData", stored);
        g.start();
        g.step();
        User& u = PlayConsoleManager::instance->currentUser;
        EXPECT_EQ(u.unlockedBladeIndexes, c.wantBlades) << stored;
        EXPECT_EQ(u.unlockedBgIndexes, c.wantBackgrounds) << stored;
        EXPECT_EQ(u.selectedBladeIndex, c.wantBlade) << stored;
        EXPECT_EQ(GameManager::instance->BBSM->bladeInUse(), c.wantBlade) << stored;
        Lines lines = g.take({"log"});
        EXPECT_EQ(countLinesContaining(lines, "; it is added"), c.addedLines) << stored;
        EXPECT_EQ(countLinesContaining(lines, "is not an owned"), 0) << stored;
        u.updateCoins(6);  // saved with the free entries, and not added again
        // take() hands over the recorded lines and empties the record, so this count covers only
        // what updateCoins() caused. Its save is followed by a load, which must find the free
        // entries already in place.
        EXPECT_EQ(countLinesContaining(g.take({"log"}), "; it is added"), 0) << stored;
        User saved;
        std::string error;
        // Parses the stored text into a separate User, so the check is on what was really written
        // and not on the repaired lists that the running game holds in memory.
        ASSERT_TRUE(saved.readJson(g.store.get("saveData").value_or(""), error));
        EXPECT_EQ(saved.unlockedBladeIndexes, c.wantBlades) << stored;
    }
}

TEST(LocalSave, CoinsEarnedNearTheLargestCountStopThere) {
    GameWorld g(false);
    // Seven below the largest 32-bit count. The 19 coins earned below would give 2147483659, which
    // is 12 too many, so the sum has to stop at 2147483647; a plain int addition would overflow,
    // which C++ leaves undefined.
    g.store.set("saveData", R"({"coins":2147483640,"unlockedBgIndexes":[0],"unlockedBladeIndexes":[0]})");
    g.start();
    g.seconds(1);
    GameManager* gm = GameManager::instance;
    gm->GameModeFruitSliced(0);
    g.seconds(2);
    gm->COINS_IN_1GAME = 19;
    gm->UIM->EnableGameoverScreen();
    EXPECT_EQ(gm->currentLocalUser->coins, 2147483647);
    EXPECT_NE(g.store.get("saveData").value_or("").find(R"("coins":2147483647,)"), std::string::npos);
    EXPECT_EQ(gm->UIM->userCoins->text, "2147483647");
}

TEST(LocalSave, EachDamagedRecordIsKeptAsideBesideTheEarlierOnes) {
    GameWorld g(false);
    g.store.set("saveData", "first bad");
    // This key has no time stamp after it. It is not among the copies that keptAside() lists, and
    // it must neither be overwritten nor removed when new damaged records are put beside it.
    g.store.set("saveData.corrupt", "from an earlier version");
    g.start();
    g.step();
    // A second bad record in a later play (the scene starts again over the same store).
    g.store.set("saveData", R"({"coins":"second"})");
    g.world.loadSceneNow("Game");
    g.step();
    // The same text as the first damaged record. Copies are compared by content, so the list below
    // still has two entries, and the log names the key under which the text already lies.
    g.store.set("saveData", "first bad");  // found again: kept once
    g.world.loadSceneNow("Game");
    g.step();
    EXPECT_EQ(keptAside(g.store), (Lines{"first bad", R"({"coins":"second"})"}));
    EXPECT_EQ(g.store.get("saveData.corrupt").value_or(""), "from an earlier version");
    EXPECT_EQ(countLinesContaining(g.take({"log"}), "is already kept aside under \"saveData.corrupt.2024-01-01T00:00:00Z\""), 1);
}

TEST(LocalSave, AnUnreadableSaveThatCannotBeKeptAsideIsNeverOverwritten) {
    GameWorld g(false);
    g.store.set("saveData", "garbage");
    // Switched on only after the damaged text has been stored, because the refusal would hit that
    // set as well. From here on the copy cannot be made, and the original is then the only one
    // there is.
    g.store.refuseSet = true;
    g.start();
    g.seconds(1);
    EXPECT_EQ(g.store.get("saveData").value_or(""), "garbage");
    EXPECT_FALSE(GameManager::instance->UIM->LoadingScreen->activeSelf());
    EXPECT_EQ(GameManager::instance->currentLocalUser->coins, 400);
}

TEST(LocalSave, RefusedWriteKeepsTheRecordInMemoryAndStops) {
    // One pass refuses the set, the other accepts the set and refuses the flush. Both must end
    // alike: a write counts as done only when both steps succeed.
    for (bool refuseFlush : {false, true}) {
        GameWorld g(false);
        g.store.refuseSet = !refuseFlush;
        g.store.refuseFlush = refuseFlush;
        g.start();
        g.seconds(1);
        Lines events = g.take({"log", "analytics"});
        EXPECT_EQ(countLinesContaining(events, "analytics:LocalDataSave"), 1);
        // The record is loaded back only after a save that worked. Reading the store after a
        // refusal would find nothing, which would count as a first launch and start another save;
        // the single set checked below shows that there is no such loop.
        EXPECT_EQ(countLinesContaining(events, "analytics:LocalDataLoad"), 0);
        EXPECT_EQ(countLinesContaining(events, "could not be saved"), 1);
        EXPECT_EQ(g.store.sets, 1);
        GameManager* gm = GameManager::instance;
        ASSERT_NE(gm->currentLocalUser, nullptr);
        EXPECT_EQ(gm->currentLocalUser->unlockedBladeIndexes, (std::vector<int>{0}));
        EXPECT_FALSE(gm->UIM->LoadingScreen->activeSelf());
        EXPECT_TRUE(gm->UIM->GameStartUI->activeSelf());
        // A later save (coins from a game) is tried again and still adds no second blade 0.
        gm->currentLocalUser->updateCoins(410);
        EXPECT_EQ(gm->currentLocalUser->unlockedBladeIndexes, (std::vector<int>{0}));
        EXPECT_EQ(gm->UIM->userCoins->text, "410");
    }
}

namespace {

/// The save-problem line as the player sees it: its text while it shows, "" while it does not.
std::string saveProblemShown() {
    // The text object may still hold an old message while it is hidden, so the visibility decides.
    // activeInHierarchy() also takes the parents into account, unlike activeSelf(), and so says
    // whether the line can really be seen.
    UIManager* ui = GameManager::instance->UIM;
    return ui->SaveProblem->activeInHierarchy() ? ui->SaveProblemText->text : std::string();
}

}  // namespace

TEST(LocalSave, ARefusedSaveIsShownOnceUntilASaveWorksAgainAndTheNextSavePointTriesAgain) {
    GameWorld g(false);
    g.store.refuseFlush = true;
    g.start();
    g.step();
    EXPECT_EQ(saveProblemShown(), "Progress could not be saved: storage is full");
    g.seconds(UIManager::kSaveProblemSeconds + 0.5f);
    EXPECT_EQ(saveProblemShown(), "") << "it goes after a few seconds";
    User* u = GameManager::instance->currentLocalUser;
    u->updateCoins(450);
    EXPECT_EQ(saveProblemShown(), "") << "told already";
    EXPECT_EQ(u->coins, 450);
    // Through a return to the start screen the record stays, and the player stays told.
    g.world.loadSceneNow("Game");
    g.step();
    // Fetched again because the scene was loaded anew and its managers with it; the pointer from
    // before the load must not be used. The 450 coins were never stored, so they can only have
    // come through in memory.
    u = GameManager::instance->currentLocalUser;
    EXPECT_EQ(u->coins, 450);
    u->updateCoins(460);
    EXPECT_EQ(saveProblemShown(), "");
    // Storage again: the next save point writes the record.
    g.store.refuseFlush = false;
    u->updateCoins(470);
    EXPECT_EQ(saveProblemShown(), "");
    // Several flushes were refused before this one, so the count takes in only those that worked.
    // One success is enough to end the refused state, after which a new refusal is shown again.
    EXPECT_EQ(g.store.flushCount(), 1);
    EXPECT_NE(g.store.get("saveData").value_or("").find(R"("coins":470)"), std::string::npos);
    // A refusal after a save that worked is shown again.
    g.store.refuseFlush = true;
    u->updateCoins(480);
    EXPECT_EQ(saveProblemShown(), "Progress could not be saved: storage is full");
    g.store.refuseFlush = false;
    u->updateCoins(490);
    EXPECT_EQ(saveProblemShown(), "") << "a save that works takes it away at once";
}

TEST(LocalSave, TheDesktopFileStoreSaysWhySavingFails) {
    zest::testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "zest");
    FileStore file(dir.file("zest/store.json"), nullptr);
    GameWorld g(false);
    // Replaces the in-memory store before start(), so that the game loads from and saves to the
    // real file from its first access on.
    g.platform.store = &file;
    g.start();
    g.step();
    EXPECT_EQ(saveProblemShown(), "");
    // Removing the folder while the game runs makes the next write fail for a reason other than
    // full storage, and the message has to name that reason. Creating the folder again is enough
    // for the next save to work.
    std::filesystem::remove_all(dir.path() / "zest");
    GameManager::instance->currentLocalUser->updateCoins(420);
    EXPECT_EQ(saveProblemShown(), "Progress could not be saved: the save folder is missing");
    std::filesystem::create_directory(dir.path() / "zest");
    GameManager::instance->currentLocalUser->updateCoins(430);
    EXPECT_EQ(saveProblemShown(), "");
    // Opens a second FileStore on the same path, so the value comes from the disk and not from
    // anything the first store still holds in memory.
    EXPECT_NE(FileStore(dir.file("zest/store.json"), nullptr).get("saveData").value_or("").find(R"("coins":430)"),
              std::string::npos);
}

TEST(LocalSave, StoredSelectionOutOfRangeFallsBackToTheFirstEntry) {
    // A selection must be in range and owned. With blades {0,2} owned, 3 is a real blade but falls
    // back to 0, while 2 stays. Blade and background are judged separately: blade 2 with
    // background 7 keeps the blade and resets only the background, with one log line.
    struct Case {
        int blade;
        int background;
        int wantBlade;
        int wantBackground;
        int logLines;
    } cases[] = {
        {-1, 0, 0, 0, 1},
        {9, 1, 0, 1, 1},   // past the six blades
        {3, 1, 0, 1, 1},   // in range but not owned
        {2, 7, 2, 0, 1},
        {2, 1, 2, 1, 0},
    };
    for (const Case& c : cases) {
        std::string stored = R"({"coins":5,"selectedBladeIndex":)" + std::to_string(c.blade) +
                             R"(,"selectedBackgroundIndex":)" + std::to_string(c.background) +
                             R"(,"unlockedBgIndexes":[0,1],"unlockedBladeIndexes":[0,2]})";
        GameWorld g(false);
        g.store.set("saveData", stored);
        g.start();
        g.step();
        User& u = PlayConsoleManager::instance->currentUser;
        EXPECT_EQ(u.selectedBladeIndex, c.wantBlade) << stored;
        EXPECT_EQ(u.selectedBackgroundIndex, c.wantBackground) << stored;
        EXPECT_EQ(u.coins, 5);
        EXPECT_EQ(countLinesContaining(g.take({"log"}), "is not an owned"), c.logLines) << stored;
        EXPECT_EQ(g.store.get("saveData").value_or(""), stored);  // nothing is rewritten
        EXPECT_EQ(GameManager::instance->BBSM->bladeInUse(), c.wantBlade);
    }
}

TEST(LocalSave, UpdatingCoinsSavesReadsBackAndEntersTheStartScreenAgain) {
    GameWorld g;
    g.step();
    GameManager* gm = GameManager::instance;
    // Hidden by hand so that finding it active later proves that the save entered the start screen
    // again; it would otherwise have been active all along.
    gm->UIM->GameStartUI->SetActive(false);
    g.take();
    gm->currentLocalUser->updateCoins(400);  // the same value still saves
    EXPECT_EQ(g.take({"analytics"}), (Lines{"analytics:LocalDataSave", "analytics:LocalDataLoad"}));
    EXPECT_TRUE(gm->UIM->GameStartUI->activeSelf());
    EXPECT_EQ(gm->UIM->userCoins->text, "400");
    gm->currentLocalUser->updateCoins(455);
    EXPECT_NE(g.store.get("saveData").value_or("").find("\"coins\":455"), std::string::npos);
}

TEST(LocalSave, ASecondManagerDestroysItselfAndTheFirstStays) {
    GameWorld g;
    g.seconds(1);
    PlayConsoleManager* first = PlayConsoleManager::instance;
    GameObject& extra = g.world.create("SecondManager");
    extra.AddComponent<PlayConsoleManager>();
    // The id is kept because the object destroys itself during the next steps. A reference to it
    // would then dangle, while looking up the id gives nullptr.
    ObjectId extraId = extra.id();
    g.take();
    g.step(2);
    EXPECT_EQ(PlayConsoleManager::instance, first);
    EXPECT_EQ(g.world.find(extraId), nullptr);
    EXPECT_EQ(g.take({"analytics"}), Lines{});  // the second one never loads or saves
    EXPECT_FALSE(GameManager::instance->UIM->LoadingScreen->activeSelf());
}
