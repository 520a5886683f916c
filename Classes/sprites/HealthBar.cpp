/*
 * Builds a bar from a layout file kept in memory, then drives its two moving parts as health
 * changes. createNode puts the bar's values in a pending slot, the reader makes the root through
 * HealthBar::create, the parts arrive through onAssignCCBMemberVariable, and onNodeLoaded sizes
 * and places them. From then on setHealth, updatePosition and load work on the stored maximum,
 * current health and home position. The pending slot, the loader library and the kept layout are
 * shared by all bars, so bars must be built on one thread.
 */
#include "sprites/HealthBar.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Color.h"
#include "engine/director/Director.h"
#include "engine/layout/LayoutDocument.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/platform/FileUtils.h"
#include "managers/Breadcrumb.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"
#include "sprites/MultilingualButton.h"
#include "sprites/MultilingualText.h"
#include "sprites/tanks/Player.h"

namespace fortara {

namespace {

using BarLoader = qv::GenericLoader<HealthBar, qv::UiWidgetLoader>;

// The health part of a player's tank and of everything else.
const engine::Color3B kPlayerHealthColor(0, 150, 0);
const engine::Color3B kOtherHealthColor = engine::Color3B::RED;

// A layout member name without the underscores at its ends.
std::string_view bareName(const char* name) {
    // A string_view cannot be made from a null pointer, so a null name is read as empty text.
    const std::string_view text = name ? name : "";
    const auto first = text.find_first_not_of('_');
    // Empty text, or nothing but underscores: the empty result matches none of the bar's members.
    if (first == std::string_view::npos) {
        return std::string_view();
    }
    const auto last = text.find_last_not_of('_');
    // "_innerContent_" has its first letter at 1 and its last at 12, so 12 characters from 1 are
    // kept: "innerContent".
    return text.substr(first, last - first + 1);
}

// What the bar loader makes the root with, set for each bar.
struct BarParams {
    int maximumHealth = 0;
    engine::Sprite* owner = nullptr;
};

// The one slot through which createNode reaches the root's loader, which takes no arguments of its
// own.
BarParams& pendingBar() {
    static BarParams params;
    return params;
}

// The loaders of the bar's nodes, made once: the root's loader takes the pending bar's values.
// Never freed, like the engine's own caches.
engine::NodeLoaderLibrary* barLibrary() {
    static engine::NodeLoaderLibrary* library = [] {
        engine::NodeLoaderLibrary* made = engine::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        // The static pointer needs a reference of its own to stay valid after this call.
        made->retain();
        made->registerNodeLoader(MultilingualButton::kClassName, MultilingualButton::createLoader());
        made->registerNodeLoader(MultilingualText::kClassName, MultilingualText::createLoader());
        // The slot is read when a root is made, not here at registration, so one loader serves
        // bars with different owners and maximums.
        made->registerNodeLoader(HealthBar::kClassName, BarLoader::create([] {
                                     const BarParams& params = pendingBar();
                                     return HealthBar::create(params.maximumHealth, params.owner);
                                 }));
        return made;
    }();
    return library;
}

// The layout as last read, with the place and the version of the file it came from.
struct KeptLayout {
    std::string path;
    engine::FileUtils::FileStamp stamp;
    std::optional<engine::LayoutDocument> document;
};

// Made on first use and never destroyed, so the kept nodes are not torn down among the other
// statics at exit.
KeptLayout& keptLayout() {
    static auto* kept = new KeptLayout();
    return *kept;
}

// The layout of the file the search paths find now, read again only when that place or the
// file there changed since; none when no file is found. A copy shares the nodes, and keeps them
// while a bar is built from them.
std::optional<engine::LayoutDocument> currentLayout() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    KeptLayout& kept = keptLayout();
    const std::string path = files->fullPathForFilename(HealthBar::kLayoutFile);
    // Taken before the read: a file changed while it is read is read again next time.
    const auto stamp = files->getFileStamp(path);
    // Without a stamp there is no file to vouch for the kept document, so it is dropped and read
    // anew once a file is found again.
    if (!stamp) {
        kept.document.reset();
        return std::nullopt;
    }
    // Any one of these calls for a read: nothing kept, another path found, or the same path with
    // another stamp.
    if (!kept.document || kept.path != path || kept.stamp != *stamp) {
        kept.document = engine::LayoutDocument::fromText(files->getStringFromFile(path));
        kept.path = path;
        kept.stamp = *stamp;
    }
    return kept.document;
}

bool isPlayerTank(const engine::Sprite* owner) {
    return dynamic_cast<const Player*>(owner) != nullptr;
}

// Sits at `position` by its middle (colour layers place themselves by their corner).
void centre(engine::Node* node, const engine::Size& size, const engine::Vec2& position) {
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    node->setContentSize(size);
    node->setPosition(position);
}

}  // namespace

void HealthBar::prepareLayout() {
    currentLayout();
}

// Returns null both when the read fails and when the root is of another class; only the second
// case is logged here.
HealthBar* HealthBar::createNode(int maximumHealth, engine::Sprite* owner) {
    engine::LayoutReader* reader = engine::LayoutReader::create(barLibrary());
    const std::optional<engine::LayoutDocument> layout = currentLayout();
    engine::Node* root = nullptr;
    if (!layout) {
        root = reader->readNodeGraphFromFile(kLayoutFile);  // which says the file is missing
    } else {
        BarParams& pending = pendingBar();
        // The slot's former values are put back after the read, so a bar built while another is
        // being built does not leave its own values behind.
        const BarParams outer = pending;
        pending = BarParams{maximumHealth, owner};
        root = reader->readNodeGraphFromDocument(*layout, nullptr, engine::Director::getInstance()->getWinSize(),
                                                 kLayoutFile);
        pending = outer;
    }
    // The cast of a null root is null too, so a failed read needs no branch of its own.
    auto* bar = dynamic_cast<HealthBar*>(root);
    if (root && !bar) {
        qv::core::Logger::getSystemLogger().error("HealthBar::createNode: the root of %s is no health bar",
                                                  kLayoutFile);
    }
    return bar;
}

// The bar comes back autoreleased: whoever wants it past the current pool must add it to a parent
// or retain it.
HealthBar* HealthBar::create(int maximumHealth, engine::Sprite* owner) {
    auto* bar = new HealthBar();
    if (!bar->initWithParams(maximumHealth, owner)) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool HealthBar::initWithParams(int maximumHealth, engine::Sprite* owner) {
    if (!Widget::init()) {
        return false;
    }
    maximumHealth_ = maximumHealth;
    // A new bar counts as full, so the first hit eases the trailing part down from the whole
    // width.
    currentHealth_ = maximumHealth;
    owner_ = owner;
    return true;
}

// Takes all measures from the owner's content size at this moment; a later change of that size is
// not followed. An owner of 80 by 100 gives a bar of 80 by 6, an inside of 78 by 4 and a home at
// (40, 120).
void HealthBar::onNodeLoaded(engine::Node* /*node*/, engine::NodeLoader* /*loader*/) {
    FORTARA_BREADCRUMB();
    QV_ASSERT(owner_ != nullptr);
    // A member the layout did not give stays empty and is left out below.
    QV_ASSERT(outerContent_);
    QV_ASSERT(innerContent_);
    QV_ASSERT(notiProgress_);
    QV_ASSERT(currentProgress_);
    const engine::Size ownerSize = owner_ ? owner_->getContentSize() : engine::Size();
    // The shorter side sets the width, so a long owner does not get a bar as long as itself.
    const engine::Size barSize(std::min(ownerSize.width, ownerSize.height), kBarHeight);
    setContentSize(barSize);
    const engine::Vec2 middle(barSize.width / 2.f, barSize.height / 2.f);
    // The frame width is taken off once per direction; with the inside centred, half of it shows
    // at each edge.
    innerSize_ = engine::Size(barSize.width - kFrameWidth, barSize.height - kFrameWidth);
    if (outerContent_) {
        centre(outerContent_.get(), barSize, middle);
    }
    if (innerContent_) {
        centre(innerContent_.get(), innerSize_, middle);
    }
    if (notiProgress_) {
        // The two progress parts get only a size here; their anchor and position stay as the
        // layout set them, and scaling in X works from that anchor.
        notiProgress_->setContentSize(innerSize_);
    }
    if (currentProgress_) {
        currentProgress_->setContentSize(innerSize_);
        currentProgress_->setColor(isPlayerTank(owner_) ? kPlayerHealthColor : kOtherHealthColor);
    }
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    // Kept as a member because updatePosition reckons both of its targets from it.
    homePosition_ = engine::Vec2(ownerSize.width * kHomeWidthShare, ownerSize.height * kHomeHeightShare);
    setPosition(homePosition_);
    // Full health takes the hiding branch, so a fresh bar stays unseen until the first damage.
    setHealth(maximumHealth_);
}

// Takes a node only when it is meant for this bar and its name is one of the four; the result
// tells the reader whether it was taken. The RefPtr holds the node from then on.
bool HealthBar::onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName,
                                          engine::Node* node) {
    if (target != this) {
        return false;
    }
    const std::string_view name = bareName(memberVariableName);
    // Both sides are stripped, so "notiProgress", "_notiProgress" and "notiProgress_" all reach
    // the same member.
    engine::RefPtr<engine::Node>* member = name == bareName("outerContent_")      ? &outerContent_
                                           : name == bareName("innerContent_")    ? &innerContent_
                                           : name == bareName("notiProgress_")    ? &notiProgress_
                                           : name == bareName("currentProgress_") ? &currentProgress_
                                                                                  : nullptr;
    if (!member) {
        return false;
    }
    QV_ASSERT(node != nullptr);
    *member = node;
    return true;
}

// The bar handles no menu items, so every selector resolves to null.
engine::SEL_MenuHandler HealthBar::onResolveCCBCCMenuItemSelector(engine::Ref* /*target*/,
                                                                  const char* /*selectorName*/) {
    return nullptr;
}

// With a maximum of 100 and a stored 80, a call with 50 puts the health part at 0.5 at once, while
// the trailing part starts at 0.8 and eases to 0.5.
void HealthBar::setHealth(int health) {
    if (health > maximumHealth_) {
        return;
    }
    // Past this test health lies between 1 and maximum - 1, so the divisions below never meet a
    // zero maximum.
    if (health < 1 || health == maximumHealth_) {
        setVisible(false);
        return;
    }
    if (!isVisible()) {
        setVisible(true);
    }
    // Read before it is overwritten, as the trailing part starts from the old health.
    const int previous = currentHealth_;
    currentHealth_ = health;
    const float maximum = static_cast<float>(maximumHealth_);
    const float share = static_cast<float>(health) / maximum;
    if (notiProgress_) {
        // Set outright, so a hit during an easing first brings the trailing part to the previous
        // health, then eases on from there.
        notiProgress_->setScaleX(static_cast<float>(previous) / maximum);
        notiProgress_->stopAllActions();
        // An action that still has a target may not be run again, so a new pair is made then. Both
        // members are always set together, so a kept notice_ means a valid noticeScale_.
        if (!notice_ || notice_->getTarget() != nullptr) {
            noticeScale_ = engine::ScaleTo::create(kNoticeSeconds, share, 1.f);
            notice_ = engine::EaseSineIn::create(noticeScale_.get());
        } else {
            // Changes the scale inside the kept easing, which wraps this same object.
            noticeScale_->setEndScale(share, 1.f);
        }
        notiProgress_->runAction(notice_.get());
    }
    if (currentProgress_) {
        currentProgress_->setScaleX(share);
    }
}

// Each call with a new state starts one move to a fixed target, so moves cut short do not add up:
// from a home at y 120 the bar goes to 110 and back to exactly 120.
void HealthBar::updatePosition(bool lowered) {
    if (lowered_ == lowered) {
        return;
    }
    lowered_ = lowered;
    const engine::Vec2 target =
        lowered ? engine::Vec2(homePosition_.x, homePosition_.y - kLoweredDrop) : homePosition_;
    // Two moves running at once would both write the position, so the opposite one is stopped
    // first.
    stopActionByTag(lowered ? kRaiseActionTag : kLowerActionTag);
    engine::Action* move = engine::EaseSineInOut::create(engine::MoveTo::create(kMoveSeconds, target));
    move->setTag(lowered ? kLowerActionTag : kRaiseActionTag);
    runAction(move);
}

nlohmann::json HealthBar::save() const {
    return {{"a0", maximumHealth_}, {"a1", currentHealth_}};
}

// Both values are checked before either is stored, so a refused record leaves the bar as it was.
bool HealthBar::load(const nlohmann::json& record) {
    if (!record.is_object()) {
        return false;
    }
    const auto maximum = record.find("a0");
    const auto current = record.find("a1");
    const auto fitsInt32 = [](const nlohmann::json& value) {
        // Unsigned values are tested apart: 18446744073709551615 read as a signed 64-bit integer
        // would turn into -1 and pass the range test below.
        if (value.is_number_unsigned()) {
            return value.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        }
        // The type test comes first, since get would throw on a string; a fraction such as 5.0 is
        // refused too.
        return value.is_number_integer() &&
               value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
               value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    };
    if (maximum == record.end() || current == record.end() || !fitsInt32(*maximum) || !fitsInt32(*current)) {
        return false;
    }
    maximumHealth_ = maximum->get<std::int32_t>();
    currentHealth_ = current->get<std::int32_t>();
    showStoredHealth();
    return true;
}

// Does not go through setHealth, which would start an easing and skip the stored value at full or
// empty.
void HealthBar::showStoredHealth() {
    const bool shown = currentHealth_ >= 1 && currentHealth_ < maximumHealth_;
    setVisible(shown);
    if (!shown) {
        return;
    }
    const float share = static_cast<float>(currentHealth_) / static_cast<float>(maximumHealth_);
    if (notiProgress_) {
        // An easing still running would overwrite the scale set next.
        notiProgress_->stopAllActions();
        notiProgress_->setScaleX(share);
    }
    if (currentProgress_) {
        currentProgress_->setScaleX(share);
    }
}

}  // namespace fortara
