/*
 * Makes a text widget whose string is written by a callback: init hands the delegate the language
 * switcher and that callback, and onNodeLoaded sets how the label overflows once the layout is
 * read.
 */
#include "sprites/MultilingualText.h"

#include "managers/LanguageSwitcher.h"

namespace fortara {

MultilingualText* MultilingualText::create() {
    auto* text = new MultilingualText();
    if (!text->init()) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

MultilingualText::Loader* MultilingualText::createLoader() {
    return Loader::create([] { return MultilingualText::create(); });
}

bool MultilingualText::init() {
    if (!Text::init()) {
        return false;
    }
    auto& switcher = LanguageSwitcher::getInstance();
    setSwitcher(&switcher);
    setTextCallback([this, &switcher](const std::string& text) {
        // Asked for at each call, so font and string change together with the language.
        setFontName(switcher.getSuitableFontName());
        setString(text);
    });
    return true;
}

void MultilingualText::onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) {
    MultilingualDelegate::onNodeLoaded(node, loader);
    getVirtualRenderer()->setOverflow(engine::Label::Overflow::SHRINK);
}

}  // namespace fortara
