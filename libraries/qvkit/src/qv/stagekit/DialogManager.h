// One dialog manager per scene: the stack of shown dialogs, a queue of push and pop requests,
// one dialog transition at a time, and the pausing of what lies beneath the top dialog.
//
// The first dialog's container goes into the scene (the root), each later one's into the
// container of the dialog below, at z-order Dialog::ContainerLocalZOrder. A push pauses the
// subtree it covers; the matching pop resumes exactly the nodes that push paused (nodes that
// were paused already, such as a paused battle, stay paused). Nodes carrying a dialog
// component are handed to it instead.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {
class Scene;
}

namespace qv::core {
class Logger;
}

namespace qv::stagekit {

class Dialog;

class IDialogManager {
public:
    virtual ~IDialogManager() = default;
    virtual void pushDialog(Dialog* dialog) = 0;
    virtual void pushDialog(Dialog* dialog, std::size_t level) = 0;
    virtual void popDialog(Dialog* dialog) = 0;
    virtual void popDialog() = 0;
    // The dialog at a 1-based level (TopLevel: the top); none when there is no such level.
    virtual Dialog* getDialog(std::size_t level) = 0;
    virtual Dialog* getTopDialog() const = 0;
    virtual std::size_t getLevel() const = 0;
};

enum class DialogCommandType { Push = 0, Pop = 1 };

// A stack or queue entry's hold on a dialog: its container keeps the dialog alive.
struct DialogGuard {
    explicit DialogGuard(Dialog* d);
    Dialog* dialog = nullptr;
    engine::RefPtr<engine::Node> container;
    // The nodes the push of this dialog paused, resumed again by its pop. Only compared with
    // the nodes found under the dialog at the pop, never followed (holding them would tie the
    // scene to its own manager).
    std::vector<const engine::Node*> pausedByPush;
};

struct DialogCommand {
    DialogCommand(DialogCommandType t, Dialog* d, std::size_t l) : type(t), dialog(d), level(l), guard(d) {}
    DialogCommandType type;
    Dialog* dialog;
    std::size_t level;
    DialogGuard guard;
};

class DialogManager : public IDialogManager, public std::enable_shared_from_this<DialogManager> {
public:
    explicit DialogManager(engine::Node* root);
    ~DialogManager() override;

    void pushDialog(Dialog* dialog) override;
    void pushDialog(Dialog* dialog, std::size_t level) override;
    void popDialog(Dialog* dialog) override;
    void popDialog() override;
    Dialog* getDialog(std::size_t level) override;
    Dialog* getTopDialog() const override;
    std::size_t getLevel() const override { return level_; }

    // Where the next container goes: the top dialog's container, or the root.
    engine::Node* getRunningNode() const;
    bool isLocked() const { return lockingDialog_ != nullptr; }
    void reset();
    // The root is going with dialogs on it: every stacked and queued dialog ends as hidden
    // (Dialog::onDialogAbandoned), then as reset().
    void abandon();
    // The engine's enter resumes every node; what the dialogs paused is paused again.
    void repauseUnderneath(const engine::Node* container);

private:
    bool pushCommand(DialogCommand command);
    bool processCommandQueue();
    bool processCommand(const DialogCommand& command);
    bool processPushCommand(Dialog* dialog, std::size_t level);
    bool processPopCommand(Dialog* dialog, std::size_t level);
    void pushDialogImmediately(Dialog* dialog, std::size_t level);
    void popDialogImmediately(Dialog* dialog);
    void completePop(Dialog* dialog);
    void lock(const Dialog* dialog);
    void unlock(const Dialog* dialog);
    // Runs the transitions on the dialog, then `completion`; the release runs once, also when
    // the sequence is stopped before its end.
    // The completion gets the manager, which may have gone meanwhile (then nothing runs).
    void runTransitions(Dialog* dialog, bool showing, std::function<void(DialogManager&)> completion);
    void pauseAllDialog(engine::Node* parent, Dialog* dialog, DialogGuard& guard);
    void resumeAllDialog(engine::Node* parent, Dialog* dialog, DialogGuard& guard);

    std::size_t level_ = 0;
    engine::Node* root_;
    const Dialog* lockingDialog_ = nullptr;
    std::vector<DialogCommand> queue_;
    std::vector<DialogGuard> stack_;
    const core::Logger* logger_;
};

// The scene component that owns a scene's manager.
class TreeComponent : public engine::Component {
public:
    static constexpr const char* Name = "_qvkit_tree_component_";
    static TreeComponent* create();
    ~TreeComponent() override;

    void onAdd() override;
    void onRemove() override;
    const std::shared_ptr<DialogManager>& getManager() const { return manager_; }

private:
    TreeComponent();
    void dropManager();
    std::shared_ptr<DialogManager> manager_;
};

class LegacyDialogManager {
public:
    // The running scene's manager (during a scene transition, the incoming scene's), made
    // with the scene's tree component on first use; none with no running scene.
    static std::shared_ptr<IDialogManager> getInstance();
    static std::shared_ptr<IDialogManager> getManager(engine::Scene* scene);
};

}  // namespace qv::stagekit
