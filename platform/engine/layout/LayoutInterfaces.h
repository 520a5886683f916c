// What a layout file's owner and its nodes implement to take part in reading: member
// binding, custom properties, selector resolution and the node-loaded notice.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class Node;
class NodeLoader;

// Selectors: member functions of a Ref, resolved by name.
using SEL_MenuHandler = void (Ref::*)(Ref* sender);
using SEL_CCControlHandler = void (Ref::*)(Ref* sender, int controlEvent);

// What a "block" property hands its loader once its selector was resolved.
struct BlockData {
    SEL_MenuHandler selMenuHandler = nullptr;
    Ref* target = nullptr;
};

// What a "blockControl" property hands its loader once its selector was resolved.
struct BlockControlData {
    SEL_CCControlHandler selCCControlHandler = nullptr;
    Ref* target = nullptr;
    int controlEvents = 0;
};

class MemberVariableAssigner {
public:
    virtual ~MemberVariableAssigner() = default;
    // Binds a named node to a member of `target`; returns whether it was taken.
    virtual bool onAssignCCBMemberVariable(Ref* target, const char* memberVariableName, Node* node) = 0;
    // Takes one custom property of the node being read; returns whether it was taken.
    virtual bool onAssignCCBCustomProperty(Ref* target, const char* memberVariableName, const Value& value) {
        return false;
    }
};

class SelectorResolver {
public:
    virtual ~SelectorResolver() = default;
    // None when the name is not known.
    virtual SEL_MenuHandler onResolveCCBCCMenuItemSelector(Ref* target, const char* selectorName) = 0;
    virtual SEL_CCControlHandler onResolveCCBCCControlSelector(Ref* target, const char* selectorName) {
        return nullptr;
    }
};

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    // Called once the node and its whole subtree are read.
    virtual void onNodeLoaded(Node* node, NodeLoader* nodeLoader) = 0;
};

}  // namespace engine
