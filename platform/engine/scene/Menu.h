// A layer of menu items driven by touches: a touch that begins on an enabled item selects it,
// moving selects the item under the touch, ending activates the item still selected. The
// menu claims (and swallows) only touches that begin on one of its items. Placed by its
// origin at the centre of the screen, as menus traditionally are.
#pragma once

#include <vector>

#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... Items>
    static Menu* create(Items*... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }

    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    // touch handling (the menu's listener calls these)
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

protected:
    Menu() = default;
    // The front-most enabled, visible item under the touch.
    MenuItem* getItemForTouch(Touch* touch);

private:
    // Points between items when aligning them.
    static constexpr float kDefaultPadding = 5.f;

    bool enabled_ = true;
    State state_ = State::WAITING;
    MenuItem* selectedItem_ = nullptr;
};

}  // namespace engine
