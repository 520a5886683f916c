/*
 * Makes a button whose title is written by a callback: init hands the delegate the language
 * switcher and that callback, and onNodeLoaded fits the title once the layout has given the button
 * its size.
 */
#include "sprites/MultilingualButton.h"

#include "managers/LanguageSwitcher.h"

namespace fortara {

MultilingualButton* MultilingualButton::create() {
    auto* button = new MultilingualButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

MultilingualButton::Loader* MultilingualButton::createLoader() {
    return Loader::create([] { return MultilingualButton::create(); });
}

bool MultilingualButton::init() {
    if (!ButtonEx::init()) {
        return false;
    }
    auto& switcher = LanguageSwitcher::getInstance();
    setSwitcher(&switcher);
    setTextCallback([this, &switcher](const std::string& text) {
        // The font is asked for at each call, since it depends on the current language.
        setTitleFontName(switcher.getSuitableFontName());
        setTitleText(text);
    });
    return true;
}

void MultilingualButton::onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) {
    MultilingualDelegate::onNodeLoaded(node, loader);
    engine::Label* title = getTitleLabel();
    if (title == nullptr) {
        return;
    }
    const engine::Size size = getContentSize();
    // A button of 200 by 60 gives its title a box of 180 by 60.
    title->setDimensions(size.width * kTitleWidthShare, size.height);
    title->setOverflow(engine::Label::Overflow::SHRINK);
    title->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
}

}  // namespace fortara
