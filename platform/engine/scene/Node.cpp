/*
 * Builds a tree of nodes and passes lifecycle calls, transforms, opacity, colour and drawing down
 * through it. A node holds one reference to each child in two lists sorted by drawing order;
 * joining goes through `attach` and leaving through `detach`, which also run the hooks when the
 * parent is running. Setters only mark the transform dirty, and it is worked out when next asked
 * for, as is the bounding box that rests on it. Opacity and colour are instead pushed to the
 * children as soon as they change. Timers and actions live in the director's services with the
 * node as target, so they are paused, resumed and dropped along with it.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgramState.h"
#include "engine/scene/Component.h"

namespace engine {

namespace {
// One counter for all nodes: the constructor and `insertChild` both draw from it, so arrival
// numbers can be compared between the two child lists.
std::uint64_t nextOrderOfArrival = 1;

// Both lists are sorted by this, and `insertChild` and `visit` rely on it. Z 0 with arrival 5
// comes before z 0 with arrival 9, and both come before z 1 with arrival 2.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    }
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Kept alive while a lifecycle pass runs, so a child removed by a sibling's hook is skipped safely.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& list) {
    return std::vector<RefPtr<Node>>(list.begin(), list.end());
}
}  // namespace

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        // No one else holds the node yet, so it is deleted directly rather than released.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::Node() : orderOfArrival_(nextOrderOfArrival++) {}

// Service entries go first, as they refer to this node by its address. No exit hook runs here.
Node::~Node() {
    for (auto* service : Director::getInstance()->getTargetServices()) {
        service->removeAllForTarget(this);
    }
    for (auto* list : {&children_, &protectedChildren_}) {
        for (Node* child : *list) {
            // A child can outlive this node through another reference, so its parent pointer must
            // not be left dangling.
            child->parent_ = nullptr;
            child->release();
        }
        list->clear();
    }
    for (Component* component : components_) {
        // The component still has its owner while `onRemove` runs; the link is cut afterwards.
        component->onRemove();
        component->owner_ = nullptr;
        component->release();
    }
    if (programState_) {
        programState_->release();
    }
}

// the tree

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) { attach(children_, child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) {
        // Set before attaching, so the child's `onEnter` and the parent's `onChildrenChanged`
        // already see the tag.
        child->tag_ = tag;
    }
    attach(children_, child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) {
        child->name_ = name;
    }
    attach(children_, child, localZOrder);
}

// The z and a fresh arrival number must be written before the search, which compares by them. The
// new number is the highest so far, so the child lands after its equals: z 0 put into a list with
// z 0, 0, 1 goes to index 2. The list must be sorted already.
void Node::insertChild(std::vector<Node*>& list, Node* child, int localZOrder) {
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    list.insert(std::upper_bound(list.begin(), list.end(), child, drawsBefore), child);
}

// Links the child first, then brings its position and colours up to date, and enters it last, so
// its hooks run on a node that is fully in place. A refused child is logged and not linked.
void Node::attach(std::vector<Node*>& list, Node* child, int localZOrder) {
    if (!child) {
        logError("Node::addChild: no child given");
        return;
    }
    if (child->parent_) {
        logError("Node::addChild: the child already has a parent");
        return;
    }
    if (child == this) {
        logError("Node::addChild: a node cannot be its own child");
        return;
    }
    // The list's own reference; `detach` or the destructor gives it back.
    child->retain();
    child->parent_ = this;
    insertChild(list, child, localZOrder);
    // A fraction set while the child had no parent can be turned into a position only now.
    child->applyNormalizedPosition();
    if (cascadeOpacity_) {
        child->updateDisplayedOpacity(displayedOpacity_);
    }
    if (cascadeColor_) {
        child->updateDisplayedColor(displayedColor_);
    }
    // A child joining a running parent catches up on the hooks it missed. During a transition it
    // gets just `onEnter`; the finish comes later with the parent's own pass.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) {
            child->onEnterTransitionDidFinish();
        }
    }
    onChildrenChanged();
}

// Runs the exit hooks and clean-up while the child is still linked, so they can reach its parent,
// and unlinks it afterwards. A child that is not in the list is ignored.
void Node::detach(std::vector<Node*>& list, Node* child, bool cleanup) {
    auto it = std::find(list.begin(), list.end(), child);
    if (it == list.end()) {
        return;
    }
    // An index outlives changes to the vector, while an iterator could be invalidated by a hook.
    const auto at = static_cast<std::size_t>(it - list.begin());
    // Keeps the child valid to the end of this call, even if a hook or the release below drops the
    // last other reference.
    RefPtr<Node> keep(child);
    if (running_ && child->running_) {
        // A hook may detach another node, so the outer value is put back afterwards. A removal
        // without clean-up sets null, because that child has to be paused properly to be used
        // again.
        Node* const outer = leavingForGood_;
        leavingForGood_ = cleanup ? child : nullptr;
        child->onExitTransitionDidStart();
        child->onExit();
        leavingForGood_ = outer;
    }
    if (cleanup) {
        child->cleanup();
    }
    // The hooks may have changed the list; most leave it as it was.
    if (at < list.size() && list[at] == child) {
        it = list.begin() + static_cast<std::ptrdiff_t>(at);
    } else {
        it = std::find(list.begin(), list.end(), child);
    }
    // If a hook has removed the child already, that inner call erased and released it; doing so
    // again would drop a reference the list no longer holds.
    if (it != list.end()) {
        list.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    onChildrenChanged();
}

// Looks at direct children only, not protected ones. When several share the tag, the first in
// drawing order is found.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (!parent_) {
        return;
    }
    // A node with a parent is in one of its two lists; the protected one is short or empty
    // (a widget's own parts), the other can be a whole field.
    const auto& own = parent_->protectedChildren_;
    // The empty check spares the search for the many parents without protected children.
    if (!own.empty() && std::find(own.begin(), own.end(), this) != own.end()) {
        parent_->removeProtectedChild(this, cleanup);
    } else {
        // The parent may drop the last reference here, so no member is touched after either call.
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child) {
        detach(children_, child, cleanup);
    }
}

// Removes one match per call, found and removed through the virtual methods, so overrides of
// either take part.
void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // `detach` edits the list, so the loop walks a copy. Children added by hooks meanwhile are not
    // in the copy and stay.
    for (auto& child : snapshot(children_)) {
        // A hook may have removed this one already.
        if (child->parent_ == this) {
            detach(children_, child.get(), cleanup);
        }
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        logError("Node::reorderChild: not a child of this node");
        return;
    }
    // The list's reference simply moves along, with no retain or release. The fresh arrival number
    // takes the child to the end even at an unchanged z: A, B, C at z 0 become B, C, A when A is
    // reordered to 0.
    children_.erase(it);
    insertChild(children_, child, localZOrder);
}

void Node::setLocalZOrder(int localZOrder) {
    if (parent_) {
        auto& siblings = parent_->children_;
        if (std::find(siblings.begin(), siblings.end(), this) != siblings.end()) {
            parent_->reorderChild(this, localZOrder);
            return;
        }
    }
    // Without a parent there is nothing to sort; the one-argument `addChild` uses this value
    // later.
    localZOrder_ = localZOrder;
}

void Node::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (child) {
        child->tag_ = tag;
    }
    attach(protectedChildren_, child, localZOrder);
}

Node* Node::getProtectedChildByTag(int tag) const {
    for (Node* child : protectedChildren_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

void Node::removeProtectedChild(Node* child, bool cleanup) {
    if (child) {
        detach(protectedChildren_, child, cleanup);
    }
}

void Node::removeAllProtectedChildren() {
    // Walks a copy for the same reason as `removeAllChildrenWithCleanup`; clean-up is not optional
    // here.
    for (auto& child : snapshot(protectedChildren_)) {
        if (child->parent_ == this) {
            detach(protectedChildren_, child.get(), true);
        }
    }
}

// Calls `f` on the protected children, then on the others. Each list is copied only when its turn
// comes, and the parent check skips children that an earlier hook took out. A child added to a
// list during its own pass is not visited; `attach` gives it the hooks it needs.
template <class F>
void Node::forEachChild(F&& f) {
    if (protectedChildren_.empty() && children_.empty()) {
        return;  // most nodes on a field: every lifecycle pass comes here
    }
    for (auto* list : {&protectedChildren_, &children_}) {
        for (auto& child : snapshot(*list)) {
            if (child->parent_ == this) {
                f(child.get());
            }
        }
    }
}

// transform

void Node::setPosition(const Vec2& position) {
    position_ = position;
    // A plain position replaces a fractional one; otherwise the next resize of the parent would
    // overwrite it.
    usingNormalizedPosition_ = false;
    nodeToParentDirty_ = true;
}

void Node::setNormalizedPosition(const Vec2& fraction) {
    normalizedPosition_ = fraction;
    usingNormalizedPosition_ = true;
    applyNormalizedPosition();
}

// Writes the member directly, because `setPosition` would switch the fraction off. With a parent
// of 200 by 100, the fraction (0.5, 0.25) gives (100, 25). Without a parent it waits for `attach`.
void Node::applyNormalizedPosition() {
    if (usingNormalizedPosition_ && parent_) {
        const Size& s = parent_->contentSize_;
        position_ = Vec2(normalizedPosition_.x * s.width, normalizedPosition_.y * s.height);
        nodeToParentDirty_ = true;
    }
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    nodeToParentDirty_ = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    // The size moves the anchor in points and also shapes the bounding box, which is refreshed
    // only after the transform is marked.
    nodeToParentDirty_ = true;
    for (auto* list : {&children_, &protectedChildren_}) {
        for (Node* child : *list) {
            child->applyNormalizedPosition();
        }
    }
}

void Node::setScale(float scale) {
    scaleX_ = scale;
    scaleY_ = scale;
    nodeToParentDirty_ = true;
}

// Goes through the virtual setters, so overrides of them see both values; the one-argument form
// writes the members itself.
void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    nodeToParentDirty_ = true;
}
void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    nodeToParentDirty_ = true;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    nodeToParentDirty_ = true;
    // A separate flag, so that moving or scaling a node does not cost a new sine and cosine.
    turnDirty_ = true;
}

// Adds the position to parts that `unmovedFor` keeps. Position (30, 40), size 10 by 20, anchor
// (0.5, 0.5), scale 2 and no rotation give an anchor of (5, 10) in points, an anchor term of (-10,
// -20) and so a translation of (20, 20).
AffineTransform Node::getNodeToParentTransform() const {
    if (!nodeToParentDirty_) {
        return nodeToParent_;
    }
    const Vec2 anchor = getAnchorPointInPoints();
    // Scale and rotation turn about the anchor; the position places the anchor, or the
    // lower-left corner when the anchor is ignored for positioning.
    const Vec2 pivot = ignoreAnchorPointForPosition_ ? position_ + anchor : position_;
    if (turnDirty_) {
        // Rotation is clockwise in degrees while the matrix turns the other way, hence the minus:
        // 90 becomes minus half pi, with a sine of -1.
        const float radians = -degreesToRadians(rotation_);
        turnSine_ = std::sin(radians);
        turnCosine_ = std::cos(radians);
        turnDirty_ = false;
    }
    // IDENTITY.translated(pivot).rotated(turn).scaled(scale).translated(-anchor), worked out as
    // those products do it: the turn, scale and anchor only add terms to the translation, and
    // the turned part does not depend on it.
    const Unmoved& kept = unmovedFor(anchor);
    const AffineTransform& identity = AffineTransform::IDENTITY;
    // Comes out as the pivot itself for ordinary numbers; written in full so the rounding and
    // special values match the product's.
    const Vec2 moved(identity.a * pivot.x + identity.c * pivot.y + identity.tx,
                     identity.b * pivot.x + identity.d * pivot.y + identity.ty);
    // The order of these additions matters: floating-point sums grouped differently can differ in
    // the last bits.
    const Vec2 turned(kept.turned.x + moved.x, kept.turned.y + moved.y);
    const Vec2 scaled(kept.scaled.x + turned.x, kept.scaled.y + turned.y);
    nodeToParent_ = AffineTransform{kept.a,
                                    kept.b,
                                    kept.c,
                                    kept.d,
                                    kept.anchored.x + scaled.x,
                                    kept.anchored.y + scaled.y};
    nodeToParentDirty_ = false;
    // Needs its own flag: another caller may refresh the transform first and clear its flag while
    // the box is still old.
    boundingBoxDirty_ = true;
    return nodeToParent_;
}

// Returns the position-free parts, rebuilt only when one of eight inputs differs. It reads the
// stored sine and cosine, so the caller must have brought them up to date.
const Node::Unmoved& Node::unmovedFor(const Vec2& anchor) const {
    // The size is listed besides the anchor because the corners depend on it even when the anchor
    // is zero. Eight floats leave no padding, so comparing bytes is exact.
    const Unmoved::From from{turnSine_,    turnCosine_, scaleX_, scaleY_, anchor.x,
                             anchor.y,     contentSize_.width,   contentSize_.height};
    // By their bits: -0 and 0 stay apart, and a NaN is kept like any other value.
    if (unmoved_.taken && std::memcmp(&from, &unmoved_.from, sizeof from) == 0) {
        return unmoved_;
    }
    // The whole product at the origin: its turned part is the same for every position.
    const AffineTransform moved = AffineTransform::IDENTITY.translated(0.f, 0.f);
    const AffineTransform turned = moved.rotated(turnSine_, turnCosine_);
    const AffineTransform scaled = turned.scaled(scaleX_, scaleY_);
    const AffineTransform whole = scaled.translated(-anchor.x, -anchor.y);
    unmoved_.taken = true;
    unmoved_.from = from;
    unmoved_.a = whole.a;
    unmoved_.b = whole.b;
    unmoved_.c = whole.c;
    unmoved_.d = whole.d;
    // concat adds a * f.tx + c * f.ty to the translation it is given.
    unmoved_.turned = Vec2(moved.a * 0.f + moved.c * 0.f, moved.b * 0.f + moved.d * 0.f);
    // Zeros for a finite rotation, but a NaN sine or cosine makes them NaN, and that has to reach
    // the translation as it does in the full product.
    unmoved_.scaled = Vec2(turned.a * 0.f + turned.c * 0.f, turned.b * 0.f + turned.d * 0.f);
    // The anchor is moved back to the origin after turning and scaling: at scale 2 an anchor of
    // (5, 10) adds (-10, -20).
    unmoved_.anchored = Vec2(scaled.a * -anchor.x + scaled.c * -anchor.y, scaled.b * -anchor.x + scaled.d * -anchor.y);
    // apply adds the translation to a * x + c * y.
    const Rect content(0, 0, contentSize_.width, contentSize_.height);
    const Vec2 points[4] = {{content.getMinX(), content.getMinY()},
                            {content.getMaxX(), content.getMinY()},
                            {content.getMinX(), content.getMaxY()},
                            {content.getMaxX(), content.getMaxY()}};
    for (int i = 0; i < 4; ++i) {
        // The translation is left out on purpose; `refreshBoundingBox` adds the current one.
        unmoved_.corners[i] = Vec2(whole.a * points[i].x + whole.c * points[i].y,
                                   whole.b * points[i].x + whole.d * points[i].y);
    }
    return unmoved_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so it applies after everything below it. With zero anchors,
    // a node at x 5 under a parent at x 10 with scale 2 has its origin at 10 + 2 * 5 = 20.
    for (const Node* p = parent_; p; p = p->parent_) {
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// A world point that falls on the anchor gives (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

void Node::refreshBoundingBox() const {
    // getNodeToParentTransform().applyToRect(the content rectangle), its corners' turned parts
    // kept with the transform's.
    const AffineTransform t = getNodeToParentTransform();
    // Valid only after the call above, which rebuilds the kept parts if they are stale. For the
    // example at `getNodeToParentTransform` the corners span (0, 0) to (20, 40), and adding (20,
    // 20) gives a box from (20, 20) to (40, 60).
    const Unmoved& kept = unmoved_;
    const Vec2 corners[4] = {{kept.corners[0].x + t.tx, kept.corners[0].y + t.ty},
                             {kept.corners[1].x + t.tx, kept.corners[1].y + t.ty},
                             {kept.corners[2].x + t.tx, kept.corners[2].y + t.ty},
                             {kept.corners[3].x + t.tx, kept.corners[3].y + t.ty}};
    boundingBox_ = boundsOf(corners);
    // Cleared last, since fetching the transform may have set it again.
    boundingBoxDirty_ = false;
}

// appearance

void Node::setOpacity(std::uint8_t opacity) {
    realOpacity_ = opacity;
    // A parent that does not cascade counts as fully opaque.
    const std::uint8_t parentOpacity =
        parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : std::uint8_t{255};
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The product is taken as int, so it does not overflow, and the division rounds down: 128
    // under 128 gives 16384 / 255 = 64. A parent value of 255 leaves the node's own unchanged.
    displayedOpacity_ = static_cast<std::uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacity_) {
        cascadeOpacityToChildren();
    }
}

void Node::cascadeOpacityToChildren() {
    for (auto* list : {&children_, &protectedChildren_}) {
        for (Node* child : *list) {
            child->updateDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) {
        return;
    }
    cascadeOpacity_ = enabled;
    if (enabled) {
        cascadeOpacityToChildren();
    } else {
        for (auto* list : {&children_, &protectedChildren_}) {
            for (Node* child : *list) {
                // 255 is the neutral factor, so the children return to their own opacity, and
                // those that cascade pass it on.
                child->updateDisplayedOpacity(255);
            }
        }
    }
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    const Color3B parentColor = parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B(255, 255, 255);
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled like opacity, rounding down: 200 under 100 gives 78. White is
    // neutral.
    displayedColor_ = Color3B(static_cast<std::uint8_t>(realColor_.r * parentColor.r / 255),
                              static_cast<std::uint8_t>(realColor_.g * parentColor.g / 255),
                              static_cast<std::uint8_t>(realColor_.b * parentColor.b / 255));
    if (cascadeColor_) {
        cascadeColorToChildren();
    }
}

void Node::cascadeColorToChildren() {
    for (auto* list : {&children_, &protectedChildren_}) {
        for (Node* child : *list) {
            child->updateDisplayedColor(displayedColor_);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) {
        return;
    }
    cascadeColor_ = enabled;
    if (enabled) {
        cascadeColorToChildren();
    } else {
        for (auto* list : {&children_, &protectedChildren_}) {
            for (Node* child : *list) {
                child->updateDisplayedColor(Color3B(255, 255, 255));
            }
        }
    }
}

// lifecycle

void Node::onEnter() {
    // Cleared first, so a child added during the transition is not told that it has finished.
    transitionFinished_ = false;
    // Set before any hook runs: children added by a hook are then entered at once, and timers
    // started there are not created paused.
    running_ = true;
    // Wakes timers and actions that were added while the node was not running.
    resume();
    for (Component* component : components_) {
        component->onEnter();
    }
    forEachChild([](Node* child) { child->onEnter(); });
}

void Node::onEnterTransitionDidFinish() {
    // Set before the pass, so a child that a hook adds now gets its finish call from `attach`.
    transitionFinished_ = true;
    forEachChild([](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild([](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // The children exit while this node still counts as running and is not yet paused.
    forEachChild([](Node* child) { child->onExit(); });
    for (Component* component : components_) {
        component->onExit();
    }
    pause();
    running_ = false;
}

void Node::cleanup() {
    for (auto* service : Director::getInstance()->getTargetServices()) {
        service->removeAllForTarget(this);
    }
    forEachChild([](Node* child) { child->cleanup(); });
}

// Climbs from the node towards the root looking for the leaving subtree's top, which works because
// `detach` keeps the parent links until the hooks are done. With no such subtree the loop ends at
// once.
bool Node::isLeavingForGood() const {
    for (const Node* node = this; node != nullptr && leavingForGood_ != nullptr; node = node->parent_) {
        if (node == leavingForGood_) {
            return true;
        }
    }
    return false;
}

void Node::pause() {
    // Clean-up follows directly and drops the entries anyway.
    if (isLeavingForGood()) {
        return;
    }
    for (auto* service : Director::getInstance()->getTargetServices()) {
        service->pauseTarget(this);
    }
}

void Node::resume() {
    for (auto* service : Director::getInstance()->getTargetServices()) {
        service->resumeTarget(this);
    }
}

// scheduling

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

void Node::scheduleUpdateWithPriority(int priority) {
    // Starts paused on a node that is not running; `onEnter` resumes it. The callback holds a bare
    // pointer to this node, so the entry must not outlive it; the destructor removes what is left.
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(SchedulerFunc callback, float interval, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, !running_, key);
}

void Node::schedule(SchedulerFunc callback, float interval, unsigned int repeat, float delay, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(SchedulerFunc callback, float delay, const std::string& key) {
    // A repeat count of 0 asks for no run beyond the first, which comes after the delay.
    getScheduler()->schedule(std::move(callback), this, 0.f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

// actions

ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

Action* Node::runAction(Action* action) {
    if (!action) {
        logError("Node::runAction: no action given");
        return nullptr;
    }
    // An action given to a node outside the running scene waits, paused, until the node enters.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
// The action alone says what to stop; this node is not passed along.
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// drawing

void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) {
        return;
    }
    const Mat4 transform = parentTransform * Mat4::fromAffine(getNodeToParentTransform());
    std::vector<Node*> merged;
    const std::vector<Node*>* list = &children_;
    // Most of the cost is avoided without protected children: the child list is then used in place
    // and nothing is copied.
    if (!protectedChildren_.empty()) {
        merged.reserve(children_.size() + protectedChildren_.size());
        // Works because both lists are sorted by the same rule. Protected z -1 and 5 with children
        // z 0 and 4 are drawn as -1, the node itself, 0, 4, 5.
        std::merge(protectedChildren_.begin(), protectedChildren_.end(), children_.begin(), children_.end(),
                   std::back_inserter(merged), drawsBefore);
        list = &merged;
    }
    std::size_t i = 0;
    for (; i < list->size() && (*list)[i]->localZOrder_ < 0; ++i) {
        (*list)[i]->visit(renderer, transform, parentFlags);
    }
    draw(renderer, transform, parentFlags);
    // Carries on from the index where the first loop stopped, so no child is visited twice.
    for (; i < list->size(); ++i) {
        (*list)[i]->visit(renderer, transform, parentFlags);
    }
}

void Node::setGLProgramState(GLProgramState* state) {
    if (state == programState_) {
        return;
    }
    // The new state is retained before the old one is released, in case the old one holds the last
    // reference to it. Null just clears the state.
    if (state) {
        state->retain();
    }
    if (programState_) {
        programState_->release();
    }
    programState_ = state;
}

void Node::setGLProgram(GLProgram* program) { setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program)); }

GLProgram* Node::getGLProgram() const { return programState_ ? programState_->getGLProgram() : nullptr; }

// components

bool Node::addComponent(Component* component) {
    if (!component || component->owner_) {
        logError("Node::addComponent: no component, or it has an owner already");
        return false;
    }
    // Names must stay unique within a node, as `getComponent` returns the first match.
    if (getComponent(component->getName())) {
        logError("Node::addComponent: a component named '%s' is there already", component->getName().c_str());
        return false;
    }
    component->retain();
    // Set before `onAdd`, so the hook can already reach its node.
    component->owner_ = this;
    components_.push_back(component);
    component->onAdd();
    if (running_) {
        // The node's own `onEnter` has passed already, so the component catches up here.
        component->onEnter();
    }
    return true;
}

Component* Node::getComponent(const std::string& name) const {
    for (Component* component : components_) {
        if (component->getName() == name) {
            return component;
        }
    }
    return nullptr;
}

// An unknown name gives null, which the other overload answers with false.
bool Node::removeComponent(const std::string& name) { return removeComponent(getComponent(name)); }

bool Node::removeComponent(Component* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (!component || it == components_.end()) {
        return false;
    }
    // Taken out before the hooks, so they no longer find it by name; the reference is kept until
    // they have run.
    components_.erase(it);
    if (running_) {
        component->onExit();
    }
    component->onRemove();
    component->owner_ = nullptr;
    component->release();
    return true;
}

void Node::removeAllComponents() {
    // Tests the list anew each time, so a component added by a hook during the removal goes too.
    while (!components_.empty()) {
        removeComponent(components_.back());
    }
}

}  // namespace engine
