/*
 * Builds the pause panel from its layout file, paints its sound and music buttons from the saved
 * settings, and passes play and menu taps on to actions set from outside. The layout reader calls
 * in first: it binds nodes by name, resolves the tap handlers and then reports the load, which
 * paints both switches. On each entry the panel chooses between its ordinary buttons and the
 * instant-app offer, which appears after a delay. Tap handlers do the panel's own steps before the
 * outside action, and leaving the panel resumes the background music.
 */
#include "scenes/PauseLayer.h"

#include <string>
#include <string_view>

#include "StagekitUtils.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/LanguageSwitcher.h"
#include "managers/PlatformAgent.h"
#include "managers/Preferences.h"
#include "online/DataManager.h"
#include "qv/core/Assert.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/Console.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutSelector.h"
#include "services/AdsInterface.h"
#include "services/ClickSound.h"
#include "services/ServiceLocator.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// The layout file names its handlers by these strings, so a string must stay as the file spells it
// even if the method is renamed. onDownloadClicked is not here because its button is made in code
// and calls it through a lambda.
constexpr LayoutSelector<PauseLayer> kSelectors[] = {
    {"PauseLayer::onPlayClicked", &PauseLayer::onPlayClicked},
    {"PauseLayer::onBackMenuClicked", &PauseLayer::onBackMenuClicked},
    {"PauseLayer::onSoundClicked", &PauseLayer::onSoundClicked},
    {"PauseLayer::onMusicClicked", &PauseLayer::onMusicClicked},
};

// The layout's name of a field: the field's name without its leading and trailing underscores.
std::string_view layoutName(std::string_view field) {
    // For "_btnSound" first is 1 and last is 8, so substr(1, 8) gives "btnSound"; for
    // "widgetLeft_" they are 0 and 9, which gives "widgetLeft".
    const auto first = field.find_first_not_of('_');
    // An empty or all-underscore name has nothing left; without this test substr(npos) would
    // throw.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = field.find_last_not_of('_');
    return field.substr(first, last - first + 1);
}

// Takes the node when it is of the field's kind; false (field null) otherwise.
template <class T>
bool take(engine::Node* node, T*& field) {
    // A null node and a node of another kind both give null here, so a failed bind also clears
    // whatever the field held.
    field = dynamic_cast<T*>(node);
    return field != nullptr;
}

void trackClick(const std::string& button) { TrackHelper::getInstance().trackEventClick(PauseLayer::kCategory, button); }

// Runs a copy: the action may replace the panel's own while it runs.
void runCopy(const PauseLayer::Action& action) {
    if (action) {
        // Assigning to a std::function while it runs would destroy the callable and its captures
        // under the running code; the local copy keeps them alive until the call returns.
        PauseLayer::Action copy = action;
        copy();
    }
}

}  // namespace

// ---- building

PauseLayer* PauseLayer::create() {
    auto* panel = new PauseLayer();
    if (!panel->initWithParams()) {
        // autorelease() has not been called yet, so the panel must be freed by hand here.
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

PauseLayer::Loader* PauseLayer::createLoader() {
    return Loader::create([] { return PauseLayer::create(); });
}

bool PauseLayer::initWithParams() {
    // The screen base's result is not what decides: a panel without it still shows.
    SceneBase::init();
    return true;
}

PauseLayer* PauseLayer::node() {
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    // Must be registered before the file is read, so that a node of this class in the layout is
    // made by create() and the root can come back as a PauseLayer.
    library->registerNodeLoader(kClassName, createLoader());
    return readLayoutRoot<PauseLayer>(library, kLayoutFile);
}

engine::Scene* PauseLayer::scene() {
    PauseLayer* panel = node();
    if (!panel) {
        return nullptr;
    }
    panel->setTag(kRootTag);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(panel);
    return scene;
}

engine::ui::Button* PauseLayer::getDownloadButton() const {
    // Looked up by name on each call instead of being kept in a field, so there is no pointer to
    // reset; a child of that name which is not a button counts as none.
    return _menu ? dynamic_cast<engine::ui::Button*>(_menu->getChildByName(kDownloadButtonName)) : nullptr;
}

// ---- the switches' images

void PauseLayer::refreshSwitch(engine::ui::Button* button, bool on, const char* onNormal, const char* onPressed,
                               const char* offNormal, const char* offPressed) {
    if (!button) {
        return;
    }
    button->loadTextureNormal(on ? onNormal : offNormal, engine::ui::Widget::TextureResType::PLIST);
    button->loadTexturePressed(on ? onPressed : offPressed, engine::ui::Widget::TextureResType::PLIST);
    // The cast gives the null a type, so the overload that takes a SpriteFrame is the one chosen;
    // no disabled picture is supplied.
    button->loadTextureDisabled(static_cast<engine::SpriteFrame*>(nullptr));
}

void PauseLayer::setupScreen() {
    FORTARA_BREADCRUMB();
    toggleSound();
    toggleMusic();
}

void PauseLayer::toggleSound() {
    FORTARA_BREADCRUMB();
    // Reads the saved item, not the audio service, so the button shows what is saved at the moment
    // of this call.
    refreshSwitch(_btnSound, qv::get<saved::SoundOn>(), "btn-sound-on-1.png", "btn-sound-on-2.png",
                  "btn-sound-off-1.png", "btn-sound-off-2.png");
}

void PauseLayer::toggleMusic() {
    FORTARA_BREADCRUMB();
    refreshSwitch(_btnMusic, qv::get<saved::MusicOn>(), "btn-music-on-1.png", "btn-music-on-2.png",
                  "btn-music-off-1.png", "btn-music-off-2.png");
}

// ---- taps

void PauseLayer::onPlayClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    trackClick("Player button");
    // Comes last because the action belongs to the panel's user and may change the screen; the
    // click sound and the event are done by then.
    runCopy(playAction_);
}

void PauseLayer::onBackMenuClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    trackClick("Menu button");
    // Leaving an online match through the panel leaves no campaign run behind: the menu must
    // not offer to resume one that was never left.
    if (!DataManager::getInstance().isModeOnline()) {
        // Saved before the action runs, so a menu opened by that action already finds the flag.
        qv::set<saved::RunSaved>(true);
    }
    runCopy(backMenuAction_);
}

void PauseLayer::onSoundClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    AudioInterface* audio = ServiceLocator::getAudio();
    if (!audio) {
        QV_ASSERT_FAILED();
        return;
    }
    audio->setSoundEffectEnabled(!audio->isSoundEffectEnabled());
    // Queued as an action, so the button's images are changed in a later action step and not
    // inside the button's own tap callback.
    runAction(engine::CallFunc::create([this] { toggleSound(); }));
    // The state is read back after the switch, so a tap that turns sound off is reported as "Sound
    // OFF button".
    trackClick(qv::core::format("Sound %s button", audio->isSoundEffectEnabled() ? "ON" : "OFF"));
}

void PauseLayer::onMusicClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    AudioInterface* audio = ServiceLocator::getAudio();
    if (!audio) {
        QV_ASSERT_FAILED();
        return;
    }
    // Same order as onSoundClicked: switch the service first, then queue the repaint, then report
    // the new state.
    audio->setBackgroundMusicEnabled(!audio->isBackgroundMusicEnabled());
    runAction(engine::CallFunc::create([this] { toggleMusic(); }));
    trackClick(qv::core::format("Music %s button", audio->isBackgroundMusicEnabled() ? "ON" : "OFF"));
}

void PauseLayer::onDownloadClicked() {
    playClick();
    // A finished action is dropped from the node, so the tag is found only while a request waits;
    // a tap after it has run asks again.
    if (getActionByTag(kInstallRequestTag)) {
        return;  // the earlier tap's request has not run yet
    }
    engine::CallFunc* request = engine::CallFunc::create([] { PlatformAgent::showInstallPrompt(); });
    request->setTag(kInstallRequestTag);
    runAction(request);
}

// ---- engine hooks

void PauseLayer::onEnter() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnter();
    const bool instant = PlatformAgent::isInstantApp();
    if (_btnBackMenu) {
        _btnBackMenu->setVisible(!instant);
    }
    if (_menu) {
        // In the instant app this also hides the download button, a child of _menu, until the
        // delayed step in showInstantAppOffer shows both.
        _menu->setVisible(!instant);
    }
    if (_textInvitation) {
        _textInvitation->setVisible(instant);
    }
    if (instant) {
        showInstantAppOffer();
    }
}

void PauseLayer::showInstantAppOffer() {
    if (_textInvitation) {
        // Takes back what onEnter has just set, so that the text first appears together with the
        // button after the delay.
        _textInvitation->setVisible(false);
    }
    // The panel enters again each time a scene pushed over the battle is popped: one button is enough.
    engine::ui::Button* download = getDownloadButton();
    // With no _menu there is nowhere to put the button, so none is made and only the text is
    // offered.
    if (!download && _menu) {
        download = StagekitUtils::createButton(kDownloadTitleKey, kDownloadNormalFrame, kDownloadPressedFrame, "",
                                               LanguageSwitcher::getInstance().getSuitableFontName(),
                                               kDownloadFontSize, [this](engine::Ref*) { onDownloadClicked(); });
        if (download) {
            download->setScale9Enabled(true);
            download->setContentSize(engine::Size(kDownloadWidth, kDownloadHeight));
            if (engine::Label* title = download->getTitleRenderer()) {
                title->setOpacity(static_cast<std::uint8_t>(kDownloadTitleOpacity));
            }
            // Keeps a tap on the button from being passed on to the widgets above it.
            download->setPropagateTouchEvents(false);
            // getDownloadButton finds the button by this name; without it every entry would add
            // another one.
            download->setName(kDownloadButtonName);
            _menu->addChild(download);
        }
    }
    if (download) {
        // Needed for a button left visible by an earlier entry as well as for a new one, so the
        // delay looks the same each time.
        download->setVisible(false);
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kDownloadDelaySeconds), engine::CallFunc::create([this] {
        if (_textInvitation) {
            _textInvitation->setVisible(true);
        }
        // Looked up again when the delay ends, so the callback holds no button pointer of its own.
        if (engine::ui::Button* button = getDownloadButton()) {
            button->setVisible(true);
        }
        if (_menu) {
            _menu->setVisible(true);
        }
    })));
}

void PauseLayer::onExit() {
    FORTARA_BREADCRUMB();
    SceneBase::onExit();
    // The service resumes only while music is switched on.
    if (AudioInterface* audio = ServiceLocator::getAudio()) {
        // onExit runs however the panel leaves the running scene, so no tap handler has to resume
        // the music itself.
        audio->resumeBackgroundMusic();
    }
}

void PauseLayer::onExitTransitionDidStart() {
    FORTARA_BREADCRUMB();
    SceneBase::onExitTransitionDidStart();
    ServiceLocator::getAds()->hideNativeAd(AdsInterface::AdSpaceId::Native);
}

void PauseLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

// ---- layout binding

bool PauseLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) {
    // Only names meant for this panel are taken; false tells the reader that the name was not
    // claimed.
    if (target != this || !memberVariableName) {
        return false;
    }
    const std::string_view name = memberVariableName;
    bool ok = false;
    if (name == layoutName("widgetLeft_")) {
        ok = take(node, widgetLeft_);
    } else if (name == layoutName("_btnBackMenu")) {
        ok = take(node, _btnBackMenu);
    } else if (name == layoutName("_btnSound")) {
        ok = take(node, _btnSound);
    } else if (name == layoutName("_btnMusic")) {
        ok = take(node, _btnMusic);
    } else if (name == layoutName("_btnAuto")) {
        ok = take(node, _btnAuto);
    } else if (name == layoutName("_nodeButtons")) {
        ok = take(node, _nodeButtons);
    } else if (name == layoutName("_widgetContent")) {
        ok = take(node, _widgetContent);
    } else if (name == layoutName("_opaqueLayer")) {
        ok = take(node, _opaqueLayer);
    } else if (name == layoutName("_menu")) {
        ok = take(node, _menu);
    } else if (name == layoutName("_textInvitation")) {
        ok = take(node, _textInvitation);
    } else if (name == layoutName("_menuMusic")) {
        ok = take(node, _menuMusic);
    } else if (name == layoutName("_musicStatus")) {
        ok = take(node, _musicStatus);
    } else {
        return false;
    }
    // False here means a known name came with a null node or one of the wrong kind; an unknown
    // name has already returned above without an assertion.
    QV_ASSERT(ok);
    // The name is claimed even after a failed bind; the field is null then and its users test for
    // that.
    return true;
}

engine::SEL_MenuHandler PauseLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    return resolveLayoutSelector(this, target, selectorName, kSelectors);
}

engine::SEL_CCControlHandler PauseLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void PauseLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Runs here and not in initWithParams because the switch buttons are not bound until the
    // layout has been read.
    setupScreen();
}

}  // namespace fortara
