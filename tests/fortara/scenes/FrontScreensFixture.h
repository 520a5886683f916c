// The about screen and the high-score table as a device runs them: the main menu's fixture (the
// build's sheets, layouts and strings, frames on the manual clock, a seam Java side, the open
// events) with the two screens' sheets, an application whose URL opener hands every link to a
// recording launcher, and helpers that push either screen and read what it shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fortara/scenes/MenuFixture.h"
#include "scenes/AboutLayer.h"
#include "scenes/GateLayer.h"
#include "scenes/HighScoresLayer.h"

namespace fortara_test {

class LinkApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class FrontScreenTest : public MenuTest {
protected:
    // The entry's slide and gate opening, then a little more.
    static constexpr float kEntrySeconds = fortara::AboutLayer::kSlideSeconds + fortara::AboutLayer::kGateSeconds + 0.2f;
    // The leave: the gate closing, then the slide out, then a little more.
    static constexpr float kLeaveSeconds = fortara::AboutLayer::kGateSeconds + fortara::AboutLayer::kSlideSeconds + 0.2f;

    std::vector<std::string> sheets() const override {
        std::vector<std::string> all = MenuTest::sheets();
        all.insert(all.end(), {"map-sheet", "about-sheet"});
        return all;
    }

    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        engine::UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            links_.push_back(argv.back());
            return accepts_(argv.back());
        });
        base_ = engine::Scene::create();
        director_->runWithScene(base_.get());
        frames(1);
    }
    void TearDown() override {
        engine::UrlOpener::setLauncherForTesting(nullptr);
        base_ = nullptr;
        MenuTest::TearDown();
    }

    // The screen's scene pushed over the base scene, its first frame run; the layer tagged 255.
    template <class T>
    T* push(engine::Scene* scene) {
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        director_->pushScene(scene);
        frames(1);
        EXPECT_EQ(director_->getRunningScene(), scene);
        return dynamic_cast<T*>(scene->getChildByTag(T::kRootTag));
    }
    fortara::AboutLayer* pushAbout() { return push<fortara::AboutLayer>(fortara::AboutLayer::scene()); }
    fortara::HighScoresLayer* pushTable() { return push<fortara::HighScoresLayer>(fortara::HighScoresLayer::scene()); }

    // The buttons under a node, in the layout's order.
    static std::vector<engine::ui::Button*> buttonsUnder(engine::Node* node) {
        std::vector<engine::ui::Button*> found;
        for (engine::Node* child : node->getChildren()) {
            if (auto* button = dynamic_cast<engine::ui::Button*>(child)) {
                found.push_back(button);
            }
            const auto deeper = buttonsUnder(child);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
        return found;
    }

    // One drawn row of the table: its date and score texts and their points.
    struct ShownRow {
        engine::ui::Text* date = nullptr;
        engine::ui::Text* score = nullptr;
    };
    // The table's rows top to bottom, paired by height.
    static std::vector<ShownRow> shownRows(fortara::HighScoresLayer* table) {
        std::vector<ShownRow> rows;
        const float centreX = table->getContentSize().width * 0.5f;
        for (engine::Node* child : table->getContentWidget()->getChildren()) {
            auto* text = dynamic_cast<engine::ui::Text*>(child);
            if (!text) {
                continue;
            }
            auto row = std::find_if(rows.begin(), rows.end(), [&](const ShownRow& r) {
                engine::ui::Text* any = r.date ? r.date : r.score;
                return std::abs(any->getPositionY() - text->getPositionY()) < 0.01f;
            });
            if (row == rows.end()) {
                rows.emplace_back();
                row = rows.end() - 1;
            }
            (text->getPositionX() < centreX ? row->date : row->score) = text;
        }
        std::sort(rows.begin(), rows.end(), [](const ShownRow& a, const ShownRow& b) {
            return (a.date ? a.date : a.score)->getPositionY() > (b.date ? b.date : b.score)->getPositionY();
        });
        return rows;
    }

    LinkApplication application_;
    std::vector<std::string> links_;
    std::function<bool(const std::string&)> accepts_ = [](const std::string&) { return true; };
    engine::RefPtr<engine::Scene> base_;
};

}  // namespace fortara_test
