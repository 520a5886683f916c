/*
 * Turns clock readings and amounts into short texts, hands links to the platform, looks up frame
 * lists by name, and puts up and takes down a cover that blocks touches. The state kept here is
 * the atomic id counter. The cover is not remembered but found again by its node name, so
 * pushLoadingLayer and popLoadingLayer must meet the same running scene. Page links go through
 * openURL, with the app's form tried before the web's where there are both.
 */
#include "Utils.h"

#include <fortara/BuildSettings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/director/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/core/StringUtils.h"

namespace fortara {

namespace {

const qv::core::Logger& logger() {
    return qv::core::Logger::getSystemLogger();
}

// The last id handed out, not the next one.
std::atomic<std::uint32_t> lastId{Utils::kFirstIdBase};

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before. 1970-01-01 becomes year 1969, era 4, year of era 369, day of year
    // 306 and day of era 135080, and 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1,
    // not 0, and yearOfEra stays within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Months run from March as 0, and the formula yields the days before each: 0 for March, 31 for
    // April, 61 for May.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The link form with its one "%s" replaced by the id (plain text, no printf).
std::string linkFor(const char* form, const std::string& id) {
    std::string link(form);
    // Only the first "%s" is replaced, and a form without one comes back unchanged. Percent signs
    // elsewhere in the form or in the id stay as they are, which printf would try to interpret.
    const auto place = link.find("%s");
    if (place != std::string::npos) {
        link.replace(place, 2, id);
    }
    return link;
}

}  // namespace

std::uint64_t Utils::getTickCount() {
    return static_cast<std::uint64_t>(engine::Clock::get().wallClockMicros() / 1000);
}

std::string Utils::createTimeString(int seconds) {
    // Evaluated left to right: 3725 % 3600 is 125, and 125 / 60 is 2, so 3725 reads "01:02:05".
    // Hours are not wrapped at a day: 90000 reads "25:00:00".
    const int minutes = seconds % 3600 / 60;
    const int rest = seconds % 60;
    if (seconds < 3600) {
        return qv::core::format("%02d:%02d", minutes, rest);
    }
    return qv::core::format("%02d:%02d:%02d", seconds / 3600, minutes, rest);
}

std::string Utils::getCurrentDateInString(int days) {
    // Whole days on the local calendar date, in 64-bit seconds: right for any offset.
    const engine::LocalDate today = engine::Clock::get().localDate();
    // Counting in day numbers carries over month and year ends, and a negative `days` goes back.
    // Adding 86400 seconds to a local time instead could miss the date on a day of 23 or 25 hours.
    const std::int64_t day = daysFromCivil(today.year, today.month, today.day) + days;
    const engine::LocalDate date = engine::dateFromEpochSeconds(day * kSecondsPerDay);
    return qv::core::format("%02d/%02d/%d", date.day, date.month, date.year);
}

bool Utils::openURL(const std::string& link) {
    auto* application = engine::Application::getInstance();
    if (application == nullptr) {
        logger().error("Utils::openURL: no application to open %s", link.c_str());
        return false;
    }
    return application->openURL(link);
}

bool Utils::openFacebookPage(const std::string& id) {
    // The web form is tried only when openURL returns false for the app form. With no application
    // both attempts fail, and each logs a line.
    return openURL(linkFor(settings::FORTARA_FACEBOOK_APP_LINK, id)) ||
           openURL(linkFor(settings::FORTARA_FACEBOOK_WEB_LINK, id));
}

bool Utils::openTwitterPage(const std::string& id) {
    return openURL(linkFor(settings::FORTARA_TWITTER_APP_LINK, id)) ||
           openURL(linkFor(settings::FORTARA_TWITTER_WEB_LINK, id));
}

bool Utils::openGooglePlusPage(const std::string& id) {
    return openURL(linkFor(settings::FORTARA_GOOGLE_PLUS_WEB_LINK, id));
}

// Nothing checks for a cover already up, so two calls stack two; one popLoadingLayer removes both.
void Utils::pushLoadingLayer() {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (scene == nullptr) {
        logger().warn("Utils::pushLoadingLayer: no running scene");
        return;
    }
    const engine::Size window = director->getWinSize();
    auto* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, kLoadingLayerOpacity), window.width,
                                             window.height);
    if (cover == nullptr) {
        return;
    }
    cover->setName(kLoadingLayerName);
    // With the anchor honoured at the middle, placing the cover at the window's centre makes it
    // fill the window: 480 wide at x 240 spans 0 to 480.
    cover->setIgnoreAnchorPointForPosition(false);
    cover->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    cover->setPosition(engine::Vec2(window.width * 0.5f, window.height * 0.5f));

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; without a claim there is nothing to swallow and nodes below
    // would react.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, cover);

    // The spinner is optional: without its frame the cover still goes up and blocks touches, and
    // without the cached animation it shows as a still picture.
    if (auto* spinner = engine::Sprite::createWithSpriteFrameName("loading-0.png")) {
        spinner->setPosition(engine::Vec2(window.width * 0.5f, window.height * 0.5f));
        if (auto* animation = engine::AnimationCache::getInstance()->getAnimation("loading_animation")) {
            spinner->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        } else {
            logger().warn("Utils::pushLoadingLayer: no cached animation \"loading_animation\"");
        }
        cover->addChild(spinner);
    }
    scene->addChild(cover, kLoadingLayerZOrder);
}

void Utils::popLoadingLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return;
    }
    // Found first, removed after: removing while the tree is walked would skip siblings.
    std::vector<engine::RefPtr<engine::Node>> covers;
    // An explicit stack instead of recursion. A node enters `order` before its descendants, so
    // reading it backwards meets descendants first.
    std::vector<engine::Node*> pending{scene};
    std::vector<engine::Node*> order;
    while (!pending.empty()) {
        engine::Node* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        for (engine::Node* child : node->getChildren()) {
            pending.push_back(child);
        }
    }
    // Children before their parents.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // The scene is left out even if it bears the name, as it is the root of the search and
        // must stay.
        if ((*it)->getName() == kLoadingLayerName && *it != scene) {
            covers.emplace_back(*it);
        }
    }
    // The references in `covers` keep a cover nested in another one valid until the loop is over.
    for (const auto& cover : covers) {
        cover->removeFromParent();
    }
}

std::vector<engine::SpriteFrame*> Utils::createFramesArray(const std::string& format, int count, int start,
                                                           bool reverse) {
    std::vector<engine::SpriteFrame*> frames;
    if (count <= 0) {
        return frames;
    }
    auto* cache = engine::SpriteFrameCache::getInstance();
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // With start 1 and count 3 this gives 1, 2, 3, or 3, 2, 1 in reverse.
        const int index = reverse ? start + count - 1 - i : start + i;
        // The format is used as a printf format with one int, so it needs exactly one conversion
        // such as %d.
        const std::string name = qv::core::format(format.c_str(), index);
        if (auto* frame = cache->getSpriteFrameByName(name)) {
            frames.push_back(frame);
        } else {
            logger().warn("Utils::createFramesArray: no sprite frame %s", name.c_str());
        }
    }
    // May be shorter than `count`, so callers must go by its size.
    return frames;
}

std::uint32_t Utils::generateID() {
    // fetch_add returns the value before the addition, so adding 1 gives this call's own id even
    // when threads race. Relaxed order is enough because no other data depends on the counter.
    return lastId.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Utils::moveIdsPast(std::uint32_t id) {
    std::uint32_t last = lastId.load(std::memory_order_relaxed);
    // A failed exchange reloads `last`, so the loop ends as soon as another thread has moved the
    // counter to `id` or beyond. With the counter at 10000, 10050 makes the next id 10051 and 9000
    // changes nothing.
    while (last < id && !lastId.compare_exchange_weak(last, id, std::memory_order_relaxed)) {
    }
}

void Utils::setLastIdForTesting(std::uint32_t last) {
    // A plain store, which can move the counter back and so make ids repeat.
    lastId.store(last, std::memory_order_relaxed);
}

std::string Utils::convertNumberToText(int number, bool decimal) {
    // In 64 bits: the smallest int has no 32-bit absolute value.
    const std::int64_t n = std::llabs(static_cast<long long>(number));
    if (n <= 999) {
        return std::to_string(n);
    }
    // Billions are the default because an int's absolute value ends at 2147483648; the tests below
    // pick the smaller units.
    std::int64_t divisor = 1'000'000'000;
    const char* suffix = "B";
    if (n <= 999'999) {
        divisor = 1000;
        suffix = "K";
    } else if (n <= 999'999'999) {
        divisor = 1'000'000;
        suffix = "M";
    }
    const float q = static_cast<float>(n) / static_cast<float>(divisor);
    // Below a hundredth the decimal would read ".0".
    constexpr float kWholeEnough = 0.009f;
    // 1500 gives q = 1.5, which reads "1.5K" with `decimal` and is rounded to "2K" without. 1005
    // gives 1.005 and reads "1K" either way.
    if (!decimal || q - std::floor(q) < kWholeEnough) {
        return qv::core::format("%.0f%s", static_cast<double>(q), suffix);
    }
    return qv::core::format("%.1f%s", static_cast<double>(q), suffix);
}

int Utils::randomIndexPlayer(int count) {
    if (count < 1) {
        QV_ASSERT_FAILED();
        // 0 is a fallback, not a valid index: a caller with an empty list must not use it to read
        // an element.
        return 0;
    }
    if (count == 1) {
        return 0;
    }
    // Both ends are included, hence count - 1.
    return engine::random_int(0, count - 1);
}

}  // namespace fortara
