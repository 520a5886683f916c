// Calls a function when the Android back key is released, while its node is in the running
// scene. The key goes to the front-most such node first and stops there, and nodes under a
// dialog are paused, so only the top dialog (or, with none, the screen) reacts.
#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/director/Event.h"
#include "engine/director/EventListener.h"
#include "engine/scene/Component.h"

namespace qv {

class BackButtonComponent : public engine::Component {
public:
    static BackButtonComponent* create(std::function<void()> callback);
    virtual bool initWithCallback(std::function<void()> callback);
    ~BackButtonComponent() override;

    void onAdd() override;
    void onRemove() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event);

protected:
    BackButtonComponent() = default;

private:
    engine::RefPtr<engine::EventListenerKeyboard> listener_;
    std::function<void()> callback_;
};

}  // namespace qv
