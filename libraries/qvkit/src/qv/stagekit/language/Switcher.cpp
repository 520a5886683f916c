#include "qv/stagekit/language/Switcher.h"

#include <tuple>
#include <utility>

#include "qv/core/Assert.h"
#include "qv/core/ScopeGuard.h"

namespace qv {
namespace language {

namespace {

// What a missing language or key shows, so the gap is visible on screen.
const Formatter& nullFormatter() {
    static const Formatter formatter("{null}");
    return formatter;
}

}  // namespace

// Made from the code, not copied from Language::English: a switcher built during static
// initialisation must not read that constant before it exists.
Switcher::Switcher() : currentLanguage_("en") {}

Language Switcher::getCurrentLanguage() const {
    return currentLanguage_;
}

void Switcher::changeLanguage(const Language& language) {
    QV_ASSERT(!changing_);
    // A nested change must not clear the flag of the pass that is still running.
    const bool wasChanging = changing_;
    changing_ = true;
    const core::ScopeGuard restore([this, wasChanging] { changing_ = wasChanging; });

    // Copied first: the argument may be a reference an observer invalidates.
    const Language newLanguage = language;
    currentLanguage_ = newLanguage;
    const std::uint64_t thisChange = ++changeSerial_;

    struct Pending {
        std::string id;
        std::uint64_t serial;
        Observer callback;
    };
    std::vector<Pending> snapshot;
    snapshot.reserve(observers_.size());
    for (const auto& [id, entry] : observers_) {
        snapshot.push_back({id, entry.serial, entry.callback});
    }
    for (const Pending& pending : snapshot) {
        const auto found = observers_.find(pending.id);
        if (found == observers_.end() || found->second.serial != pending.serial) {
            continue;  // removed (or replaced) by an earlier observer of this pass
        }
        // Calls the copy, so an observer that removes itself does not destroy what runs.
        pending.callback(newLanguage);
        if (changeSerial_ != thisChange) {
            break;  // a change started by that observer has told everyone the newer language
        }
    }
}

const Formatter& Switcher::getFormatter(const Language& language, const std::string& key) const {
    const auto table = templates_.find(language);
    if (table != templates_.end()) {
        const auto formatter = table->second.find(key);
        if (formatter != table->second.end()) {
            return formatter->second;
        }
    }
    QV_ASSERT_FAILED();
    return nullFormatter();
}

bool Switcher::addObserver(const std::string& id, Observer callback) {
    QV_ASSERT(!changing_);
    const bool added =
        observers_.try_emplace(id, ObserverEntry{std::move(callback), nextObserverSerial_}).second;
    if (added) {
        ++nextObserverSerial_;
    }
    return added;
}

bool Switcher::removeObserver(const std::string& id) {
    QV_ASSERT(!changing_);
    return observers_.erase(id) > 0;
}

std::vector<Language> Switcher::getSupportedLanguages() const {
    return {};
}

void Switcher::loadLanguage(const Language& language, const engine::ValueMap& table) {
    auto& templates = templates_[language];
    for (const auto& [key, value] : table) {
        templates.try_emplace(key, value.asString());
    }
}

}  // namespace language
}  // namespace qv
