/*
 * Keeps a dialog's state while the manager does the showing and hiding. show() and hide() only
 * check the state, set locked_ and pass a request on; the manager later calls the onDialog hooks,
 * which flip active_ and clear locked_. A full round is therefore show(), will-show, did-show
 * (active, unlocked), hide(), will-hide (inactive), did-hide (unlocked). While locked_ is set,
 * further show() and hide() calls are refused.
 */
#include "qv/stagekit/Dialog.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/stagekit/DialogManager.h"

namespace qv::stagekit {

namespace {
// The operations' full signatures, as the log lines name them.
constexpr const char* kShow = "virtual void qv::stagekit::Dialog::show(std::size_t)";
constexpr const char* kHide = "virtual void qv::stagekit::Dialog::hide()";
constexpr const char* kWillShow = "virtual void qv::stagekit::Dialog::onDialogWillShow()";
constexpr const char* kDidShow = "virtual void qv::stagekit::Dialog::onDialogDidShow()";
constexpr const char* kWillHide = "virtual void qv::stagekit::Dialog::onDialogWillHide()";
constexpr const char* kDidHide = "virtual void qv::stagekit::Dialog::onDialogDidHide()";
}  // namespace

Dialog* Dialog::create() {
    auto* dialog = new Dialog();
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool Dialog::init() {
    logger_ = &core::Logger::getSystemLogger();
    if (!Widget::init()) {
        return false;
    }
    // A hidden node that carries the transition sequence, so the manager can stop whatever runs on
    // it without stopping actions run on the dialog itself.
    engine::Node* runner = engine::Node::create();
    runner->setVisible(false);
    addProtectedChild(runner);
    transitionRunner_ = runner;
    addClickEventListener([this](engine::Ref*) { onPressed(); });
    return true;
}

Dialog::~Dialog() = default;

engine::Node* Dialog::getContainer() { return getParent(); }

const engine::Node* Dialog::getContainer() const { return getParent(); }

void Dialog::show(std::size_t level) {
    if (active_) {
        logger_->warn("%s: attempted to show an active dialog = %p", kShow, static_cast<void*>(this));
        QV_ASSERT_FAILED();
        return;
    }
    if (locked_) {
        logger_->warn("%s: attempted to show a locked dialog = %p", kShow, static_cast<void*>(this));
        QV_ASSERT_FAILED();
        return;
    }
    locked_ = true;
    // A dialog without a parent gets a window-sized container, which then owns it; one that
    // already has a parent uses that parent as its container.
    if (!getContainer()) {
        engine::Node* container = engine::Node::create();
        container->setContentSize(engine::Director::getInstance()->getWinSize());
        container->addChild(this, 0);
    }
    // Only the requested level: the manager replaces it with the real depth when the push is
    // carried out.
    level_ = level;
    QV_ASSERT(!manager_);
    manager_ = LegacyDialogManager::getInstance();
    if (manager_) {
        // The manager may run the dialog's hooks inside this call; keep the dialog alive for it.
        engine::RefPtr<Dialog> keep(this);
        // A local copy, since a hook run inside pushDialog() may clear or move manager_ while the
        // call is still going on.
        auto manager = manager_;
        manager->pushDialog(this, level);
    } else {
        // No running scene to show in: nothing will ever unlock the dialog otherwise.
        QV_ASSERT_FAILED();
        locked_ = false;
    }
}

void Dialog::hide() {
    if (!active_) {
        logger_->warn("%s: attempted to hide an inactive dialog = %p", kHide, static_cast<void*>(this));
        QV_ASSERT_FAILED();
        return;
    }
    if (locked_) {
        logger_->warn("%s: attempted to hide a locked dialog = %p", kHide, static_cast<void*>(this));
        QV_ASSERT_FAILED();
        return;
    }
    if (!manager_) {
        // Never shown through show(): no manager will unlock it, so it is not locked either.
        QV_ASSERT_FAILED();
        return;
    }
    locked_ = true;
    engine::RefPtr<Dialog> keep(this);
    // Moving the pointer out leaves manager_ null, as the next show() expects, while the local
    // keeps the manager alive through the pop.
    std::shared_ptr<IDialogManager> manager = std::move(manager_);
    manager->popDialog(this);
}

void Dialog::onClickedOutside() {
    if (active_ && !ignoreTouchOutside_) {
        hide();
    }
}

void Dialog::onPressed() {
    // hitTest() accepts every point, so taps beside the panel arrive here too. In the dialog's own
    // space, with a 300 x 200 content size, (310, 50) counts as outside and (150, 50) does not.
    const engine::Vec2 point = convertToNodeSpace(getTouchEndPosition());
    const engine::Size& size = getContentSize();
    if (!engine::Rect(0, 0, size.width, size.height).containsPoint(point)) {
        onClickedOutside();
    }
}

// Reports a hook called out of turn but does not stop it; the hook goes on either way.
void Dialog::checkLocked(const char* signature) const {
    if (!locked_) {
        logger_->error("%s: expected to be locked: dialog = %p", signature, static_cast<const void*>(this));
        QV_ASSERT_FAILED();
    }
    logger_->debug("%s: dialog = %p", signature, static_cast<const void*>(this));
}

void Dialog::onDialogWillShow() {
    checkLocked(kWillShow);
    invokeCallbacks(willShow_);
}

void Dialog::onDialogDidShow() {
    checkLocked(kDidShow);
    // The flags change before the callbacks run, so a did-show callback may already call hide();
    // the manager queues that pop until it has released the current push.
    active_ = true;
    locked_ = false;
    invokeCallbacks(didShow_);
}

void Dialog::onDialogWillHide() {
    checkLocked(kWillHide);
    invokeCallbacks(willHide_);
    // Cleared only after the callbacks, which therefore still see an active dialog.
    active_ = false;
}

void Dialog::onDialogDidHide() {
    checkLocked(kDidHide);
    // Unlocked before the callbacks, so one of them may show the dialog again.
    locked_ = false;
    invokeCallbacks(didHide_);
}

void Dialog::onDialogAbandoned() {
    logger_->debug("%s: dialog = %p", __PRETTY_FUNCTION__, static_cast<void*>(this));
    active_ = false;
    locked_ = false;
    manager_.reset();
    // Out of the old container, so the next show() makes a new one on the new scene.
    if (engine::Node* container = getContainer()) {
        // The container may hold the last reference, so removal could otherwise destroy the dialog
        // inside its own method.
        engine::RefPtr<Dialog> keep(this);
        container->removeChild(this, false);
    }
}

// Adding only appends; the order by priority is made in invokeCallbacks(), each time a list runs.
void Dialog::addDialogWillShowCallback(Callback callback, int priority) { willShow_.emplace_back(std::move(callback), priority); }
void Dialog::addDialogDidShowCallback(Callback callback, int priority) { didShow_.emplace_back(std::move(callback), priority); }
void Dialog::addDialogWillHideCallback(Callback callback, int priority) { willHide_.emplace_back(std::move(callback), priority); }
void Dialog::addDialogDidHideCallback(Callback callback, int priority) { didHide_.emplace_back(std::move(callback), priority); }

void Dialog::addShowingTransition(engine::FiniteTimeAction* action) {
    if (action) {
        showing_.emplace_back(action);
    }
}

void Dialog::addHidingTransition(engine::FiniteTimeAction* action) {
    if (action) {
        hiding_.emplace_back(action);
    }
}

void Dialog::invokeCallbacks(CallbackList& list) {
    // Sorts the stored list itself. Priorities 5, 0, 5 run as 0, then the two fives in the order
    // they were added, which a plain sort would not guarantee.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // A callback may drop the last outside reference to the dialog.
    engine::RefPtr<Dialog> keep(this);
    // The bounds are taken once; a callback that adds to this list is not supported, so run a copy.
    const CallbackList snapshot = list;
    for (const auto& [callback, priority] : snapshot) {
        if (callback) {
            callback(this);
        }
    }
}

}  // namespace qv::stagekit
