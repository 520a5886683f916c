// A layout-file text whose string is a translation key: it shows the key's text in the current
// language, in that language's font, and follows every language change. Layout files name it
// "MultilingualText" and give the key in the custom property "multilingual_key".
#pragma once

#include "engine/ui/Text.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiTextLoader.h"
#include "qv/stagekit/language/MultilingualDelegate.h"

namespace fortara {

class MultilingualText : public engine::ui::Text, public qv::MultilingualDelegate {
public:
    using Loader = qv::GenericLoader<MultilingualText, qv::UiTextLoader>;
    static constexpr const char* kClassName = "MultilingualText";

    // Bound to the game's language switcher; none when the text cannot be made.
    static MultilingualText* create();
    // The layout-file loader whose nodes are create().
    static Loader* createLoader();

    // After the layout file: checks that it gave a key, and makes the text shrink to its box.
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    std::string getDescription() const override { return kClassName; }

protected:
    MultilingualText() = default;
    bool init() override;
};

}  // namespace fortara
