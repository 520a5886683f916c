// The base of the dialogs shown over a running online match, which must keep the match going:
// a self-contained modal panel with the in-house dialog's callback model that puts its
// container straight into the running scene, past the scene's dialog manager, so nothing under
// it is paused and no queue orders it; several can be up at once, the last added on top. It
// pops out over a dark backdrop and shrinks away on hide. It has no back-key handling, and it
// hears clicks only when its touch is enabled (a property of the layout file).
//
// The callback lists follow the engine hooks: entering the scene runs the will-show list, the
// end of the enter transition the did-show list, the start of the exit transition the
// will-hide list and leaving the scene the did-hide list; shown into a running scene it gets
// the first two at once, and removed at the end of its hide the last two. Engine thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Widget.h"

namespace fortara {

class CustomDialog : public engine::ui::Widget {
public:
    // The level callers pass: on top of whatever is shown.
    static constexpr std::size_t TopLevel = 123456;
    // Where a dialog container sits among its parent's children, as the in-house dialogs do.
    static constexpr int ContainerLocalZOrder = 123456;
    // The pop-out and its hide, as the in-house dialogs' (see DialogBase).
    static constexpr float kPopOutShowSeconds = 0.3f;
    static constexpr float kPopOutHideSeconds = 0.2f;
    static constexpr float kPopOutPeriod = 0.6f;
    static constexpr const char* kPopOutLayerName = "layer_color";
    static constexpr std::uint8_t kPopOutLayerOpacity = 150;
    static constexpr float kPopOutLayerFadeSeconds = 0.2f;
    static constexpr std::uint8_t kBackdropOpacity = 128;
    static constexpr const char* kBackdropName = "custom_dialog_backdrop";
    static constexpr int kBackdropZOrder = -1;

    using Callback = std::function<void(CustomDialog*)>;

    bool init() override;

    // Puts the dialog into the running scene; a dialog whose container is in a scene already
    // stays as it is (one warning line).
    virtual void show(std::size_t level);
    // Shrinks the dialog away over 0.2 s, fading its dark layer, then removes its container.
    virtual void hide();
    // The parent node that carries the dialog and its backdrops, or none before the first show.
    virtual engine::Node* getContainer();
    virtual const engine::Node* getContainer() const;
    // A flag for subclasses; this class never reads it.
    virtual void setActive(bool active) { active_ = active; }
    // Hides the dialog, whatever its state.
    virtual void onClickedOutside();

    virtual void onDialogWillShow();
    virtual void onDialogDidShow();
    virtual void onDialogWillHide();
    virtual void onDialogDidHide();

    // Callbacks of one list run in ascending priority, equal ones in the order added.
    CustomDialog* addDialogWillShowCallback(Callback callback, int priority);
    CustomDialog* addDialogDidShowCallback(Callback callback, int priority);
    CustomDialog* addDialogWillHideCallback(Callback callback, int priority);
    CustomDialog* addDialogDidHideCallback(Callback callback, int priority);

    std::size_t getDialogLevel() const { return level_; }
    bool isActive() const { return active_; }

    bool hitTest(const engine::Vec2&) const override { return true; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    std::string getDescription() const override { return "fortara::CustomDialog"; }

protected:
    CustomDialog() = default;

private:
    using CallbackList = std::vector<std::pair<Callback, int>>;
    void invokeCallbacks(CallbackList& list);
    // A click released on the dialog: outside its content rectangle it counts as outside.
    void onPressed();

    std::uint64_t level_ = 0;
    bool active_ = false;
    CallbackList willShow_;
    CallbackList didShow_;
    CallbackList willHide_;
    CallbackList didHide_;
};

}  // namespace fortara
