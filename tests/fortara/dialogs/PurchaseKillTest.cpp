// Purchases and rewards through the real dialogs, in a child killed at a random moment: every
// relaunch finds the saved data and the wallet as they were after a whole number of frames of
// the same run, so each good it owns was paid for once and each price paid bought its good.
// The moments: right after a random file write of the run, and a random time of it.
// A tank bought and a stat level raised in the upgrade dialog, a tank bought in the shop, an
// achievement claimed, the daily rank reward, crates bought, unlocked at once and opened on the
// crate screen, and promotions claimed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/AchievementDialog.h"
#include "dialogs/RankUpDialog.h"
#include "dialogs/DialogFactory.h"
#include "dialogs/TankUpgradeDialog.h"
#include "dialogs/UserInfoDialog.h"
#include "dialogs/shops/ShopDialog.h"
#include "dialogs/shops/ShopTankLayer.h"
#include "engine/director/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "fortara/dialogs/DialogFixture.h"
#include "iap/IAPManager.h"
#include "iap/WalletFile.h"
#include "managers/Preferences.h"
#include "managers/SaveJournal.h"
#include "managers/SavedTables.h"
#include "qv/stagekit/QVPreferences.h"
#include "scenes/CrateLayer.h"
#include "sprites/CrateItem.h"

namespace fortara_test {
namespace {

// A child forked from a process that drew with the software rasterizer has none of its worker
// threads: it must rasterize on the calling thread, set before the first GL context is made.
const bool kRasterizeOnTheCallingThread = [] { return ::setenv("LP_NUM_THREADS", "0", 1) == 0; }();

namespace fs = std::filesystem;
using nlohmann::json;
namespace saved = fortara::saved;

constexpr const char* kCoin = "coin_currency_item_id_key";
constexpr const char* kDollar = "dollar_currency_item_id_key";
constexpr const char* kDataFile = "tank_game_data.json";
// The saved items purchases and rewards change: owned tanks, achievements, the military rank,
// the rank reward day, the crates, their keys and their slots.
const char* const kGoodsItems[] = {"33", "35", "38", "39", "46", "47", "48"};
// Frames each purchase is given, so its commit and any later one are in the record.
constexpr int kFramesPerStep = 2;
// Kills of each kind; seven kinds make 140.
constexpr int kKillsPerKind = 20;
// Purchases or claims of each kind in one run.
constexpr int kStepsPerKind = 4;

// What a relaunch reads: every balance, and the saved items of the goods.
std::string diskState(const std::string& folder) {
    fortara::SaveJournal::recover(folder);
    const fortara::WalletFile wallet(folder + fortara::WalletFile::kFileName);
    json state = {{"wallet", wallet.read()}};
    qv::Preferences::TextMap entries;
    auto* files = engine::FileUtils::getInstance();
    for (const std::string& path : {folder + kDataFile, folder + kDataFile + ".bak"}) {
        entries.clear();
        if (files->isFileExist(path) && qv::parseSavedData(files->getStringFromFile(path), entries)) {
            break;
        }
    }
    for (const char* item : kGoodsItems) {
        const auto found = entries.find(item);
        state[item] = found == entries.end() ? std::string("(none)") : found->second;
    }
    return state.dump();
}

// A forked child: its pid, the pipe it says "ready" on and the pipe it answers through.
struct Child {
    pid_t pid = -1;
    int ready = -1;
    int output = -1;
};

bool writeAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The child says ready, runs `body` and answers its text, then waits to be killed or ends.
Child fork(const std::function<std::string()>& body) {
    Child child;
    int ready[2];
    int output[2];
    if (::pipe(ready) != 0 || ::pipe(output) != 0) {
        return child;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(ready[0]);
        ::close(output[0]);
        ::alarm(60);  // a child that hangs ends as a failed run, never as a stuck test
        writeAll(ready[1], "r");
        std::string out;
        try {
            out = body();
        } catch (...) {
            out = "ERROR an exception in the child";
        }
        writeAll(output[1], out);
        // Straight out: no teardown of the forked fixture, no exit handlers writing the stores.
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(output[1]);
    child.ready = ready[0];
    child.output = output[0];
    return child;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class PurchaseKillTest : public DialogTest {
protected:
    std::vector<std::string> sheets() const override {
        return {"button-sheet", "dialog-sheet", "loading-sheet", "ui-sheet", "rank-sheet",
                "tank-0-sheet", "tank-1-sheet", "shop-sheet",    "common-sheet", "map-sheet"};
    }

    void SetUp() override {
        ASSERT_TRUE(kRasterizeOnTheCallingThread);
        DialogTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), "interfaces");
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        fortara::IAPManager::getInstance().initialize();
    }

    static void setBalance(const char* id, std::int32_t amount) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(id, wallet.getItemBalance(id));
        wallet.giveItemBalance(id, amount);
    }
    std::string folder() const { return folder_.string() + "/"; }

    // One frame of the stores and the dialogs' timers, without drawing: a forked child may not
    // wait on the parent's GL.
    void tick() { director_->getScheduler()->update(engine::testing::kFrame); }

    // Runs the steps, each followed by its frames.
    void runSteps(const std::vector<std::function<void()>>& steps) {
        for (const auto& step : steps) {
            step();
            for (int i = 0; i < kFramesPerStep; ++i) {
                tick();
            }
        }
    }

    // The disk after every frame of the steps, from the state the parent has written, and the
    // number of files the run wrote.
    std::vector<std::string> reference(const std::vector<std::function<void()>>& steps, int& writes) {
        Child child = fork([&] {
            int count = 0;
            engine::FileUtils::getInstance()->setAfterWriteForTesting([&count](const std::string&) { ++count; });
            json states = json::array({diskState(folder())});
            for (const auto& step : steps) {
                step();
                for (int i = 0; i < kFramesPerStep; ++i) {
                    tick();
                    const int written = count;  // reading the disk writes nothing but a recovery
                    states.push_back(diskState(folder()));
                    count = written;
                }
            }
            return json{{"states", states}, {"writes", count}}.dump();
        });
        EXPECT_GT(child.pid, 0);
        readAll(child.ready);
        const std::string out = readAll(child.output);
        ::close(child.ready);
        ::close(child.output);
        reap(child.pid);
        const json parsed = json::parse(out, nullptr, false);
        EXPECT_TRUE(parsed.is_object() && parsed["states"].is_array()) << out;
        if (!parsed.is_object() || !parsed["states"].is_array()) {
            return {};
        }
        writes = parsed["writes"].get<int>();
        return parsed["states"].get<std::vector<std::string>>();
    }

    // The steps run again and again in children killed at random moments: right after a random
    // one of the run's file writes (where a change split over two files shows), or at a random
    // time of the run. Each relaunch must find one of the reference's states.
    void killAtRandom(const std::string& kind, const std::vector<std::function<void()>>& steps) {
        SCOPED_TRACE(kind);
        // Everything the parent holds is on the disk before the first fork, and stays so.
        frames(2);
        const std::map<std::string, std::string> saved = snapshotFolder();
        int writes = 0;
        const std::vector<std::string> states = reference(steps, writes);
        ASSERT_GT(states.size(), 1u);
        EXPECT_NE(states.front(), states.back()) << "the steps buy something";
        ASSERT_GT(writes, 0);
        restoreFolder(saved);

        // The run's length, measured once, bounds the moment of a timed kill.
        const auto started = std::chrono::steady_clock::now();
        Child timed = fork([&] {
            runSteps(steps);
            return std::string("done");
        });
        readAll(timed.ready);
        EXPECT_EQ(readAll(timed.output), "done");
        reap(timed.pid);
        const auto runMicros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        ::close(timed.ready);
        ::close(timed.output);
        restoreFolder(saved);

        std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(kind)));
        std::uniform_int_distribution<int> boundary(1, writes);
        std::uniform_int_distribution<long long> moment(0, runMicros);
        for (int k = 0; k < kKillsPerKind; ++k) {
            const bool atAWrite = k % 2 == 0;
            const int lastWrite = boundary(random);
            Child child = fork([&] {
                if (atAWrite) {
                    int count = 0;
                    engine::FileUtils::getInstance()->setAfterWriteForTesting([&count, lastWrite](const std::string&) {
                        if (++count == lastWrite) {
                            ::raise(SIGKILL);
                        }
                    });
                }
                runSteps(steps);
                return std::string("idle");
            });
            ASSERT_GT(child.pid, 0);
            char ready = 0;
            EXPECT_EQ(::read(child.ready, &ready, 1), 1);
            if (atAWrite) {
                // Its own write kills it, which ends the pipe; a run that wrote less answers "idle".
                readAll(child.output);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            }
            ::kill(child.pid, SIGKILL);
            reap(child.pid);
            ::close(child.ready);
            ::close(child.output);
            const std::string after = diskState(folder());
            EXPECT_NE(std::find(states.begin(), states.end(), after), states.end())
                << "kill " << k << (atAWrite ? " after write " + std::to_string(lastWrite) : std::string(" timed"))
                << ": a relaunch reads a state no whole frame left:\n"
                << after;
            restoreFolder(saved);
        }
    }

    // The writable folder's files, to start each child from the same disk.
    std::map<std::string, std::string> snapshotFolder() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                files[entry.path().filename().string()] = text.str();
            }
        }
        return files;
    }
    void restoreFolder(const std::map<std::string, std::string>& files) const {
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.is_regular_file() && files.count(entry.path().filename().string()) == 0) {
                fs::remove(entry.path());
            }
        }
        for (const auto& [name, text] : files) {
            std::ofstream(folder_ / name, std::ios::binary | std::ios::trunc) << text;
        }
    }
};

TEST_F(PurchaseKillTest, EveryRelaunchHasPaidExactlyOnceForExactlyWhatItOwns) {
    setBalance(kCoin, 100000);
    setBalance(kDollar, 10000000);

    {
        engine::RefPtr<fortara::TankUpgradeDialog> dialog(fortara::DialogFactory::createTankUpgradeDialog());
        ASSERT_NE(dialog, nullptr);
        dialog->show(qv::stagekit::Dialog::TopLevel);
        step(0.5f);
        std::vector<std::function<void()>> tanks;
        for (int i = 0; i < kStepsPerKind; ++i) {
            tanks.push_back([dialog] {
                dialog->onNextTankClicked(nullptr);
                dialog->onButtonBuyClicked();
            });
        }
        killAtRandom("tanks in the upgrade dialog", tanks);

        std::vector<std::function<void()>> levels;
        for (int i = 0; i < kStepsPerKind; ++i) {
            const fortara::UpgradeType stat = static_cast<fortara::UpgradeType>(i % 4);
            levels.push_back([dialog, stat] { dialog->onButtonUpgradeClicked(dialog->getUpgradeButton(stat)); });
        }
        killAtRandom("stat levels in the upgrade dialog", levels);
        dialog->hide();
        step(0.5f);
    }
    {
        engine::RefPtr<fortara::ShopDialog> shop(fortara::DialogFactory::createShopDialog());
        ASSERT_NE(shop, nullptr);
        shop->showTabTank();
        shop->show(qv::stagekit::Dialog::TopLevel);
        step(0.5f);
        // The tank tab sits in the scroll view of the shop's content area.
        ASSERT_EQ(shop->getContentItems()->getChildrenCount(), 1u);
        auto* view = dynamic_cast<engine::ui::ScrollView*>(shop->getContentItems()->getChildren().front());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->getInnerContainer()->getChildrenCount(), 1u);
        auto* layer = dynamic_cast<fortara::ShopTankLayer*>(view->getInnerContainer()->getChildren().front());
        ASSERT_NE(layer, nullptr);
        std::vector<std::function<void()>> tanks;
        for (int tank = 9; tank < 9 + kStepsPerKind; ++tank) {
            tanks.push_back([layer, tank] { layer->buyItemTank(1000 + tank, tank); });
        }
        killAtRandom("tanks in the shop", tanks);
        shop->hide();
        step(0.5f);
    }
    {
        json table = fortara::Preferences::getInstance().getDataAchievements();
        for (auto& row : table) {
            row["ProcessPresent"] = 1000000;
        }
        qv::set<saved::Achievements>(fortara::SavedTables::store(table));
        engine::RefPtr<fortara::AchievementDialog> dialog(fortara::DialogFactory::createAchievementDialog());
        ASSERT_NE(dialog, nullptr);
        dialog->show(qv::stagekit::Dialog::TopLevel);
        step(0.5f);
        std::vector<std::function<void()>> claims;
        for (int i = 0; i < kStepsPerKind / 2; ++i) {
            claims.push_back([dialog] { dialog->onButtonClaimDestroyTankClicked(); });
            claims.push_back([dialog] { dialog->onButtonClaimPassLevelClicked(); });
        }
        killAtRandom("achievement claims", claims);
        dialog->hide();
        step(0.5f);
    }
    {
        qv::set<saved::RankRewardDay>(std::int64_t{0});
        engine::RefPtr<fortara::UserInfoDialog> dialog(fortara::DialogFactory::createUserInfoDialog());
        ASSERT_NE(dialog, nullptr);
        dialog->show(qv::stagekit::Dialog::TopLevel);
        step(0.5f);
        killAtRandom("the daily rank reward", {[dialog] { dialog->onBtnClaimClicked(); }});
        dialog->hide();
        step(0.5f);
    }
    {
        // Bought, unlocked at once for coins and opened: the price, the slot and the crate's
        // reward (paid while its dialog is built) each change both files.
        engine::RefPtr<fortara::CrateLayer> crates(fortara::CrateLayer::openNode());
        ASSERT_NE(crates, nullptr);
        ASSERT_GE(crates->getSaleCrates().size(), 2u);
        ASSERT_EQ(crates->getSlotCrates().size(), 5u);
        scene_->addChild(crates.get());
        step(1.f);
        auto slot = std::make_shared<int>(-1);
        std::vector<std::function<void()>> opened;
        for (std::size_t kind : {std::size_t{0}, std::size_t{1}}) {
            opened.push_back([crates, slot, kind] {
                *slot = fortara::CrateItem::getAvailableSlotIndex();
                crates->setSelectedCrate(crates->getSaleCrates()[kind]);
                crates->onBuyClicked();
            });
            opened.push_back([crates, slot] {
                if (*slot < 0) {
                    return;
                }
                crates->setSelectedCrate(crates->getSlotCrates()[static_cast<std::size_t>(*slot)]);
                crates->onBeginUnlockClicked();
                crates->onGetNowClicked();
            });
            opened.push_back([crates] { crates->onOpenClicked(); });
        }
        killAtRandom("crates bought, unlocked at once and opened", opened);
        crates->removeFromParent();
        step(0.5f);
    }
    {
        qv::set<saved::MilitaryRank>(std::int64_t{2});
        std::vector<std::function<void()>> promotions;
        for (int i = 0; i < kStepsPerKind; ++i) {
            promotions.push_back([] {
                fortara::RankUpDialog* promotion = fortara::DialogFactory::createRankUpDialog();
                if (promotion != nullptr) {
                    promotion->show(qv::stagekit::Dialog::TopLevel);
                    promotion->onBtnClaimClicked(nullptr);
                }
            });
        }
        killAtRandom("promotions", promotions);
    }
}

}  // namespace
}  // namespace fortara_test
