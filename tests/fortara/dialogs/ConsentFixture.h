// The privacy and rate dialogs over a running scene: the dialog fixture plus the engine's URL
// opener in test mode, which notes every page opened with the frame it was opened in, the
// frame counter the tests step, and a finder for a layout's translated buttons by their key.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"
#include "engine/scene/Node.h"
#include "fortara/dialogs/DialogFixture.h"
#include "sprites/MultilingualButton.h"

namespace fortara_test {

// The pop-out's show and hide, in frames.
constexpr int kShowFrames = 18;
constexpr int kHideFrames = 12;

class ConsentDialogTest : public DialogTest {
protected:
    struct Opened {
        std::vector<std::string> argv;
        int frame;
    };

    void SetUp() override {
        DialogTest::SetUp();
        engine::UrlOpener::setLauncherForTesting([this](const std::vector<std::string>& argv) {
            opened_.push_back({argv, frame_});
            return true;
        });
    }
    void TearDown() override {
        engine::UrlOpener::setLauncherForTesting({});
        DialogTest::TearDown();
    }

    // Frames counted, so a page's opening can be placed.
    void stepFrames(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame_;
            frame();
        }
    }

    // The first translated button under the node whose key is the given one.
    static fortara::MultilingualButton* buttonWithKey(engine::Node* node, const std::string& key) {
        if (auto* button = dynamic_cast<fortara::MultilingualButton*>(node); button && button->getKey() == key) {
            return button;
        }
        for (engine::Node* child : node->getChildren()) {
            if (fortara::MultilingualButton* found = buttonWithKey(child, key)) {
                return found;
            }
        }
        return nullptr;
    }

    static bool inScene(const qv::stagekit::Dialog* dialog) {
        return dialog->getContainer() && dialog->getContainer()->getParent();
    }

    std::vector<Opened> opened_;
    int frame_ = 0;
};

}  // namespace fortara_test
