/*
 * Builds menu items, buttons and frame animations from engine objects, and answers small questions
 * about rectangles, random values and node trees. The one thing that outlives a call is the list
 * inside sharedAnimation, which createAnimate goes through so that repeated effects reuse one
 * animation; its frames come from Utils::createFramesArray. The builders return null when the
 * engine gives them nothing, so a caller has to check before using the result.
 */
#include "StagekitUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Utils.h"
#include "engine/actions/Animate.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "managers/LanguageSwitcher.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace fortara {

namespace {

// The length test comes first because size() - 4 is unsigned: a three-letter name would wrap
// around and make compare throw. The match is case-sensitive, so "a.TTF" is taken for a system
// font name.
bool isFontFile(const std::string& font) {
    constexpr const char* kExtension = ".ttf";
    return font.size() >= 4 && font.compare(font.size() - 4, 4, kExtension) == 0;
}

engine::Label* makeLabel(const std::string& text, const std::string& font, float size) {
    return isFontFile(font) ? engine::Label::createWithTTF(text, font, size)
                            : engine::Label::createWithSystemFont(text, font, size);
}

// Adds the descendants but not the node itself, which must not be null. The recursion goes as deep
// as the tree.
void walkPreOrder(engine::Node* node, std::vector<engine::Node*>& out) {
    for (engine::Node* child : node->getChildren()) {
        out.push_back(child);
        walkPreOrder(child, out);
    }
}

// The animation of a frame-name format, made once and shared by every animate over it until the
// sprite-frame cache changes: tanks, kamikaze tanks and the bosses' parts explode many times a
// stage, and spelling out the names and gathering the frames each time is most of the cost.
// The animation holds its frames. Never freed, like the engine's own caches.
engine::Animation* sharedAnimation(const std::string& format, int count, float duration) {
    struct Made {
        std::string format;
        int count;
        float duration;
        std::uint64_t generation;
        engine::RefPtr<engine::Animation> animation;
    };
    // Reached without a lock, which is one reason to stay on the engine thread.
    static auto* made = new std::vector<Made>();
    const std::uint64_t generation = engine::SpriteFrameCache::getInstance()->getGeneration();
    for (const Made& entry : *made) {
        // The duration must match exactly, bit for bit in practice, so 0.5f and a computed
        // 0.49999997f make two entries. The string comparison stands last, after the cheap ones.
        if (entry.count == count && entry.duration == duration && entry.generation == generation &&
            entry.format == format) {
            return entry.animation.get();
        }
    }
    const auto frames = Utils::createFramesArray(format, count, 1, false);
    // Divided by the frames asked for, not those found: ten frames over 1 s get 0.1 s each, and
    // with two missing from the cache the remaining eight still get 0.1 s.
    const float delay = count > 0 ? duration / static_cast<float>(count) : 0.f;
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, delay);
    if (animation == nullptr) {
        return nullptr;
    }
    // A stage uses a dozen formats; a run that keeps making new ones, or a cache that changed,
    // starts over.
    constexpr std::size_t kMostShared = 32;
    // Looking at the front entry is enough: the list is emptied before an entry of another
    // generation goes in, so its entries share one generation.
    if (made->size() >= kMostShared || (!made->empty() && made->front().generation != generation)) {
        made->clear();
    }
    made->push_back(Made{format, count, duration, generation, engine::RefPtr<engine::Animation>(animation)});
    // The list keeps the reference and the caller gets a plain pointer, to be used before a later
    // call can clear the list.
    return animation;
}

}  // namespace

engine::MenuItemSprite* StagekitUtils::createTextMenuItem(const std::string& text,
                                                          const engine::Color3B& normal,
                                                          const engine::Color3B& selected,
                                                          const std::string& font, float size,
                                                          Action action) {
    // Two labels rather than one, since each state keeps its own colour.
    engine::Label* normalLabel = makeLabel(text, font, size);
    engine::Label* selectedLabel = makeLabel(text, font, size);
    if (normalLabel == nullptr || selectedLabel == nullptr) {
        return nullptr;
    }
    normalLabel->setColor(normal);
    selectedLabel->setColor(selected);
    normalLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    selectedLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return engine::MenuItemSprite::create(normalLabel, selectedLabel, nullptr, std::move(action));
}

engine::ui::Button* StagekitUtils::createButton(const std::string& key, const std::string& normal,
                                                const std::string& pressed, const std::string& disabled,
                                                const std::string& font, float size, Action action) {
    auto* button =
        engine::ui::Button::create(normal, pressed, disabled, engine::ui::Widget::TextureResType::PLIST);
    if (button == nullptr) {
        return nullptr;
    }
    button->setTitleFontSize(size);
    button->setTitleFontName(font);
    button->setTitleText(LanguageSwitcher::getInstance().getText(key));
    button->addClickEventListener(std::move(action));
    return button;
}

// Stops at the first overlap and gives false for an empty list. Spans 0 to 10 and 10 to 20 meet at
// width 0, which does not count.
bool StagekitUtils::isStrictIntersect(const engine::Rect& a, const std::vector<engine::Rect>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&a](const engine::Rect& b) { return isStrictIntersect(a, b); });
}

engine::Animate* StagekitUtils::createAnimate(const std::string& format, int count, float duration) {
    engine::Animation* animation = sharedAnimation(format, count, duration);
    // Each call makes a new animate over the shared animation, so changing that animation through
    // one of them would show in the others.
    return animation ? engine::Animate::create(animation) : nullptr;
}

float StagekitUtils::randf() {
    // Draws from the C library's generator, so std::srand governs the sequence;
    // Utils::randomIndexPlayer draws from the engine's instead.
    return unitFromRandomValue(std::rand());
}

float StagekitUtils::unitFromRandomValue(int value) {
    // 2^-31: RAND_MAX + 1 on the C libraries the game runs on.
    constexpr float kScale = 1.f / 2147483648.f;
    // A float has 24 significant bits, so values from 2147483584 up convert to 2147483648 and give
    // 1.0, while 1073741824 gives 0.5. An index computed as randf() times n can therefore reach n
    // and needs a clamp.
    return static_cast<float>(value) * kScale;
}

// The list is a snapshot of plain pointers: the tree may be changed while going through it, but a
// node destroyed meanwhile leaves its pointer dangling.
std::vector<engine::Node*> StagekitUtils::getAllTreeNodes(engine::Node* node) {
    std::vector<engine::Node*> nodes;
    if (node != nullptr) {
        walkPreOrder(node, nodes);
    }
    return nodes;
}

}  // namespace fortara
