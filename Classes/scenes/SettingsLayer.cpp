/*
 * Builds the settings screen from its layout, fills one row per setting and turns taps into new
 * saved values. onNodeLoaded lays out the side panel and calls setupScreen, which draws each row
 * from the store. After that a tap handler writes its saved item, and dataObserver_ passes the
 * write to onDataChanged, which picks the row function to run again. The log-in row has no saved
 * item here, so its handlers redraw it themselves. Leaving runs as a chain: the gate closes, the
 * exit transition plays, then the scene is popped.
 */
#include "scenes/SettingsLayer.h"

#include <new>
#include <utility>
#include <vector>

#include "Utils.h"
#include "constants/Controller.h"
#include "constants/Difficulty.h"
#include "constants/PlayerColors.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "managers/Breadcrumb.h"
#include "managers/FacebookManager.h"
#include "managers/LanguageSwitcher.h"
#include "managers/PopupManager.h"
#include "managers/Preferences.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"
#include "qv/stagekit/BackButtonComponent.h"
// The screen base holds its console by reference count: the screens' destructors need it whole.
#include "qv/stagekit/Console.h"
#include "qv/stagekit/QVDataHandler.h"
#include "scenes/GateLayer.h"
#include "scenes/LayoutLoaders.h"
#include "scenes/LayoutMember.h"
#include "scenes/LayoutSelector.h"
#include "services/ClickSound.h"
#include "services/TrackHelper.h"
#include "sprites/MultilingualText.h"

namespace fortara {

namespace {

// The widget clicks; the menu-item selectors are answered to the reader in
// onResolveCCBCCMenuItemSelector.
constexpr LayoutSelector<SettingsLayer> kClickSelectors[] = {
    {"SettingsLayer::onHomeClicked", &SettingsLayer::onHomeClicked},
    {"SettingsLayer::onTankButtonClicked", &SettingsLayer::onTankButtonClicked},
    {"SettingsLayer::onLanguageClicked", &SettingsLayer::onLanguageClicked},
    {"SettingsLayer::onDifficultyClicked", &SettingsLayer::onDifficultyClicked},
    {"SettingsLayer::onControllerClicked", &SettingsLayer::onControllerClicked},
    {"SettingsLayer::onFacebookClicked", &SettingsLayer::onFacebookClicked},
};

// Pairs a menu-item name from the layout with a handler that takes the sender. The widget clicks
// above take no argument, which is why the two kinds need separate tables.
struct MenuSelector {
    const char* name;
    void (SettingsLayer::*handler)(engine::Ref*);
};
// The names carry no class prefix here, unlike those in kClickSelectors. They are compared whole,
// so each string must match the layout's spelling exactly.
constexpr MenuSelector kMenuSelectors[] = {
    {"onSoundClicked", &SettingsLayer::onSoundClicked},
    {"onNextThemeClicked", &SettingsLayer::onNextThemeClicked},
    {"onBackThemeClicked", &SettingsLayer::onBackThemeClicked},
};

// The saved items whose writes redraw a row.
constexpr qv::DataId kSoundItem = saved::SoundOn::id;
// All of these ids serve as case labels in onDataChanged, so they must stay compile-time
// constants, and two items sharing one id would not compile.
constexpr qv::DataId kMusicItem = saved::MusicOn::id;
constexpr qv::DataId kDifficultyItem = saved::ChosenDifficulty::id;
constexpr qv::DataId kControllerItem = saved::ChosenController::id;
constexpr qv::DataId kLanguageItem = saved::LanguageCode::id;
constexpr qv::DataId kTankColorItem = saved::TankColorIndex::id;

constexpr const char* kCheckFrame = "check.png";
constexpr const char* kUncheckFrame = "uncheck.png";
// These are translation keys, not texts: setKey hands them to a MultilingualText. setupScreen and
// onDataChanged share them, so a status reads the same at setup and after a tap.
constexpr const char* kOnKey = "setting_on_key";
constexpr const char* kOffKey = "setting_off_key";

const engine::Color3B kJoystickColour(255, 0, 0);
const engine::Color3B kDpadColour(255, 255, 0);

// One language with the picture and translation key its row shows. The language is held by
// address, and toggleLanguage compares the values behind the addresses.
struct LanguageRow {
    const qv::language::Language* language;
    const char* flag;
    const char* key;
};

// The row lookup order: Vietnamese first.
const std::vector<LanguageRow>& languageRows() {
    // Built on the first call and kept from then on. Storing addresses means that building the
    // table reads no Language object, so it does not depend on when those objects are initialised.
    static const std::vector<LanguageRow> rows = {
        {&LanguageSwitcher::Vietnamese, "vi.png", "setting_vietnamese_key"},
        {&LanguageSwitcher::English, "en.png", "setting_english_key"},
        {&LanguageSwitcher::Russian, "ru.png", "setting_russian_key"},
        {&LanguageSwitcher::Thai, "th.png", "setting_thai_key"},
        {&LanguageSwitcher::Turkish, "tr.png", "setting_turkish_key"},
        {&LanguageSwitcher::Portugal, "pt.png", "setting_portugal_key"},
        {&LanguageSwitcher::Spanish, "es.png", "setting_spanish_key"},
    };
    return rows;
}

const qv::core::Logger& logger() { return qv::core::Logger::getSystemLogger(); }

// The null check sits here so that the row functions can pass a layout member the file never
// bound. Rows that also set a text colour make their own check.
void setKey(MultilingualText* text, const char* key) {
    if (text) {
        text->setKey(key);
    }
}

void setFrame(engine::Sprite* sprite, const std::string& frame) {
    if (sprite) {
        sprite->setSpriteFrame(frame);
    }
}

// A missing frame is logged by name and still returned as null. makeToggle passes the result
// straight on and judges the finished menu items instead.
engine::Sprite* framePicture(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        logger().error("SettingsLayer: no sprite frame \"%s\"", frame);
    }
    return sprite;
}

// Wraps a closure in a one-step action, so the work happens when the layer runs its actions and
// not inside the caller.
engine::FiniteTimeAction* call(std::function<void()> action) { return engine::CallFunc::create(std::move(action)); }

}  // namespace

// ---- building

engine::Scene* SettingsLayer::scene() {
    return sceneHolding(openNode(), kRootTag);
}

SettingsLayer* SettingsLayer::openNode() {
    SettingsLayer* layer = readLayoutRoot<SettingsLayer>(createLoaderLibrary(), kLayoutFile);
    if (!layer) {
        logger().error("%s: \"%s\" gave no settings layer", __PRETTY_FUNCTION__, kLayoutFile);
    }
    return layer;
}

engine::NodeLoaderLibrary* SettingsLayer::createLoaderLibrary() {
    // The library starts with the loaders shared by the screens and adds the two classes special
    // to this layout: the layer itself, which its loader makes through create(), and the gate
    // nested in it.
    engine::NodeLoaderLibrary* library = newScreenLoaderLibrary(ToolkitLoaders::WithWidget);
    library->registerNodeLoader(kClassName, Loader::create([] { return SettingsLayer::create(); }));
    library->registerNodeLoader(GateLayer::kClassName, GateLayer::createEmbeddedLoader());
    return library;
}

SettingsLayer* SettingsLayer::create() {
    auto* layer = new (std::nothrow) SettingsLayer();
    if (!layer) {
        return nullptr;
    }
    // Until autorelease the object belongs to this function alone, so a failed init has to delete
    // it here.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The flag is owned by the layer alone, and the log-in callback keeps only a weak pointer to it.
// Once the layer is destroyed the pointer no longer locks, which tells the callback not to touch
// the layer.
SettingsLayer::SettingsLayer() : alive_(std::make_shared<bool>(true)) {}

SettingsLayer::~SettingsLayer() {
    *alive_ = false;
    // Out of the chain before the rows it redraws go with the node tree.
    dataObserver_.reset();
}

bool SettingsLayer::init() {
    // The screen base's result is not what decides: the screen works without its console too.
    SceneBase::init();
    // The back key runs the same path as the home button, including its gate check. If no
    // component can be made, the screen still opens and is left by the button.
    if (auto* back = qv::BackButtonComponent::create([this] { onHomeClicked(); })) {
        addComponent(back);
    }
    dataObserver_ = std::make_unique<qv::DataHandler>(qv::DataHandler::LowestPriority);
    // The callback captures the bare layer pointer. That holds because the destructor drops the
    // observer before the layer's memory goes; keep that reset if the ownership changes.
    dataObserver_->setCallback(
        qv::DataHandler::SetCallback([this](qv::DataId id, const std::string&, const std::string& value) {
            onDataChanged(static_cast<int>(id), value);
        }));
    return true;
}

// ---- layout binding

bool SettingsLayer::onAssignCCBMemberVariable(engine::Ref* target, const char* name, engine::Node* node) {
    // Names addressed to another object are refused, so a like-named member elsewhere in the
    // layout cannot land in this layer's fields.
    if (target != this || !name) {
        return false;
    }
// The macro turns the field's own name into the string that is looked up. Renaming a field
// therefore also changes the name the layout must use, which explains the mixed naming styles.
#define FORTARA_BIND(field) bindLayoutMember(name, #field, node, field, __FILE__, __func__, __LINE__)
    // The chain stops at the first field that accepts the name, and yields false when none does.
    return FORTARA_BIND(layerGate_) || FORTARA_BIND(widgetLeft_) || FORTARA_BIND(_menuSound) ||
           FORTARA_BIND(_menuMusic) || FORTARA_BIND(_soundStatus) || FORTARA_BIND(_musicStatus) ||
           FORTARA_BIND(_themeNode) || FORTARA_BIND(_tankColor) || FORTARA_BIND(_sprTank) ||
           FORTARA_BIND(_sprLang) || FORTARA_BIND(_textLanguage) || FORTARA_BIND(_sprDifficulty) ||
           FORTARA_BIND(_textDifficulty) || FORTARA_BIND(_sprController) || FORTARA_BIND(_textController) ||
           FORTARA_BIND(_textLogin);
#undef FORTARA_BIND
}

engine::SEL_MenuHandler SettingsLayer::onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) {
    if (target != this || selectorName == nullptr) {
        return nullptr;
    }
    for (const MenuSelector& entry : kMenuSelectors) {
        // Going through string_view compares the characters; two plain char pointers would compare
        // addresses.
        if (std::string_view(entry.name) == selectorName) {
            // The cast turns a SettingsLayer method into the engine's general handler type. Such a
            // pointer may only be called on a SettingsLayer, which the target check above ensures.
            return static_cast<engine::SEL_MenuHandler>(entry.handler);
        }
    }
    return resolveLayoutSelector(this, target, selectorName, kClickSelectors);
}

engine::SEL_CCControlHandler SettingsLayer::onResolveCCBCCControlSelector(engine::Ref*, const char*) { return nullptr; }

void SettingsLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    FORTARA_BREADCRUMB();
    // Must come first: it computes sideWidth_, the distance the transition builder receives on the
    // next line. With the initial 0 the panel would have no distance to slide.
    layOutSides();
    getTransitionBuilder().addLeft(widgetLeft_, sideWidth_).setDuration(kSlideSeconds).prepare();
    renderBackground(this);
    setupScreen();
}

void SettingsLayer::layOutSides() {
    const engine::Size gate = spanWindow(layerGate_);
    // What the gate leaves of the layer's width is split evenly between two sides. For example, a
    // layer 800 wide with a gate area of 480 gives (800 - 480) * 0.5 = 160 for the left panel.
    sideWidth_ = (getContentSize().width - gate.width) * 0.5f;
    placeSidePanel(widgetLeft_, 0.f, sideWidth_, gate);
}

// ---- rows

engine::MenuItemToggle* SettingsLayer::makeToggle(engine::Menu* menu, void (SettingsLayer::*handler)(engine::Ref*),
                                                  bool on) {
    // Normal and pressed states use the same frame, so the picture changes only with the toggle's
    // state and not while a finger is down.
    engine::MenuItemSprite* check = engine::MenuItemSprite::create(framePicture(kCheckFrame), framePicture(kCheckFrame));
    engine::MenuItemSprite* uncheck =
        engine::MenuItemSprite::create(framePicture(kUncheckFrame), framePicture(kUncheckFrame));
    if (!check || !uncheck) {
        return nullptr;
    }
    // The closure keeps the layer and the member pointer, so one function serves both the sound
    // and the music toggle.
    engine::MenuItemToggle* toggle =
        engine::MenuItemToggle::createWithCallback([this, handler](engine::Ref* sender) { (this->*handler)(sender); },
                                                   {check, uncheck});
    if (!toggle) {
        return nullptr;
    }
    // The index follows the order of the list above: 0 is the check picture, 1 the uncheck
    // picture. Swapping the list without this line would show each setting inverted.
    toggle->setSelectedIndex(on ? 0 : 1);
    if (menu) {
        // Emptying the menu first lets setupScreen run again without stacking a second toggle over
        // the first. It also drops whatever the layout had placed in the menu.
        menu->removeAllChildren();
        menu->addChild(toggle);
    }
    return toggle;
}

void SettingsLayer::setupScreen() {
    FORTARA_BREADCRUMB();
    // Read once and used for both the toggle and the status text, so the two cannot disagree at
    // setup.
    const bool sound = qv::get<saved::SoundOn>();
    makeToggle(_menuSound, &SettingsLayer::onSoundClicked, sound);
    setKey(_soundStatus, sound ? kOnKey : kOffKey);
    const bool music = qv::get<saved::MusicOn>();
    makeToggle(_menuMusic, &SettingsLayer::onMusicClicked, music);
    setKey(_musicStatus, music ? kOnKey : kOffKey);
    if (_themeNode) {
        _themeNode->setVisible(false);
    }
    // From here each call reads its own setting, so these functions need no arguments and can be
    // repeated at any time by onDataChanged.
    toggleTankColor();
    toggleLanguage();
    toggleDifficulty();
    toggleController();
    updateButtonFacebook();
}

std::size_t SettingsLayer::colorIndex(std::int64_t stored) {
    // The negative test comes first, then the comparison in unsigned 64 bits before the value is
    // narrowed. Both -1 and PlayerColorCount give 0, while PlayerColorCount - 1 is kept, so
    // callers can index the colour tables without another check.
    return stored >= 0 && static_cast<std::uint64_t>(stored) < PlayerColorCount ? static_cast<std::size_t>(stored) : 0;
}

void SettingsLayer::toggleTankColor() {
    FORTARA_BREADCRUMB();
    // One index picks the tank picture, the colour's name and the text colour, so the three tables
    // must keep the same order.
    const std::size_t index = colorIndex(qv::get<saved::TankColorIndex>());
    setFrame(_sprTank, std::string(PlayerTankSprites[index]));
    if (_tankColor) {
        _tankColor->setKey(std::string(PlayerColorKeys[index]));
        _tankColor->setTextColor(engine::Color4B(PlayerColors[index], 255));
    }
}

void SettingsLayer::toggleLanguage() {
    FORTARA_BREADCRUMB();
    const qv::language::Language current = LanguageSwitcher::getInstance().getCurrentLanguage();
    engine::log("%s Current lang = %s", __PRETTY_FUNCTION__, current.getCode().c_str());
    // The first row equal to the current language wins. If no row matches, the loop ends without a
    // change and the flag and text stay as they were.
    for (const LanguageRow& row : languageRows()) {
        if (current == *row.language) {
            setFrame(_sprLang, row.flag);
            setKey(_textLanguage, row.key);
            return;
        }
    }
}

void SettingsLayer::toggleDifficulty() {
    FORTARA_BREADCRUMB();
    switch (qv::get<saved::ChosenDifficulty>()) {
        case Difficulty::Easy:
            setFrame(_sprDifficulty, "easy_star.png");
            setKey(_textDifficulty, "setting_easy_key");
            break;
        case Difficulty::Medium:
            setFrame(_sprDifficulty, "medium_star.png");
            setKey(_textDifficulty, "setting_medium_key");
            break;
        // Catches Hard and also any stored value that is neither Easy nor Medium, so the row
        // always shows one of the three levels.
        default:
            setFrame(_sprDifficulty, "hard_star.png");
            setKey(_textDifficulty, "setting_hard_key");
            break;
    }
}

void SettingsLayer::toggleController() {
    FORTARA_BREADCRUMB();
    // Everything other than Joystick counts as the D-pad. onControllerClicked uses the same test,
    // so a tap always moves away from what the row shows.
    const bool joystick = qv::get<saved::ChosenController>() == Controller::Joystick;
    setFrame(_sprController, joystick ? "btn_joystick.png" : "btn_D_pad.png");
    if (_textController) {
        _textController->setKey(joystick ? "setting_control_joystick_key" : "setting_control_dpad_key");
        _textController->setTextColor(engine::Color4B(joystick ? kJoystickColour : kDpadColour, 255));
    }
}

void SettingsLayer::updateButtonFacebook() {
    setKey(_textLogin, FacebookManager::getInstance().isLoggedIn() ? "button_logout_key" : "button_login_key");
}

void SettingsLayer::toggleSound() {
    FORTARA_BREADCRUMB();
    // Only the store is written. The status text follows through onDataChanged, so a call from
    // elsewhere updates it in the same way.
    qv::set<saved::SoundOn>(!qv::get<saved::SoundOn>());
}

void SettingsLayer::toggleMusic() {
    FORTARA_BREADCRUMB();
    qv::set<saved::MusicOn>(!qv::get<saved::MusicOn>());
}

void SettingsLayer::onDataChanged(int id, const std::string& value) {
    switch (static_cast<qv::DataId>(id)) {
        case kSoundItem:
            // The new value arrives as text: "0" means off, anything else on. The other cases
            // ignore the text and let their row function read the typed value from the store.
            setKey(_soundStatus, value == "0" ? kOffKey : kOnKey);
            break;
        case kMusicItem:
            setKey(_musicStatus, value == "0" ? kOffKey : kOnKey);
            break;
        case kDifficultyItem:
            toggleDifficulty();
            break;
        case kControllerItem:
            toggleController();
            break;
        case kLanguageItem:
            toggleLanguage();
            break;
        case kTankColorItem:
            toggleTankColor();
            break;
        default:
            break;
    }
}

// ---- handlers

void SettingsLayer::onSoundClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    // The flip waits for the layer's next action step, out of the tap.
    runAction(call([this] { toggleSound(); }));
}

void SettingsLayer::onMusicClicked(engine::Ref*) {
    FORTARA_BREADCRUMB();
    playClick();
    runAction(call([this] { toggleMusic(); }));
}

void SettingsLayer::onLanguageClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    LanguageSwitcher& switcher = LanguageSwitcher::getInstance();
    const qv::language::Language current = switcher.getCurrentLanguage();
    engine::log("Current language = %s", current.getCode().c_str());
    // The tap order, closed by Unknown as an end mark. It differs from the lookup order in
    // languageRows, and a language needs an entry in both places to be reachable and shown.
    const qv::language::Language* cycle[] = {
        &LanguageSwitcher::English, &LanguageSwitcher::Portugal, &LanguageSwitcher::Russian,
        &LanguageSwitcher::Spanish, &LanguageSwitcher::Thai,     &LanguageSwitcher::Turkish,
        &LanguageSwitcher::Vietnamese, &LanguageSwitcher::Unknown,
    };
    std::size_t found = 0;
    // Stops at the current language or at the end mark, so a language outside the list cannot run
    // the index past the array.
    while (!(*cycle[found] == current) && !(*cycle[found] == LanguageSwitcher::Unknown)) {
        ++found;
    }
    const qv::language::Language* next = &LanguageSwitcher::English;
    // The first test keeps found + 1 inside the array. English at 0 gives Portugal; Vietnamese at
    // 6 finds Unknown at 7 and falls back to English; an unlisted language stops at 7 and also
    // gives English.
    if (!(*cycle[found] == LanguageSwitcher::Unknown) && !(*cycle[found + 1] == LanguageSwitcher::Unknown)) {
        next = cycle[found + 1];
    }
    switcher.changeLanguage(*next);
}

void SettingsLayer::onDifficultyClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    const Difficulty d = qv::get<saved::ChosenDifficulty>();
    // Easy goes to Medium, Medium to Hard, and everything else to Easy. A stray value, which the
    // row shows as hard, thus moves on just as Hard does.
    qv::set<saved::ChosenDifficulty>(d == Difficulty::Easy     ? Difficulty::Medium
                                     : d == Difficulty::Medium ? Difficulty::Hard
                                                               : Difficulty::Easy);
    // The value is read back after the write, so the tracked name reports what the store now
    // holds, for example "Difficulty Medium button" after a tap on Easy.
    const Difficulty now = qv::get<saved::ChosenDifficulty>();
    const char* name = now == Difficulty::Easy ? "Easy" : now == Difficulty::Hard ? "Hard" : "Medium";
    TrackHelper::getInstance().trackEventClick(kTrackScreen, qv::core::format("Difficulty %s button", name));
}

void SettingsLayer::onControllerClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    const Controller c = qv::get<saved::ChosenController>();
    qv::set<saved::ChosenController>(c == Controller::Joystick ? Controller::DPad : Controller::Joystick);
    const bool joystick = qv::get<saved::ChosenController>() == Controller::Joystick;
    TrackHelper::getInstance().trackEventClick(kTrackScreen,
                                               qv::core::format("Joystick %s", joystick ? "Joystick" : "DPad"));
}

void SettingsLayer::onTankButtonClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // An index outside the tables (an edited file) reads as 0, so the next one is 1.
    const std::size_t index = colorIndex(qv::get<saved::TankColorIndex>());
    // Wraps after the last colour: with index at PlayerColorCount - 1 the sum reaches the count
    // and the next index is 0.
    const std::size_t next = index + 1 >= PlayerColorCount ? 0 : index + 1;
    qv::set<saved::TankColorIndex>(static_cast<std::int64_t>(next));
}

void SettingsLayer::onFacebookClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    FacebookManager& facebook = FacebookManager::getInstance();
    if (facebook.isLoggedIn()) {
        facebook.logOut();
        // Logging out writes no item that onDataChanged handles, so the button text has to be
        // refreshed by hand.
        updateButtonFacebook();
        return;
    }
    // The cover goes up before the request, so that an answer arriving at once finds a cover to
    // take down.
    Utils::pushLoadingLayer();
    std::weak_ptr<bool> alive = alive_;
    facebook.logIn([this, alive](bool success, const std::string&) {
        // The back key works under the cover: the screen may have gone with its cover, and then
        // only the answer's popup shows.
        const auto living = alive.lock();
        // The order matters: isRunning() reads the layer and may be reached only once the flag
        // proves it still exists. A layer that exists but is not running leaves the cover and its
        // button alone as well.
        const bool here = living && *living && isRunning();
        if (here) {
            Utils::popLoadingLayer();
        }
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        PopupManager::getInstance().addPopupText(
            kLoginPopupTag, success ? "info_dialog_login_success_key" : "info_dialog_login_failed_key",
            engine::Vec2(window.width * 0.5f, window.height * 0.5f));
        if (here) {
            updateButtonFacebook();
        }
    });
}

void SettingsLayer::onHomeClicked() {
    FORTARA_BREADCRUMB();
    playClick();
    // The exit transition is built when this action runs, not when home is tapped. Given to
    // closeGate, it starts the slide only after the gate has done its part, and popScene comes
    // last.
    auto leave = call([this] {
        runAction(getTransitionBuilder().buildExit(call([] { engine::Director::getInstance()->popScene(); })));
    });
    // A layout without its gate must still let the player out.
    if (!layerGate_) {
        runAction(leave);
        return;
    }
    // Only an open gate closes; while it is closed or moving nothing follows.
    if (layerGate_->getGateState() != GateLayer::Open) {
        return;
    }
    layerGate_->closeGate(kGateSeconds, leave);
}

void SettingsLayer::onNextThemeClicked(engine::Ref*) { FORTARA_BREADCRUMB(); }

void SettingsLayer::onBackThemeClicked(engine::Ref*) { FORTARA_BREADCRUMB(); }

// ---- engine hooks

void SettingsLayer::onEnterTransitionDidFinish() {
    FORTARA_BREADCRUMB();
    SceneBase::onEnterTransitionDidFinish();
    // Waits for the end of the enter transition, so the panel and the gate do not move while the
    // scene itself is still coming in.
    slideInThenOpenGate(layerGate_, kGateSeconds);
}

void SettingsLayer::resume() {
    FORTARA_BREADCRUMB();
    SceneBase::resume();
}

}  // namespace fortara
