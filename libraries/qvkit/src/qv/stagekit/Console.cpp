/*
 * Builds the console strip and carries a confirmed line from the text box through its delegate to
 * processLine(), which offers the words to the pools until one accepts them. The same strip
 * answers two gestures: a drag moves it and a tap opens the text input. The box and the delegate
 * are linked by raw pointers, so the destructor has to cut that link before the delegate goes.
 */
#include "qv/stagekit/Console.h"

#include <cctype>
#include <sstream>

#include "engine/director/Director.h"
#include "engine/director/Event.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "qv/stagekit/DialogComponent.h"

namespace qv {

namespace {
constexpr float kHeight = 50.f;
// A drag step this long (squared, in points) means the touch was a drag, not a tap.
constexpr float kDragThresholdSquared = 10.f;
}  // namespace

void detail::ConsoleDelegate::editBoxReturn(engine::ui::EditBox* editBox) {
    if (console_ && editBox) {
        console_->processLine(editBox->getText());
    }
}

Console* Console::create() {
    auto* console = new Console();
    console->init();
    console->autorelease();
    return console;
}

// create() ignores a false result, so a console can live on with textBox_ null; the destructor,
// processLine() and the touch handlers check for that.
bool Console::init() {
    if (!Widget::init()) {
        return false;
    }
    const float width = engine::Director::getInstance()->getWinSize().width;
    setTouchEnabled(true);
    setSwallowTouches(true);
    setContentSize(engine::Size(width, kHeight));
    delegate_ = std::make_unique<detail::ConsoleDelegate>(this);

    // The box gets a background that is hidden at once; what shows instead is the black shade
    // below, at opacity 100 of 255.
    engine::Sprite* empty = engine::Sprite::create();
    engine::Scale9Sprite* background = empty && empty->getSpriteFrame()
                                           ? engine::Scale9Sprite::createWithSpriteFrame(empty->getSpriteFrame())
                                           : engine::Scale9Sprite::create();
    if (background) {
        background->setVisible(false);
    }

    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), width, kHeight);
    shade->setOpacity(100);
    addChild(shade);

    textBox_ = engine::ui::EditBox::create(engine::Size(width, kHeight), background);
    if (!textBox_) {
        return false;
    }
    textBox_->setSwallowTouches(false);
    textBox_->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    textBox_->setPositionType(PositionType::PERCENT);
    textBox_->setPositionPercent(engine::Vec2(0.5f, 1.f));
    textBox_->setInputMode(engine::ui::EditBox::InputMode::SINGLE_LINE);
    textBox_->setInputFlag(engine::ui::EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS);
    textBox_->setReturnType(engine::ui::EditBox::KeyboardReturnType::SEND);
    textBox_->setFont("Arial", 20.f);
    textBox_->setFontColor(engine::Color4B(200, 200, 200, 255));
    textBox_->setDelegate(delegate_.get());
    textBox_->addComponent(stagekit::DialogComponent::create());
    addChild(textBox_);
    addComponent(stagekit::DialogComponent::create());
    return true;
}

Console::~Console() {
    if (textBox_) {
        // The box is a child node and may outlive this destructor body, so it must forget the
        // delegate before the delegate is destroyed.
        textBox_->setDelegate(nullptr);
    }
    delegate_.reset();
    pools_.clear();
}

void Console::addCommandPool(std::unique_ptr<detail::CommandPoolBase> pool) {
    if (pool) {
        pools_.push_back(std::move(pool));
    }
}

// "give  gold 50" becomes GIVE, GOLD, 50, and a blank line gives no words. Pools compare words
// exactly, so a pattern word with lower-case letters cannot match.
std::vector<std::string> Console::splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) {
        for (char& c : word) {
            // toupper() is undefined for negative values, which a plain char above 127 may have;
            // hence the cast to unsigned char.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        words.push_back(std::move(word));
    }
    return words;
}

void Console::processLine(const std::string& line) {
    const std::vector<std::string> words = splitWords(line);
    for (const auto& pool : pools_) {
        if (pool->process(words)) {
            break;
        }
    }
    if (textBox_) {
        textBox_->setText("");
    }
}

bool Console::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (textBox_) {
        // Set again at each touch, because a drag during the previous one may have removed the
        // listener.
        engine::ui::EditBox* box = textBox_;
        // A tap opens the text input when it ends, unless the touch turns into a drag.
        box->addTouchEventListener([box](engine::Ref* sender, TouchEventType type) { box->touchDownAction(sender, type); });
    }
    return Widget::onTouchBegan(touch, event);
}

void Console::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    Widget::onTouchMoved(touch, event);
    const engine::Vec2 delta = touch->getDelta();
    setPosition(getPosition() + delta);
    // The length is that of one move step, not the distance from where the touch began: a step of
    // (3, 1) gives 9 + 1 = 10 and cancels the tap, a step of (3, 0) gives 9 and keeps it.
    if (textBox_ && delta.x * delta.x + delta.y * delta.y >= kDragThresholdSquared) {
        textBox_->addTouchEventListener(nullptr);
    }
}

void Console::onTouchEnded(engine::Touch* touch, engine::Event* event) { Widget::onTouchEnded(touch, event); }

}  // namespace qv
