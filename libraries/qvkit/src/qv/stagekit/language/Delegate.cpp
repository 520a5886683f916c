#include "qv/stagekit/language/Delegate.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "qv/core/Assert.h"

namespace qv {
namespace language {

namespace {

// Process-wide source of observer ids. Delegates live on the engine thread; the atomic only
// keeps the count defined should one be made elsewhere.
std::atomic<std::int32_t> nextDelegateId{0};

const Language& nilLanguage() {
    static const Language language("_nil_");
    return language;
}

}  // namespace

Delegate::Delegate() : id_(std::to_string(nextDelegateId.fetch_add(1))) {}

Delegate::~Delegate() {
    stopObserving();
}

const Language& Delegate::getLanguage() const {
    return language_ ? *language_ : nilLanguage();
}

Delegate& Delegate::setSwitcher(ISwitcher* switcher) {
    stopObserving();
    switcher_ = switcher;
    if (switcher_ == nullptr) {
        return *this;
    }
    setLanguage(switcher_->getCurrentLanguage());
    switcher_->addObserver(id_, [this](const Language& language) { setLanguage(language); });
    return *this;
}

Delegate& Delegate::setLanguage(const Language& language) {
    language_ = language;
    updateText();
    return *this;
}

Delegate& Delegate::setKey(const std::string& key) {
    if (key_ && *key_ != key) {
        arguments_.reset();
    }
    key_ = key;
    // Without a switcher there is no template to look at; the shown text stays as it is.
    QV_ASSERT(switcher_ != nullptr);
    if (switcher_ == nullptr) {
        return *this;
    }
    if (switcher_->getFormatter(getLanguage(), key).getArgumentCount() > 0) {
        updateText();
    } else {
        setFormat({});
    }
    return *this;
}

Delegate& Delegate::setFormat(const std::vector<std::string>& arguments) {
    arguments_ = arguments;
    updateText();
    return *this;
}

Delegate& Delegate::setTextCallback(TextCallback callback) {
    textCallback_ = std::move(callback);
    updateText();
    return *this;
}

void Delegate::updateText() {
    if (!textCallback_ || !language_ || !key_ || !arguments_) {
        return;
    }
    QV_ASSERT(switcher_ != nullptr);
    if (switcher_ == nullptr) {
        return;
    }
    textCallback_(switcher_->getFormatter(*language_, *key_).format(*arguments_));
}

void Delegate::stopObserving() {
    if (switcher_ != nullptr) {
        switcher_->removeObserver(id_);
    }
}

}  // namespace language
}  // namespace qv
