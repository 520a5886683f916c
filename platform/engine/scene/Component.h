// Behaviour attached to a node by name (a scene's dialog manager, a back-key handler).
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Component : public Ref {
public:
    static Component* create();

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Node* getOwner() const { return owner_; }

    // Called when added to and removed from a node.
    virtual void onAdd() {}
    virtual void onRemove() {}
    // Called as the owner enters and leaves the running scene.
    virtual void onEnter() {}
    virtual void onExit() {}

protected:
    Component() = default;

private:
    friend class Node;
    std::string name_;
    Node* owner_ = nullptr;  // the owner holds the component, not the other way round
};

}  // namespace engine
