// A layout-file extended button whose title is a translation key: the title shows the key's
// text in the current language and its font, follows every language change and shrinks to fit
// 90 % of the button's width. Layout files name it "MultilingualButton" and give the key in the
// custom property "multilingual_key".
#pragma once

#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/QVButton.h"
#include "qv/stagekit/UiButtonLoader.h"
#include "qv/stagekit/language/MultilingualDelegate.h"

namespace fortara {

class MultilingualButton : public qv::detail::ButtonEx, public qv::MultilingualDelegate {
public:
    using Loader = qv::GenericLoader<MultilingualButton, qv::UiButtonLoader>;
    static constexpr const char* kClassName = "MultilingualButton";
    // Share of the button's width the title may take.
    static constexpr float kTitleWidthShare = 0.9f;

    // Bound to the game's language switcher; none when the button cannot be made.
    static MultilingualButton* create();
    // The layout-file loader whose nodes are create().
    static Loader* createLoader();

    // After the layout file: checks that it gave a key, and fits the title into the button.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    std::string getDescription() const override { return kClassName; }

protected:
    MultilingualButton() = default;
    bool init() override;
};

}  // namespace fortara
