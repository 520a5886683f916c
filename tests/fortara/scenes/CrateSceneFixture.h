// The crate screen as a device reaches it: the main menu's fixture with the shop and map sheets,
// the wallet and the saved crates in the test's folder, the wall clock of the manual clock seam,
// and the screen opened by a finger on the menu's crate button. Slots are written as the game
// writes them; item events are noted with all their parameters.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "constants/Crates.h"
#include "dialogs/InfoDialog.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "fortara/scenes/MenuFixture.h"
#include "iap/GStoreAssets.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "scenes/CrateLayer.h"
#include "scenes/GateLayer.h"
#include "sprites/CrateItem.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {

// Opens as "action / category / label"; item events as
// "track_item / category / result / sink / source / item name".
class CrateEvents : public fortara::AnalyticsInterface {
public:
    explicit CrateEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        const std::string action = bundle.getDataByKey(Key::Action);
        std::string line = action + " / " + bundle.getDataByKey(Key::Category) + " / ";
        if (action == "track_item") {
            line += bundle.getDataByKey(Key::Result) + " / " + bundle.getDataByKey(Key::SinkType) + " / " +
                    bundle.getDataByKey(Key::SourceType) + " / " + bundle.getDataByKey(Key::ItemName);
        } else {
            line += bundle.getDataByKey(Key::Label) + bundle.getDataByKey(Key::ButtonName);
        }
        events_.push_back(line);
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class CrateSceneTest : public MenuTest {
protected:
    using CrateType = fortara::CrateType;
    using UnlockState = fortara::UnlockState;
    static inline const std::string kCoins{fortara::GStoreAssets::CoinCurrencyItemId};
    static inline const std::string kDollars{fortara::GStoreAssets::DollarItemId};
    // 2023-11-14 in epoch seconds.
    static constexpr std::int64_t kToday = 1'700'000'000;
    // The side widget's slide in, then the gate's opening, then a little more.
    static constexpr float kEntrySeconds = fortara::CrateLayer::kSlideSeconds + fortara::CrateLayer::kGateSeconds + 0.2f;
    static constexpr int kDialogFrames = 20;

    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = MenuTest::sheets();
        all.insert(all.end(), {"map-sheet", "shop-sheet"});
        return all;
    }

    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fortara::ServiceLocator::deregisterAnalytics();
        fortara::ServiceLocator::registerAnalytics(std::make_unique<CrateEvents>(events_));
        fortara::IAPManager::getInstance().initialize();
        setNow(kToday);
        setBalance(kCoins, 0);
        setBalance(kDollars, 0);
    }

    void setNow(std::int64_t seconds) { clock_.setWallClockMicros(seconds * 1'000'000 + 250'000); }
    std::int64_t now() const { return clock_.wallClockMicros() / 1'000'000; }

    static void setBalance(const std::string& item, std::int32_t amount) {
        fortara::IAPManager& wallet = fortara::IAPManager::getInstance();
        wallet.takeItemBalance(item, wallet.getItemBalance(item));
        wallet.giveItemBalance(item, amount);
    }
    static std::int32_t balance(const std::string& item) {
        return fortara::IAPManager::getInstance().getItemBalance(item);
    }

    // One slot as the game stores it.
    struct Slot {
        CrateType type = CrateType::None;  // None: an empty slot (of a bronze record)
        UnlockState state = UnlockState::Locked;
        // Seconds since the unlock began, for an unlocking crate.
        std::int64_t unlockingFor = 0;
    };
    static Slot empty() { return {}; }
    static Slot locked(CrateType type) { return {type, UnlockState::Locked, 0}; }
    static Slot ready(CrateType type) { return {type, UnlockState::Ready, 0}; }
    static Slot unlocking(CrateType type, std::int64_t seconds = 60) { return {type, UnlockState::Unlocking, seconds}; }

    void setSlots(const std::vector<Slot>& slots, std::vector<int> keys = {0, 0, 0, 0, 0}) {
        nlohmann::json crates = nlohmann::json::array();
        nlohmann::json table = nlohmann::json::array();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            const bool collected = s.type != CrateType::None;
            const CrateType kind = collected ? s.type : CrateType::Bronze;
            std::int64_t start = 0;
            if (collected && s.state == UnlockState::Ready) {
                start = static_cast<std::int64_t>(fortara::CrateUnlockSeconds.at(kind)) + 1;
            } else if (collected && s.state == UnlockState::Unlocking) {
                start = now() - s.unlockingFor;
            }
            crates.push_back({{"a0", static_cast<int>(kind)},
                              {"a1", collected},
                              {"a2", start},
                              {"a3", 0u},
                              {"a4", static_cast<unsigned>(i)}});
            table.push_back(collected ? static_cast<int>(s.type) : 6);
        }
        qv::set<fortara::saved::Crates>(crates.dump());
        qv::set<fortara::saved::CrateSlots>(table.dump());
        qv::set<fortara::saved::CrateKeys>(nlohmann::json(keys).dump());
    }
    static std::string slotTable() { return qv::get<fortara::saved::CrateSlots>(); }
    static std::string crateItems() {
        return qv::get<fortara::saved::Crates>() + " " + qv::get<fortara::saved::CrateKeys>() + " " + slotTable();
    }

    static engine::ui::Button* namedButton(engine::Node* node, const std::string& name) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child); button && button->getName() == name) {
                return button;
            }
            if (engine::ui::Button* deeper = namedButton(child, name)) {
                return deeper;
            }
        }
        return nullptr;
    }

    // The menu's entry, a finger on its crate button, the slide out and the screen's entry.
    fortara::CrateLayer* openCrates() {
        fortara::MenuLayer* menu = openMenu();
        EXPECT_NE(menu, nullptr);
        if (!menu) {
            return nullptr;
        }
        runEntry();
        engine::ui::Button* button = namedButton(menu, "onCrateClicked");
        EXPECT_NE(button, nullptr);
        if (!button) {
            return nullptr;
        }
        tapNode(button);
        run(kSlideSeconds + 0.1f);
        fortara::CrateLayer* crates = shownCrates();
        EXPECT_NE(crates, nullptr);
        run(kEntrySeconds);
        events_.clear();
        return crates;
    }
    fortara::CrateLayer* shownCrates() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<fortara::CrateLayer*>(running->getChildByTag(fortara::CrateLayer::kRootTag))
                       : nullptr;
    }

    // A finger on a node, then a frame.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tapNode(node);
        frames(1);
    }
    // The wall clock and the frames run together, a second at a time.
    void live(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            clock_.advance(1.0);
            frames(60);
        }
    }

    static bool shows(engine::Sprite* sprite, std::string_view frame) {
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(frame));
        return sprite && wanted && sprite->isFrameDisplayed(wanted);
    }
    static std::string keyOf(fortara::MultilingualText* text) {
        return text && text->getKey() ? *text->getKey() : "<none>";
    }
    static std::vector<std::string> argumentsOf(fortara::MultilingualText* text) {
        return text && text->getFormatArguments() ? *text->getFormatArguments() : std::vector<std::string>{};
    }

    // Which of the four action buttons show, and which of those are enabled: "buy", "begin",
    // "get-now", "open", each followed by "(off)" when shown disabled.
    static std::string buttons(fortara::CrateLayer* crates) {
        std::string shown;
        const std::pair<const char*, engine::ui::Button*> all[] = {{"buy", crates->getBuyButton()},
                                                                   {"begin", crates->getBeginUnlockButton()},
                                                                   {"get-now", crates->getGetNowButton()},
                                                                   {"open", crates->getOpenButton()}};
        for (const auto& [name, button] : all) {
            if (button && button->isVisible()) {
                shown += (shown.empty() ? "" : " ") + std::string(name) + (button->isEnabled() ? "" : "(off)");
            }
        }
        return shown;
    }

    static fortara::InfoDialog* topMessage() { return top<fortara::InfoDialog>(); }
    static std::string messageKey() {
        fortara::InfoDialog* message = topMessage();
        return message ? keyOf(message->getContentText()) : "<no message>";
    }
    // The first button of the message's button row.
    static engine::ui::Button* messageButton() {
        fortara::InfoDialog* message = topMessage();
        if (!message || !message->getButtonRow()) {
            return nullptr;
        }
        std::vector<engine::ui::Button*> found;
        collectButtons(message->getButtonRow(), found);
        return found.empty() ? nullptr : found.front();
    }
    static void collectButtons(engine::Node* node, std::vector<engine::ui::Button*>& found) {
        for (engine::Node* child : node->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
                found.push_back(button);
            }
            collectButtons(child, found);
        }
    }
};

}  // namespace fortara_test
