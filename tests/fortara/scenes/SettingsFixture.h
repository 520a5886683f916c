// The settings screen as a device runs it: the main menu's fixture (the build's sheets, layouts
// and string tables, frames on the manual clock, saved data in the test's folder, events noted
// as "action / category / label", a seam Java side logged out) with helpers that open the
// settings through the menu's button, run them until the gate is open, read their rows and
// answer the social log-in.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "Utils.h"
#include "fortara/scenes/MenuFixture.h"
#include "managers/LanguageSwitcher.h"
#include "scenes/GateLayer.h"
#include "scenes/SettingsLayer.h"
#include "sprites/MultilingualText.h"

namespace fortara_test {

class SettingsTest : public MenuTest {
protected:
    // The panel's slide and the gate's opening, then a little more.
    static constexpr float kEntrySeconds =
        fortara::SettingsLayer::kSlideSeconds + fortara::SettingsLayer::kGateSeconds + 0.2f;

    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = MenuTest::sheets();
        all.insert(all.end(), {"map-sheet", "loading-sheet"});
        return all;
    }

    // The menu's settings button after the menu's entry; the settings pushed and entered, the
    // gate left as `open` says.
    fortara::SettingsLayer* openSettings(bool open = true) {
        if (!openMenu()) {
            return nullptr;
        }
        runEntry();
        menu()->onSettingClicked();
        run(kSlideSeconds + 0.05f);
        if (open) {
            run(kEntrySeconds);
        }
        return settings();
    }

    fortara::SettingsLayer* settings() const {
        engine::Scene* running = director_->getRunningScene();
        return running ? dynamic_cast<fortara::SettingsLayer*>(running->getChildByTag(fortara::SettingsLayer::kRootTag))
                       : nullptr;
    }

    static std::string key(fortara::MultilingualText* text) {
        return text && text->getKey() ? *text->getKey() : std::string("(none)");
    }
    // The name among `names` whose cached frame the sprite shows.
    static std::string frameOf(engine::Sprite* sprite) {
        static const char* const names[] = {"check.png",      "uncheck.png",     "en.png",          "pt.png",
                                            "ru.png",         "es.png",          "th.png",          "tr.png",
                                            "vi.png",         "easy_star.png",   "medium_star.png", "hard_star.png",
                                            "btn_joystick.png", "btn_D_pad.png", "tank-gp01_1.png", "tank-yp01_1.png"};
        for (const char* name : names) {
            engine::SpriteFrame* cached = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            if (sprite && cached && sprite->isFrameDisplayed(cached)) {
                return name;
            }
        }
        return "(none)";
    }
    static engine::MenuItemToggle* toggleIn(engine::Menu* menu) {
        if (!menu || menu->getChildren().size() != 1) {
            return nullptr;
        }
        return dynamic_cast<engine::MenuItemToggle*>(menu->getChildren().front());
    }
    // The toggle's shown picture: the frame of its selected item's normal image.
    static std::string toggleFrame(engine::Menu* menu) {
        engine::MenuItemToggle* toggle = toggleIn(menu);
        auto* item = toggle ? dynamic_cast<engine::MenuItemSprite*>(toggle->getSelectedItem()) : nullptr;
        return item ? frameOf(dynamic_cast<engine::Sprite*>(item->getNormalImage())) : std::string("(none)");
    }

    // The settings' click events, as "category / button".
    std::vector<std::string> settingClicks() const {
        std::vector<std::string> out;
        const std::string prefix = "track_click / scene_setting / ";
        for (const std::string& event : events_) {
            if (event.rfind(prefix, 0) == 0) {
                out.push_back(event.substr(prefix.size()));
            }
        }
        return out;
    }

    // The Java part's answer to the last log-in: "onSuccess", "onFailure" or "onCancel".
    static void answerLogIn(const std::string& outcome) {
        const std::vector<std::string> sent = javaSide().sent("Facebook_logIn");
        ASSERT_FALSE(sent.empty());
        const int tag = nlohmann::json::parse(sent.back()).at("tag").get<int>();
        const std::string handler = "FacebookLoginDelegate_" + outcome + "_" + std::to_string(tag);
        ASSERT_TRUE(javaSide().hasHandler(handler)) << handler;
        javaSide().callCpp(handler, outcome == "onSuccess" ? R"({"applicationId":"1","token":"tok-1","userId":"7"})" : "");
    }

    static bool covered() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running && running->getChildByName(fortara::Utils::kLoadingLayerName) != nullptr;
    }
};

}  // namespace fortara_test
