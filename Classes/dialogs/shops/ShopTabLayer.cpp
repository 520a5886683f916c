#include "dialogs/shops/ShopTabLayer.h"

namespace fortara {

bool ShopTabLayer::initWithParams() {
    DialogBase::init();
    // Inside the shop the tab is content, not a modal panel: the shop takes the touches and the
    // back key, and a full-window touch target here would hide the tab strip and the scroll
    // view under it.
    setTouchEnabled(false);
    setCancellable(false);
    return true;
}

}  // namespace fortara
