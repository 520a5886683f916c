// The stage map as a device runs it: the battle scene's fixture (the build's sheets, stage maps,
// layout files and strings, frames on the manual clock, a seam Java side) with the map's sheet,
// the wallet, the open events noted as "from -> to", and helpers that push the map over the
// base scene, run it to idle, read its page and find the dialogs it shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/components/MapWidget.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "fortara/scenes/BattleSceneFixture.h"
#include "iap/IAPManager.h"
#include "managers/Preferences.h"
#include "scenes/GateLayer.h"
#include "scenes/MapLayer.h"

namespace fortara_test {

// Every open event as "from -> to".
class OpenEvents : public fortara::AnalyticsInterface {
public:
    explicit OpenEvents(Calls& events) : events_(events) {}
    void trackScreen(const std::string&) const override {}
    void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
    void trackEvent(const fortara::Bundle& bundle) override {
        using Key = fortara::config::analytics::defaultvalue::KEYS;
        if (bundle.getDataByKey(Key::Action) == "track_open") {
            events_.push_back(bundle.getDataByKey(Key::Category) + " -> " + bundle.getDataByKey(Key::Label));
        }
    }
    void trackGameStart(const std::string&, const std::string&) const override {}
    void trackGameEnd(const std::string&, const std::string&, std::int32_t) const override {}
    void trackConversion(const std::string&) const override {}
    void setUserProperty(const std::string&, const std::string&) const override {}

private:
    Calls& events_;
};

class MapTest : public BattleSceneTest {
protected:
    // The entry's slide and gate opening, then a little more.
    static constexpr float kEntrySeconds = fortara::MapLayer::kSlideSeconds + fortara::MapLayer::kGateSeconds + 0.2f;
    // A page turn: close, pause, open, then a little more.
    static constexpr float kTurnSeconds =
        2 * fortara::MapLayer::kGateSeconds + fortara::MapLayer::kPageTurnPauseSeconds + 0.2f;

    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = BattleSceneTest::sheets();
        all.insert(all.end(), {"map-sheet", "loading-sheet"});
        return all;
    }

    void SetUp() override {
        BattleSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fortara::ServiceLocator::registerAnalytics(std::make_unique<OpenEvents>(opens_));
        fortara::IAPManager::getInstance().initialize();
    }

    // The map for the focus pushed over the base scene, its first frame run.
    fortara::MapLayer* pushMap(int focus) {
        engine::Scene* scene = fortara::MapLayer::scene(focus);
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        director_->pushScene(scene);
        frames(1);
        EXPECT_EQ(director_->getRunningScene(), scene);
        return dynamic_cast<fortara::MapLayer*>(scene->getChildByTag(fortara::MapLayer::kRootTag));
    }
    // Pushed and through its entry: idle, the gate open.
    fortara::MapLayer* pushIdle(int focus) {
        fortara::MapLayer* map = pushMap(focus);
        run(kEntrySeconds);
        return map;
    }

    // The stages the page shows, in the container's order.
    static std::vector<int> page(fortara::MapLayer* map) {
        std::vector<int> stages;
        for (engine::Node* child : map->getMapsWidget()->getChildren()) {
            if (auto* thumbnail = dynamic_cast<fortara::MapWidget*>(child)) {
                stages.push_back(thumbnail->getLevelNo());
            }
        }
        return stages;
    }
    static std::vector<int> stages(int first, int last) {
        std::vector<int> out;
        for (int stage = first; stage <= last; ++stage) {
            out.push_back(stage);
        }
        return out;
    }

    static void open(int stage, bool isOpen = true) {
        qv::set<fortara::saved::StageOpen>(isOpen, static_cast<std::uint64_t>(stage));
    }

    static int gate(fortara::MapLayer* map) { return map->getGateLayer()->getGateState(); }
    bool mapRunning(fortara::MapLayer* map) const { return director_->getRunningScene() == map->getParent(); }

    // Every node of type T under the running scene (the dialogs' containers included).
    template <class T>
    std::vector<T*> shown() const {
        std::vector<T*> found;
        collect(director_->getRunningScene(), found);
        return found;
    }
    template <class T>
    static void collect(engine::Node* node, std::vector<T*>& found) {
        if (!node) {
            return;
        }
        if (auto* match = dynamic_cast<T*>(node)) {
            found.push_back(match);
        }
        for (engine::Node* child : node->getChildren()) {
            collect(child, found);
        }
    }

    // The first button under a side widget.
    static engine::ui::Button* buttonIn(engine::Node* widget) {
        for (engine::Node* child : widget->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
                return button;
            }
        }
        return nullptr;
    }
    // The left widget's button that is not home.
    static engine::ui::Button* backwardButton(fortara::MapLayer* map) {
        for (engine::Node* child : map->getLeftWidget()->getChildren()) {
            auto* button = dynamic_cast<engine::ui::Button*>(child);
            if (button && button != map->getHomeButton()) {
                return button;
            }
        }
        return nullptr;
    }

    std::size_t clicks() const {
        std::size_t count = 0;
        for (const auto& call : audio_) {
            count += call == "effect 8" ? 1 : 0;
        }
        return count;
    }

    Calls opens_;
};

}  // namespace fortara_test
