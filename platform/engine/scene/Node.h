// The scene-graph node: a tree of children ordered by local z, a 2D transform, appearance
// state, the enter/exit lifecycle and the node's own timers.
//
// Lifecycle order (tested): when a subtree enters the running scene each node's `onEnter`
// runs before its children's; the base `onEnter` marks the node running and resumes it,
// then enters the children. When it leaves, each node's `onExit` runs before its
// children's too, and the base `onExit` exits the children first, then pauses the node and
// clears its running flag. `onEnterTransitionDidFinish` and `onExitTransitionDidStart` reach
// the node, then its children. Pausing a node pauses its timers, actions and event
// listeners (every TargetService of the director), never its children's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/director/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class Component;
class GLProgram;
class GLProgramState;
class Renderer;

// The tag of a node that was given none.
constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // the tree

    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Children in drawing order: local z ascending, then order of arrival.
    // Virtual so a node can hand its children to an inner container (the extended button).
    virtual const std::vector<Node*>& getChildren() const { return children_; }
    virtual std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Virtual so that a widget keeping its children in an inner container can look there.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }

    // With clean-up the node's timers, actions and listeners go too (it will not be reused).
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves the child to the end of its new z among its siblings.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return localZOrder_; }
    void setGlobalZOrder(float globalZOrder) { globalZOrder_ = globalZOrder; }
    float getGlobalZOrder() const { return globalZOrder_; }
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // Protected children belong to the node itself (a widget's own parts): kept apart from
    // the children, drawn and entered with them.
    void addProtectedChild(Node* child, int localZOrder = 0, int tag = kInvalidTag);
    Node* getProtectedChildByTag(int tag) const;
    void removeProtectedChild(Node* child, bool cleanup = true);
    void removeAllProtectedChildren();
    const std::vector<Node*>& getProtectedChildren() const { return protectedChildren_; }

    // transform

    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // A position in fractions of the parent's content size, recomputed when the parent resizes.
    void setNormalizedPosition(const Vec2& fraction);
    const Vec2& getNormalizedPosition() const { return normalizedPosition_; }
    bool isUsingNormalizedPosition() const { return usingNormalizedPosition_; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position places the node's lower-left corner rather than its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) {
        ignoreAnchorPointForPosition_ = ignore;
        nodeToParentDirty_ = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful when both are equal.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point rather than the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space, after anchor, scale and rotation.
    Rect getBoundingBox() const {
        if (nodeToParentDirty_ || boundingBoxDirty_) {
            refreshBoundingBox();
        }
        return boundingBox_;
    }

    // appearance

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return realOpacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // identity

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // The member a layout file bound the node to ("" for nodes made in code); for tools that
    // find nodes as the file names them.
    void setLayoutMember(const std::string& member) { layoutMember_ = member; }
    const std::string& getLayoutMember() const { return layoutMember_; }

    // lifecycle

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Drops the node's timers, actions and listeners, and its children's. An override calls
    // this one: a node leaving with clean-up is not paused on its way out.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Pauses or resumes this node's timers, actions and event listeners.
    virtual void pause();
    virtual void resume();

    // scheduling (on the director's scheduler, with this node as target)

    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SchedulerFunc callback, float interval, const std::string& key);
    void schedule(SchedulerFunc callback, float interval, unsigned int repeat, float delay, const std::string& key);
    void scheduleOnce(SchedulerFunc callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    Scheduler* getScheduler() const;

    // Called every frame once `scheduleUpdate` was called; callers may also call it directly.
    virtual void update(float dt) {}

    // actions (on the director's action manager, with this node as target)

    // Starts the action (taking its first step next frame); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;
    ActionManager* getActionManager() const;

    // drawing (see engine/render/Renderer.h)

    // Queues the subtree for drawing: children (protected ones merged in by local z, then
    // arrival) below local z 0, the node's own draw, then the other children. An invisible
    // node draws nothing of its subtree.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    // Queues the node's own drawing with its node-to-world transform; the base draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {}
    // The program state the node draws with; the node holds a reference.
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return programState_; }
    // Draws with the program through its shared state.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;

    // components

    // Fails (false) when a component of the same name is there already.
    bool addComponent(Component* component);
    Component* getComponent(const std::string& name) const;
    template <class T>
    T* getComponent(const std::string& name) const {
        return dynamic_cast<T*>(getComponent(name));
    }
    bool removeComponent(const std::string& name);
    bool removeComponent(Component* component);
    void removeAllComponents();

protected:
    Node();

    // Called after a child joined or left (for subclasses that lay out their children).
    virtual void onChildrenChanged() {}

private:
    void insertChild(std::vector<Node*>& list, Node* child, int localZOrder);
    void attach(std::vector<Node*>& list, Node* child, int localZOrder);
    void detach(std::vector<Node*>& list, Node* child, bool cleanup);
    // Whether the node lies in the subtree now leaving with clean-up.
    bool isLeavingForGood() const;
    void applyNormalizedPosition();
    void cascadeOpacityToChildren();
    void cascadeColorToChildren();
    template <class F>
    void forEachChild(F&& f);

    // The subtree whose exit is followed by its clean-up: pausing it would only make entries
    // in every target service that the clean-up drops again at once.
    inline static Node* leavingForGood_ = nullptr;

    std::vector<Node*> children_;
    std::vector<Node*> protectedChildren_;
    Node* parent_ = nullptr;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.f;
    std::uint64_t orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 normalizedPosition_;
    bool usingNormalizedPosition_ = false;
    Vec2 anchorPoint_;
    bool ignoreAnchorPointForPosition_ = false;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    // The rotation's sine and cosine, taken again only after it changed: most nodes keep their
    // rotation while they move.
    mutable float turnSine_ = 0.f;
    mutable float turnCosine_ = 1.f;
    mutable bool turnDirty_ = true;
    // The transform from the members above, made again only after one of them changed: the
    // battlefield asks each tank and bullet for its box many times a step.
    mutable AffineTransform nodeToParent_;
    mutable bool nodeToParentDirty_ = true;
    // The box in the parent's space, made again only after the transform was.
    mutable Rect boundingBox_;
    mutable bool boundingBoxDirty_ = true;
    void refreshBoundingBox() const;
    // What does not move with the position (the transform's turn and scale, the terms its
    // position is added to, the box's corners before they are moved), kept with what it was
    // made from: most nodes that move keep their rotation, scale, anchor and size, and the
    // position then needs only additions, each one as the whole product makes it.
    struct Unmoved {
        struct From {
            float sine;
            float cosine;
            float scaleX;
            float scaleY;
            float anchorX;
            float anchorY;
            float width;
            float height;
        };
        bool taken = false;
        From from{};
        float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
        // The translation terms the turn, the scale and the anchor add, in that order.
        Vec2 turned;
        Vec2 scaled;
        Vec2 anchored;
        // The content rectangle's corners turned and scaled, before the translation.
        Vec2 corners[4];
    };
    mutable Unmoved unmoved_;
    const Unmoved& unmovedFor(const Vec2& anchor) const;

    bool visible_ = true;
    std::uint8_t realOpacity_ = 255;
    std::uint8_t displayedOpacity_ = 255;
    Color3B realColor_{255, 255, 255};
    Color3B displayedColor_{255, 255, 255};
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    int tag_ = kInvalidTag;
    std::string name_;
    std::string layoutMember_;

    bool running_ = false;
    bool transitionFinished_ = false;

    std::vector<Component*> components_;
    GLProgramState* programState_ = nullptr;
};

}  // namespace engine
