/*
 * Builds a text that starts invisible, puts it into the running scene and plays its whole life as
 * one action sequence. Two maps under the same tag tie this together: the anchor carries the
 * actions and stays for later popups, while the other map holds the latest popup even after it has
 * left the scene. A new popup therefore first stops the anchor's actions, then detaches the old
 * text, then takes its place in the map.
 */
#include "managers/PopupManager.h"

#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/Dialog.h"
#include "sprites/MultilingualText.h"

namespace fortara {

PopupManager& PopupManager::getInstance() {
    static PopupManager manager;
    return manager;
}

// The map keeps a reference to each anchor, so a tag has the same node every time and the actions
// of an earlier popup can be found through it.
engine::Node* PopupManager::anchorFor(const std::string& tag) {
    auto found = anchors_.find(tag);
    if (found == anchors_.end()) {
        found = anchors_.emplace(tag, engine::RefPtr<engine::Node>(engine::Node::create())).first;
    }
    return found->second.get();
}

void PopupManager::addPopupText(const std::string& tag, const std::string& key,
                                const engine::Vec2& position) {
    addPopupText(tag, key, {}, position);
}

void PopupManager::addPopupText(const std::string& tag, const std::string& key,
                                const std::vector<std::string>& arguments, const engine::Vec2& position) {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (scene == nullptr) {
        qv::core::Logger::getSystemLogger().warn("PopupManager: no running scene for \"%s\"", key.c_str());
        return;
    }
    engine::Node* anchor = anchorFor(tag);

    // One live popup per tag: the old one's actions stop with it.
    director->getActionManager()->removeAllActionsFromTarget(anchor);
    // An old popup that has finished is still in the map but has no parent, so there is nothing
    // left to detach.
    const auto old = popups_.find(tag);
    if (old != popups_.end() && old->second && old->second->getParent() != nullptr) {
        old->second->removeFromParent();
    }

    MultilingualText* popup = MultilingualText::create();
    if (popup == nullptr) {
        return;
    }
    popup->setFontSize(kFontSize);
    popup->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
    popup->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(1, -1), 0);
    popup->setKey(key);
    popup->setFormat(arguments);
    popup->setTextHorizontalAlignment(engine::TextHAlignment::CENTER);
    popup->setTextVerticalAlignment(engine::TextVAlignment::CENTER);
    popup->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    // Scale and opacity start at 0 because the first actions grow and fade the text in from there.
    popup->setScale(0.f);
    popup->setOpacity(0);
    popup->setPosition(position);
    popups_[tag] = popup;

    // One above the dialogs' container, so the text is drawn over an open dialog.
    scene->addChild(popup, qv::stagekit::Dialog::ContainerLocalZOrder + 1);

    // The spawn runs fade and growth side by side, so they count once: 0.15 + 2 + 0.5 seconds
    // until the last step detaches the popup.
    auto* life =
        engine::Sequence::create(engine::Spawn::create(engine::FadeIn::create(kPopInSeconds),
                                                       engine::ScaleTo::create(kPopInSeconds, 1.f)),
                                 engine::MoveBy::create(kDriftSeconds, engine::Vec2(0.f, kDriftPoints)),
                                 engine::FadeOut::create(kFadeOutSeconds), engine::RemoveSelf::create());
    // The actions change the popup but are registered under the anchor, which is why a replacement
    // stops them through the anchor.
    director->getActionManager()->addAction(engine::TargetedAction::create(popup, life), anchor, false);
}

// Gives null for a tag that has never shown a popup.
MultilingualText* PopupManager::getPopupText(const std::string& tag) const {
    const auto found = popups_.find(tag);
    return found == popups_.end() ? nullptr : found->second.get();
}

}  // namespace fortara
