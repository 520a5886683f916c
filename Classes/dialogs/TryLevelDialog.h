// The offer to play a locked stage once: for free (the opener's action, which shows a rewarded
// video) or for one revive ticket bought with 5 coins, after which the opener's coin action
// runs. The dialog only presents the offer and takes the coins; what the try does is the
// opener's. The message is the given key translated once, when the dialog is made.
//
// Read from "interfaces/TryLevelDialog.ccbi" (root class "TryLevelDialog"); a member the file
// lacks stays null (one assertion line) and its use is skipped. Cancellable: a tap outside or
// the back key hides it without running either action. Pops out over a dark backdrop. Engine
// thread only.
#pragma once

#include <functional>
#include <string>

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"
#include "qv/stagekit/GenericLoader.h"
#include "qv/stagekit/UiWidgetLoader.h"

namespace engine {
class NodeLoaderLibrary;
}

namespace fortara {

class MultilingualText;

class TryLevelDialog : public DialogBase,
                       public engine::MemberVariableAssigner,
                       public engine::SelectorResolver,
                       public engine::NodeLoaderListener {
public:
    using Action = std::function<void()>;
    using Loader = qv::GenericLoader<TryLevelDialog, qv::UiWidgetLoader>;

    static constexpr const char* kClassName = "TryLevelDialog";
    static constexpr const char* kLayoutFile = "interfaces/TryLevelDialog.ccbi";
    // The try costs what one revive ticket costs, and the ticket stays in the wallet.
    static constexpr const char* kTicketItemId = "revive_id_key";

    // building

    // The offer read from the layout file with the message of `key`; none when the file gives
    // no TryLevelDialog root.
    static TryLevelDialog* openNode(const std::string& key);
    // A set-up dialog handed to the engine's reference counting; none when the set-up failed.
    static TryLevelDialog* create(const std::string& key);
    // A new library with the dialog's loader (making offers with that key) and the shared ones.
    static engine::NodeLoaderLibrary* createLoaderLibrary(const std::string& key);

    // The dialog base's set-up, cancellable, no actions, the key's text in the current language.
    virtual bool initWithParams(const std::string& key);

    // presentation
    bool useTransition() const override { return false; }
    bool blurBackground() const override { return false; }
    bool usePopOutTransition() const override { return true; }
    bool isFullscreen() const override { return false; }
    bool fadeBackground() const override { return true; }

    // The opener's actions, kept by copy; each returns the dialog so calls chain.
    TryLevelDialog* setFreeButtonCallback(const Action& action);
    TryLevelDialog* setCoinButtonCallback(const Action& action);

    // handlers; together they act once per dialog

    void onFreeClicked();
    void onCoinClicked();

    // engine and layout hooks

    // The engine resumes the dialog when it enters the scene.
    void resume() override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* nodeLoader) override;
    bool onAssignCCBMemberVariable(engine::Ref* target, const char* memberVariableName, engine::Node* node) override;
    engine::SEL_MenuHandler onResolveCCBCCMenuItemSelector(engine::Ref* target, const char* selectorName) override;
    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref* target, const char* selectorName) override;

    // for tests
    const std::string& getMessage() const { return message_; }
    MultilingualText* getMessageText() const { return textTryLevel_; }

    std::string getDescription() const override { return kClassName; }

protected:
    TryLevelDialog() = default;

private:
    // A tap may act: shown, no transition running, no button acted yet.
    bool canAct() const { return isActive() && !isLocked() && !acted_; }
    void showNotEnoughCoins();
    static void run(const Action& action);

    Action freeAction_;
    Action coinAction_;
    std::string message_;
    // A button has acted: a second tap during the hide would pay or run again.
    bool acted_ = false;

    // bound from the layout file; owned through the node tree
    MultilingualText* textTryLevel_ = nullptr;
};

}  // namespace fortara
