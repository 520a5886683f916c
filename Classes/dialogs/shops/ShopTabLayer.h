// What the shop's tab layers share: the dialog base and the layout reader's three listener
// interfaces, the link back to the shop that built the tab (not owned), and their place in the
// shop. A tab layer is never shown through the dialog manager: it is an ordinary child of the
// shop's content area and lives until the shop selects another tab or goes. Engine thread only.
#pragma once

#include "dialogs/DialogBase.h"
#include "engine/layout/LayoutInterfaces.h"

namespace fortara {

class ShopDialog;

class ShopTabLayer : public DialogBase,
                     public engine::MemberVariableAssigner,
                     public engine::SelectorResolver,
                     public engine::NodeLoaderListener {
public:
    virtual ShopDialog* getDialog() const { return dialog_; }
    virtual void setDialog(ShopDialog* dialog) { dialog_ = dialog; }
    // The dialog base's set-up; true whatever it gave.
    virtual bool initWithParams();

    engine::SEL_CCControlHandler onResolveCCBCCControlSelector(engine::Ref*, const char*) override { return nullptr; }

protected:
    ShopTabLayer() = default;

private:
    ShopDialog* dialog_ = nullptr;
};

}  // namespace fortara
