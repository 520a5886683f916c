// The modal panel: shown and hidden only through the dialog manager of the running scene,
// which stacks dialogs, runs their transitions one at a time and pauses what lies beneath.
// A tap released outside the content rectangle becomes onClickedOutside().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

namespace qv::core {
class Logger;
}

namespace qv::stagekit {

class IDialogManager;

class Dialog : public engine::ui::Widget {
public:
    // The level that means on top of whatever is shown.
    static constexpr std::size_t TopLevel = 123456;
    // The local z-order at which the manager adds a dialog's container to its parent.
    static constexpr int ContainerLocalZOrder = 123456;

    using Callback = std::function<void(Dialog*)>;

    static Dialog* create();
    bool init() override;
    ~Dialog() override;

    // Asks the running scene's manager to push this dialog at `level`.
    virtual void show(std::size_t level);
    // Asks the manager that showed it to pop it.
    virtual void hide();
    // The parent node, or none.
    virtual engine::Node* getContainer();
    virtual const engine::Node* getContainer() const;
    virtual void setIgnoreTouchOutside(bool ignore) { ignoreTouchOutside_ = ignore; }
    // Hides the dialog when it is active and outside taps are not ignored.
    virtual void onClickedOutside();

    // Called by the manager only; an override calls this version.
    virtual void onDialogWillShow();
    virtual void onDialogDidShow();
    virtual void onDialogWillHide();
    virtual void onDialogDidHide();

    // The manager's word that the dialog's scene has gone with the dialog on it (shown, showing,
    // hiding or queued): the dialog ends as hidden, unlocked and free to be shown again. The
    // hide callbacks do not run: what they would tidy went with the scene.
    void onDialogAbandoned();

    bool isActive() const { return active_; }
    bool isLocked() const { return locked_; }
    std::size_t getDialogLevel() const { return level_; }
    bool isIgnoreTouchOutside() const { return ignoreTouchOutside_; }

    // Callbacks run in ascending priority; equal priorities in the order added.
    void addDialogWillShowCallback(Callback callback, int priority);
    void addDialogDidShowCallback(Callback callback, int priority);
    void addDialogWillHideCallback(Callback callback, int priority);
    void addDialogDidHideCallback(Callback callback, int priority);
    void addShowingTransition(engine::FiniteTimeAction* action);
    void addHidingTransition(engine::FiniteTimeAction* action);

    // for the manager
    const std::vector<engine::RefPtr<engine::FiniteTimeAction>>& getShowingTransitions() const { return showing_; }
    const std::vector<engine::RefPtr<engine::FiniteTimeAction>>& getHidingTransitions() const { return hiding_; }
    engine::Node* getTransitionRunner() const { return transitionRunner_; }
    void setDialogLevel(std::size_t level) { level_ = level; }

    bool hitTest(const engine::Vec2&) const override { return true; }
    std::string getDescription() const override { return "qv::stagekit::Dialog"; }

protected:
    Dialog() = default;

    using CallbackList = std::vector<std::pair<Callback, int>>;
    void invokeCallbacks(CallbackList& list);
    // A tap released on the dialog.
    void onPressed();

private:
    void checkLocked(const char* signature) const;

    std::size_t level_ = 0;
    bool active_ = false;
    bool locked_ = false;
    bool ignoreTouchOutside_ = false;
    engine::Node* transitionRunner_ = nullptr;
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> showing_;
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> hiding_;
    CallbackList willShow_;
    CallbackList didShow_;
    CallbackList willHide_;
    CallbackList didHide_;
    const core::Logger* logger_ = nullptr;
    std::shared_ptr<IDialogManager> manager_;
};

}  // namespace qv::stagekit
