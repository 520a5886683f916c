/*
 * Runs a stack of dialogs for one scene, one push or pop at a time. Requests enter a queue; when
 * no dialog holds the lock, the first command that fits the current depth starts, takes the lock
 * and runs the dialog's transitions. Their end completes the step, releases the lock and starts
 * the next command. Containers nest, each new one under the container of the dialog below, and
 * each stack entry remembers which nodes its push paused so that its pop wakes just those. A
 * component on the scene owns the manager and abandons its dialogs when it goes.
 */
#include "qv/stagekit/DialogManager.h"

#include <optional>
#include <unordered_set>

#include "engine/actions/CompositeActions.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/scene/Scene.h"
#include "qv/core/Assert.h"
#include "qv/core/Logger.h"
#include "qv/core/ScopeGuard.h"
#include "qv/stagekit/Dialog.h"
#include "qv/stagekit/DialogComponent.h"
#include "qv/stagekit/QVDialogUtils.h"
#include "qv/stagekit/Sequence.h"

namespace qv::stagekit {

namespace {
constexpr const char* kPush = "virtual void qv::stagekit::DialogManager::pushDialog(qv::stagekit::Dialog *, std::size_t)";
constexpr const char* kPop = "virtual void qv::stagekit::DialogManager::popDialog(qv::stagekit::Dialog *)";
constexpr const char* kLock = "void qv::stagekit::DialogManager::lock(const qv::stagekit::Dialog *)";
constexpr const char* kUnlock = "void qv::stagekit::DialogManager::unlock(const qv::stagekit::Dialog *)";
constexpr const char* kPushNow =
    "void qv::stagekit::DialogManager::pushDialogImmediately(qv::stagekit::Dialog *, std::size_t)";

bool isPaused(engine::Node* node) { return engine::Director::getInstance()->getScheduler()->isTargetPaused(node); }

// Null both when there is no component under that name and when the one found has another type.
DialogComponent* dialogComponentOf(engine::Node* node) {
    return dynamic_cast<DialogComponent*>(node->getComponent(DialogComponent::DefaultName));
}

// Sits on a shown dialog's container. The engine enters a parent's components before its
// children, so the container, entered after the nodes beneath it, is where the pause the
// engine's enter undid is put back.
class ContainerWatch : public engine::Component {
public:
    static constexpr const char* Name = "_qvkit_dialog_container_";
    static ContainerWatch* create(std::function<void(const engine::Node*)> onEnter) {
        auto* watch = new ContainerWatch(std::move(onEnter));
        watch->autorelease();
        return watch;
    }
    void onEnter() override {
        if (onEnter_ && getOwner()) {
            onEnter_(getOwner());
        }
    }

private:
    explicit ContainerWatch(std::function<void(const engine::Node*)> onEnter) : onEnter_(std::move(onEnter)) {
        setName(Name);
    }
    std::function<void(const engine::Node*)> onEnter_;
};
}  // namespace

// The container is recorded here because getContainer() just reports the current parent, which can
// change while the dialog is on the stack.
DialogGuard::DialogGuard(Dialog* d) : dialog(d), container(d ? d->getContainer() : nullptr) {}

DialogManager::DialogManager(engine::Node* root) : root_(root), logger_(&core::Logger::getSystemLogger()) {}

DialogManager::~DialogManager() = default;

void DialogManager::pushDialog(Dialog* dialog) { pushDialog(dialog, Dialog::TopLevel); }

void DialogManager::pushDialog(Dialog* dialog, std::size_t level) {
    QV_ASSERT(dialog);
    QV_ASSERT(dialog && dialog->getContainer());
    if (!dialog || !dialog->getContainer()) {
        return;
    }
    logger_->debug("%s: scene = %p dialog = %p level = %zu", kPush, static_cast<void*>(root_),
                   static_cast<void*>(dialog), level);
    // Queued first even when nothing is running, so direct and delayed requests take the same
    // path. If a dialog holds the lock, the command waits for its release.
    pushCommand(DialogCommand(DialogCommandType::Push, dialog, level));
    processCommandQueue();
}

void DialogManager::popDialog(Dialog* dialog) {
    QV_ASSERT(dialog);
    QV_ASSERT(dialog && dialog->getContainer());
    if (!dialog || !dialog->getContainer()) {
        return;
    }
    logger_->debug("%s: scene = %p dialog = %p level = %zu", kPop, static_cast<void*>(root_),
                   static_cast<void*>(dialog), dialog->getDialogLevel());
    pushCommand(DialogCommand(DialogCommandType::Pop, dialog, dialog->getDialogLevel()));
    processCommandQueue();
}

// With an empty stack the top is null, which the overload reports by assertion and ignores.
void DialogManager::popDialog() { popDialog(getTopDialog()); }

Dialog* DialogManager::getDialog(std::size_t level) {
    if (stack_.empty()) {
        return nullptr;
    }
    // Levels count from 1 at the bottom. With three dialogs shown, level 1 is entry 0 and TopLevel
    // becomes 3, entry 2; levels 0 and 4 assert and give null.
    const std::size_t index = level == Dialog::TopLevel ? stack_.size() : level;
    if (index == 0 || index > stack_.size()) {
        QV_ASSERT_FAILED();
        return nullptr;
    }
    return stack_[index - 1].dialog;
}

Dialog* DialogManager::getTopDialog() const { return stack_.empty() ? nullptr : stack_.back().dialog; }

// The node the next container is added to, and the root of the subtree paused for it: the scene
// while no dialog is shown, otherwise the top dialog's container.
engine::Node* DialogManager::getRunningNode() const {
    return stack_.empty() ? root_ : stack_.back().dialog->getContainer();
}

void DialogManager::reset() {
    level_ = 0;
    root_ = nullptr;
    lockingDialog_ = nullptr;
    queue_.clear();
    stack_.clear();
}

// References are collected before reset() empties the stack and queue, and the dialogs are told
// only afterwards, when the manager holds nothing of them. A dialog that is on the stack with its
// pop still queued is told twice; the second call finds nothing left to undo.
void DialogManager::abandon() {
    std::vector<engine::RefPtr<Dialog>> dialogs;
    for (const DialogGuard& guard : stack_) {
        dialogs.emplace_back(guard.dialog);
    }
    for (const DialogCommand& command : queue_) {
        dialogs.emplace_back(command.dialog);
    }
    reset();
    for (const engine::RefPtr<Dialog>& dialog : dialogs) {
        if (dialog) {
            dialog->onDialogAbandoned();
        }
    }
}

void DialogManager::repauseUnderneath(const engine::Node* container) {
    for (const DialogGuard& guard : stack_) {
        // Each container answers only for the layer its own push paused. Its own nodes are not in
        // that list, because it was added after the pause, so they stay awake.
        if (guard.container.get() != container || !container->getParent()) {
            continue;
        }
        // Found by walking the tree, as at the pop: a node removed meanwhile may be gone.
        const std::unordered_set<const engine::Node*> paused(guard.pausedByPush.begin(), guard.pausedByPush.end());
        doRecursively(container->getParent(), [&](engine::Node* node) {
            if (paused.count(node) && !isPaused(node)) {
                node->pause();
            }
        });
    }
}

bool DialogManager::pushCommand(DialogCommand command) {
    // The same request for the same dialog waits only once, and the level of the later one is
    // dropped. A push and a pop of one dialog may wait side by side.
    for (const DialogCommand& queued : queue_) {
        if (queued.type == command.type && queued.dialog == command.dialog) {
            return false;
        }
    }
    queue_.push_back(std::move(command));
    return true;
}

bool DialogManager::processCommandQueue() {
    if (lockingDialog_) {
        return false;
    }
    // The first command that is ready runs, which need not be the oldest. At depth 1, with pushes
    // for level 3 and then level 2 queued, the first is passed over and the second runs (2 == 1 +
    // 1); once it finishes, the depth is 2 and the level 3 push is ready.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // A copy: starting a command runs hooks that may queue more (and move the queue).
        const DialogCommand command = queue_[i];
        // A pop is ready only for the top dialog, so hiding a covered one waits until those above
        // it have gone.
        const bool ready = command.type == DialogCommandType::Push
                               ? command.level == Dialog::TopLevel || command.level == level_ + 1
                               : (command.level == Dialog::TopLevel || command.level == level_) &&
                                     command.dialog == getTopDialog();
        if (command.type != DialogCommandType::Push && command.type != DialogCommandType::Pop) {
            QV_ASSERT_FAILED();
            continue;
        }
        if (!ready) {
            continue;
        }
        // Removed before it starts, because its hooks may add the same request again, which
        // pushCommand() would otherwise refuse as a duplicate.
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
        return processCommand(command);
    }
    return false;
}

bool DialogManager::processCommand(const DialogCommand& command) {
    switch (command.type) {
        case DialogCommandType::Push:
            return processPushCommand(command.dialog, command.level);
        case DialogCommandType::Pop:
            return processPopCommand(command.dialog, command.level);
    }
    QV_ASSERT_FAILED();
    return false;
}

bool DialogManager::processPushCommand(Dialog* dialog, std::size_t level) {
    pushDialogImmediately(dialog, level);
    return true;
}

bool DialogManager::processPopCommand(Dialog* dialog, std::size_t) {
    popDialogImmediately(dialog);
    return true;
}

void DialogManager::lock(const Dialog* dialog) {
    logger_->debug("%s: scene = %p dialog = %p level = %zu", kLock, static_cast<void*>(root_),
                   static_cast<const void*>(dialog), dialog->getDialogLevel());
    QV_ASSERT(!lockingDialog_);
    // Held from the start of a command to the end of its transitions; meanwhile
    // processCommandQueue() starts nothing, so requests made by hooks just queue up.
    lockingDialog_ = dialog;
}

void DialogManager::unlock(const Dialog* dialog) {
    logger_->debug("%s: scene = %p dialog = %p level = %zu", kUnlock, static_cast<void*>(root_),
                   static_cast<const void*>(dialog), dialog->getDialogLevel());
    QV_ASSERT(lockingDialog_ == dialog);
    lockingDialog_ = nullptr;
}

void DialogManager::pauseAllDialog(engine::Node* parent, Dialog* dialog, DialogGuard& guard) {
    doRecursively(parent, [&](engine::Node* node) {
        // A node with a component is left to it and not recorded. A node that was already paused
        // is not recorded either, so the pop will not wake something that was asleep before the
        // dialog came.
        if (DialogComponent* component = dialogComponentOf(node)) {
            component->pause(dialog);
        } else if (!isPaused(node)) {
            node->pause();
            guard.pausedByPush.emplace_back(node);
        }
    });
}

void DialogManager::resumeAllDialog(engine::Node* parent, Dialog* dialog, DialogGuard& guard) {
    // Pointers are only compared with nodes met on the walk, never followed, since a recorded node
    // may have been destroyed. Nodes added since the push are not in the set and are left as they
    // are.
    const std::unordered_set<const engine::Node*> paused(guard.pausedByPush.begin(), guard.pausedByPush.end());
    doRecursively(parent, [&](engine::Node* node) {
        if (DialogComponent* component = dialogComponentOf(node)) {
            component->resume(dialog);
        } else if (paused.count(node)) {
            node->resume();
        }
    });
    guard.pausedByPush.clear();
}

void DialogManager::runTransitions(Dialog* dialog, bool showing,
                                   std::function<void(DialogManager&)> completion) {
    // The sequence may outlive the manager (its scene gone): reach the manager through a weak
    // reference when it is shared, as the scene's component makes it.
    std::weak_ptr<DialogManager> weak = weak_from_this();
    // A manager not held by a shared_ptr is reached by raw pointer and so must outlive the
    // sequences it starts.
    DialogManager* unshared = weak.expired() ? this : nullptr;
    auto withManager = [weak, unshared](const std::function<void(DialogManager&)>& work) {
        // Holding the shared pointer keeps the manager alive through the work, even if a hook lets
        // go of the scene meanwhile.
        std::shared_ptr<DialogManager> hold = unshared ? nullptr : weak.lock();
        if (DialogManager* manager = unshared ? unshared : hold.get()) {
            work(*manager);
        }
    };
    // The release (unlock, then the next queued command) runs exactly once: from the
    // completion, or when the last copy of the sequence goes without having completed.
    engine::RefPtr<Dialog> keep(dialog);
    auto release = std::make_shared<std::optional<core::ScopeGuard>>();
    release->emplace([withManager, keep] {
        withManager([&](DialogManager& manager) {
            manager.unlock(keep.get());
            manager.processCommandQueue();
        });
    });
    Sequence* sequence = Sequence::create();
    // Transitions run one after another in the order added. With none, the sequence holds just the
    // completion step, so the dialog still goes through the same end.
    for (const auto& transition : showing ? dialog->getShowingTransitions() : dialog->getHidingTransitions()) {
        sequence->then(engine::TargetedAction::create(dialog, transition.get()));
    }
    sequence->then([withManager, completion = std::move(completion), release] {
        if (release->has_value()) {
            // The completion comes before the release: the stack and the dialog's flags must be up
            // to date before the queue is looked at again.
            withManager(completion);
            release->reset();
        }
    });
    engine::Node* runner = dialog->getTransitionRunner();
    runner->stopAllActions();
    runner->runAction(sequence);
}

void DialogManager::pushDialogImmediately(Dialog* dialog, std::size_t level) {
    logger_->debug("%s: scene = %p dialog = %p level = %zu", kPushNow, static_cast<void*>(root_),
                   static_cast<void*>(dialog), level);
    // Locked before the first hook, so a dialog requested from a will-show callback is queued and
    // not pushed in the middle of this one.
    lock(dialog);
    dialog->onDialogWillShow();
    // Read before the new entry is pushed; afterwards it would give the new dialog's own
    // container.
    engine::Node* parent = getRunningNode();
    DialogGuard guard(dialog);
    if (parent) {
        // Done while the new container is still outside the tree, so the dialog is not paused
        // along with what it covers.
        pauseAllDialog(parent, dialog, guard);
    }
    // level_ and stack_ grow and shrink together. The dialog gets its real depth here: a TopLevel
    // push over two dialogs becomes level 3, the number its pop is later checked against.
    ++level_;
    dialog->setDialogLevel(level_);
    engine::Node* container = dialog->getContainer();
    // The entry must be on the stack before addChild(), since entering the tree fires the watch,
    // and repauseUnderneath() looks for the container there.
    stack_.push_back(std::move(guard));
    if (parent && container && !container->getParent()) {
        // A container kept from an earlier show still has its watch and needs no second one.
        if (!container->getComponent(ContainerWatch::Name)) {
            std::weak_ptr<DialogManager> weak = weak_from_this();
            DialogManager* unshared = weak.expired() ? this : nullptr;
            container->addComponent(ContainerWatch::create([weak, unshared](const engine::Node* owner) {
                std::shared_ptr<DialogManager> hold = unshared ? nullptr : weak.lock();
                if (DialogManager* manager = unshared ? unshared : hold.get()) {
                    manager->repauseUnderneath(owner);
                }
            }));
        }
        parent->addChild(container, Dialog::ContainerLocalZOrder);
    } else {
        QV_ASSERT(parent && container && container->getParent() == parent);
    }
    // The bare dialog pointer stays valid because the release inside the sequence holds a
    // reference until the completion has run.
    runTransitions(dialog, true, [dialog](DialogManager&) { dialog->onDialogDidShow(); });
}

void DialogManager::popDialogImmediately(Dialog* dialog) {
    QV_ASSERT(dialog == getTopDialog());
    logger_->debug("scene = %p dialog = %p level = %zu", static_cast<void*>(root_), static_cast<void*>(dialog),
                   dialog->getDialogLevel());
    lock(dialog);
    dialog->onDialogWillHide();
    // The container stays in the tree and on the stack until the hiding transitions end, so what
    // lies beneath stays paused while they play.
    runTransitions(dialog, false, [dialog](DialogManager& manager) { manager.completePop(dialog); });
}

void DialogManager::completePop(Dialog* dialog) {
    engine::Node* container = dialog->getContainer();
    // Read before the removal, which clears it; it is needed below to check that the dialog sat
    // where the stack says.
    engine::Node* parent = container ? container->getParent() : nullptr;
    engine::RefPtr<Dialog> keep(dialog);
    if (container) {
        container->removeFromParent();
    }
    // Nothing to resume then, but the dialog still gets its did-hide hook, without which it would
    // stay locked.
    if (stack_.empty()) {
        QV_ASSERT_FAILED();
        dialog->onDialogDidHide();
        return;
    }
    DialogGuard guard = std::move(stack_.back());
    stack_.pop_back();
    --level_;
    // With the entry gone this is the node the dialog covered: the next container down, or the
    // scene.
    engine::Node* expected = getRunningNode();
    QV_ASSERT(expected == parent);
    if (expected) {
        resumeAllDialog(expected, dialog, guard);
    }
    // Last, so its callbacks find the dialog off the stack and the nodes beneath awake. The
    // manager's lock is still held, so a show() made there waits for the release.
    dialog->onDialogDidHide();
}

// TreeComponent and LegacyDialogManager

TreeComponent* TreeComponent::create() {
    auto* component = new TreeComponent();
    component->autorelease();
    return component;
}

TreeComponent::TreeComponent() { setName(Name); }

TreeComponent::~TreeComponent() { dropManager(); }

// The manager is made once the component has an owner, which becomes its root. Creating it as
// shared lets the sequences and container watches refer to it weakly.
void TreeComponent::onAdd() { manager_ = std::make_shared<DialogManager>(getOwner()); }

void TreeComponent::onRemove() { dropManager(); }

void TreeComponent::dropManager() {
    // A shown dialog shares the manager, which holds the dialog: with the scene gone nothing
    // can pop it any more, so the stack is let go here rather than kept alive by that cycle.
    if (manager_) {
        // The dialogs drop their shares of the manager in here, so the reset below can really free
        // it. A second call, from the destructor after onRemove(), finds no manager and does
        // nothing.
        manager_->abandon();
        manager_.reset();
    }
}

// Null when no scene is running; Dialog::show() then unlocks the dialog again.
std::shared_ptr<IDialogManager> LegacyDialogManager::getInstance() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(scene)) {
        // The transition scene goes when it ends; the dialog belongs to the scene it brings in.
        QV_ASSERT_FAILED();
        scene = transition->getInScene();
    }
    if (!scene) {
        return nullptr;
    }
    return getManager(scene);
}

std::shared_ptr<IDialogManager> LegacyDialogManager::getManager(engine::Scene* scene) {
    if (!scene) {
        return nullptr;
    }
    auto* component = dynamic_cast<TreeComponent*>(scene->getComponent(TreeComponent::Name));
    // A scene gets its manager at the first request, and later requests find the same one by the
    // component's name. This relies on addComponent() calling onAdd(), where the manager is made.
    if (!component) {
        component = TreeComponent::create();
        scene->addComponent(component);
    }
    return component->getManager();
}

}  // namespace qv::stagekit
