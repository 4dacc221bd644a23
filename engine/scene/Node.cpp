/*
 * Keeps the scene tree and passes transforms, colour, lifecycle calls and drawing down it.
 * Transforms are lazy: setters mark them dirty, getNodeToParentTransform rebuilds the cached
 * matrix, and visit multiplies the matrices from parent to child. Colour and opacity are eager: a
 * change is pushed at once through cascading descendants. A parent holds one reference to each
 * child, while the child has only a plain pointer back. Child order is also lazy, sorted by
 * z-order and arrival when visit or getChildren needs it. Actions and updates live in
 * ActionManager and Scheduler, so cleanup() and the destructor both unregister the node there.
 */
#include "engine/scene/Node.h"

#include <cassert>
#include <cmath>
#include <new>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "engine/actions/ActionManager.h"
#include "engine/core/Factory.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {

int64_t gLiveNodes = 0;
// Order of arrival is global so that re-arrival after setLocalZOrder always lands above
// every earlier sibling of the same z-order.
uint64_t gNextArrival = 1;

// Product of two channels on a 0 to 255 scale, rounded to nearest: 128 with 128 gives 16511 / 255
// = 64. 255 leaves the other value unchanged, which is why white and 255 stand for "no parent
// influence" below.
uint8_t multiplyChannel(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

}  // namespace

Node::Node() { ++gLiveNodes; }

Node::~Node() {
    Scheduler::getInstance().unscheduleUpdate(this);
    // A listener left behind would otherwise follow whatever node is built at this address.
    EventDispatcher::nodeDestroyed(this);
    ActionManager::getInstance().removeAllActionsFromTarget(this);
    // A child that someone else still holds outlives this node, so its parent pointer is cleared
    // before the reference is given back.
    for (Node* child : children) {
        child->parent = nullptr;
        child->release();
    }
    children.clear();
    // Gives back the count that setGlobalZOrder took when the value became non-zero.
    if (globalZOrder != 0.0f) Renderer::countGlobalZNode(-1);
    --gLiveNodes;
}

Node* Node::create() {
    return Factory::make<Node>([](Node& node) { return node.init(); });
}

bool Node::init() { return true; }

int64_t Node::liveNodeCount() { return gLiveNodes; }

// --- Transform -------------------------------------------------------------------------

void Node::markTransformDirty() {
    // Two flags, because they are cleared at different times. Any reader of the matrix clears
    // transformDirty, but only visit clears transformChangedSinceVisit. With a single flag, a
    // getBoundingBox call between a move and the next draw would hide the move from draw's flags.
    transformDirty = true;
    transformChangedSinceVisit = true;
}

void Node::setPosition(Vec2 p) {
    if (p == position) return;
    position = p;
    markTransformDirty();
}

void Node::setPositionZ(float z) {
    if (z == positionZ) return;
    positionZ = z;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    if (anchor == anchorPoint) return;
    anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorForPosition) return;
    ignoreAnchorForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    if (size == contentSize) return;
    contentSize = size;
    // The anchor is a fraction of the size, so a new size moves the pivot in points and with it
    // the matrix.
    markTransformDirty();
}

void Node::setScale(float scale) {
    // Uniform in all three axes, so that a turned 3D model keeps its proportions.
    setScale(scale, scale);
    setScaleZ(scale);
}

void Node::setScale(float sx, float sy) {
    if (sx == scaleX && sy == scaleY) return;
    scaleX = sx;
    scaleY = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) { setScale(sx, scaleY); }
void Node::setScaleY(float sy) { setScale(scaleX, sy); }

void Node::setScaleZ(float sz) {
    if (sz == scaleZ) return;
    scaleZ = sz;
    markTransformDirty();
}

float Node::getScale() const {
    assert(scaleX == scaleY && "getScale on a node with different x and y scales");
    return scaleX;
}

void Node::setSkewX(float degrees) {
    if (degrees == skewX) return;
    skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (degrees == skewY) return;
    skewY = degrees;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == rotationZ) return;
    rotationZ = degrees;
    markTransformDirty();
}

// Degrees count clockwise and radians counter-clockwise, hence the sign: pi/2 radians is stored as
// -90 degrees.
void Node::setRotationRadians(float r) { setRotation(-radiansToDegrees(r)); }

float Node::getRotationRadians() const { return -degreesToRadians(rotationZ); }

// The z angle is the same field that setRotation writes, so each of the two calls replaces the
// other's value.
void Node::setRotation3D(const glm::vec3& degrees) {
    if (degrees.x == rotationX && degrees.y == rotationY && degrees.z == rotationZ) return;
    rotationX = degrees.x;
    rotationY = degrees.y;
    rotationZ = degrees.z;
    markTransformDirty();
}

const glm::mat4& Node::getNodeToParentTransform() const {
    if (!transformDirty) return transform;

    // parent ← translate(position) · rotate · scale · skew · translate(−anchor): the anchor
    // is the pivot of rotation, scale and skew. When the anchor is ignored for position,
    // the anchor's offset is added back so that `position` places the bottom-left corner.
    const Vec2 anchor = getAnchorPointInPoints();
    float x = position.x;
    float y = position.y;
    // For size 100 by 50, anchor (0.5, 0.5) and position (0, 0), x and y become 50 and 25. The
    // final translation by (-50, -25) then brings the unscaled, unturned bottom-left corner back
    // to (0, 0).
    if (ignoreAnchorForPosition) {
        x += anchor.x;
        y += anchor.y;
    }
    if (rotationX == 0.0f && rotationY == 0.0f && skewX == 0.0f && skewY == 0.0f) {
        // The common 2D case written out: the same products and sums, in the same order,
        // as the general path below, without its matrix products.
        float c = 1.0f;
        float s = 0.0f;
        if (rotationZ != 0.0f) {
            // Negated so that positive degrees turn clockwise with y pointing up: at 90, c is 0
            // and s is -1, and the point (1, 0) goes to (0, -1).
            c = std::cos(-degreesToRadians(rotationZ));
            s = std::sin(-degreesToRadians(rotationZ));
        }
        glm::mat4 m(1.0f);
        m[0][0] = c * scaleX;
        m[0][1] = s * scaleX;
        m[1][0] = -s * scaleY;
        m[1][1] = c * scaleY;
        m[2][2] = scaleZ;
        m[3][0] = x;
        m[3][1] = y;
        m[3][2] = positionZ;
        // The translation by -anchor, folded into the last column. With scale 2, no rotation,
        // anchor (50, 25) and position (100, 100), the node's origin lands at (2 * -50 + 100, 2 *
        // -25 + 100) = (0, 50).
        if (anchor.x != 0.0f || anchor.y != 0.0f) {
            m[3][0] = m[0][0] * -anchor.x + m[1][0] * -anchor.y + x;
            m[3][1] = m[0][1] * -anchor.x + m[1][1] * -anchor.y + y;
        }
        transform = m;
        transformDirty = false;
        return transform;
    }
    // Each glm call multiplies on the right, so the step written last acts first on a point:
    // anchor, skew, scale, then rotation about x, y and z, then position. Reordering these calls
    // changes the result for nodes that combine them.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, positionZ));
    if (rotationZ != 0.0f) m = glm::rotate(m, -degreesToRadians(rotationZ), glm::vec3(0.0f, 0.0f, 1.0f));
    if (rotationY != 0.0f) m = glm::rotate(m, degreesToRadians(rotationY), glm::vec3(0.0f, 1.0f, 0.0f));
    if (rotationX != 0.0f) m = glm::rotate(m, degreesToRadians(rotationX), glm::vec3(1.0f, 0.0f, 0.0f));
    if (scaleX != 1.0f || scaleY != 1.0f || scaleZ != 1.0f) {
        m = glm::scale(m, glm::vec3(scaleX, scaleY, scaleZ));
    }
    if (skewX != 0.0f || skewY != 0.0f) {
        // Shear: x' = x + tan(skewX)·y, y' = y + tan(skewY)·x (glm is column-major).
        glm::mat4 shear(1.0f);
        shear[1][0] = std::tan(degreesToRadians(skewX));
        shear[0][1] = std::tan(degreesToRadians(skewY));
        m = m * shear;
    }
    if (anchor.x != 0.0f || anchor.y != 0.0f) {
        m = glm::translate(m, glm::vec3(-anchor.x, -anchor.y, 0.0f));
    }
    transform = m;
    transformDirty = false;
    return transform;
}

glm::mat4 Node::getNodeToWorldTransform() const {
    glm::mat4 m = getNodeToParentTransform();
    // Ancestors go on the left, so a point passes through the nearest parent first. The product is
    // not cached: each call walks to the root, rebuilding dirty matrices on the way.
    for (const Node* p = parent; p != nullptr; p = p->parent) m = p->getNodeToParentTransform() * m;
    return m;
}

// Needs an invertible matrix. A scale of 0 on any axis, z included, on this node or an ancestor
// leaves no inverse to find.
glm::mat4 Node::getWorldToNodeTransform() const { return glm::inverse(getNodeToWorldTransform()); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    // The point is taken at z = 0 in world space and the resulting z is dropped, so the answer is
    // exact for nodes that stay in that plane.
    const glm::vec4 p = getWorldToNodeTransform() * glm::vec4(worldPoint.x, worldPoint.y, 0.0f, 1.0f);
    return {p.x, p.y};
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    const glm::vec4 p = getNodeToWorldTransform() * glm::vec4(nodePoint.x, nodePoint.y, 0.0f, 1.0f);
    return {p.x, p.y};
}

// Axis-aligned box in the parent's space. All four corners are compared because rotation, skew or
// a negative scale can make any of them the extreme one: a 100 by 50 node turned by 90 degrees
// gives a box 50 wide and 100 high.
Rect Node::getBoundingBox() const {
    const glm::mat4& m = getNodeToParentTransform();
    const glm::vec4 corners[4] = {
        m * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f),
        m * glm::vec4(contentSize.width, 0.0f, 0.0f, 1.0f),
        m * glm::vec4(0.0f, contentSize.height, 0.0f, 1.0f),
        m * glm::vec4(contentSize.width, contentSize.height, 0.0f, 1.0f),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const glm::vec4& c : corners) {
        minX = std::fmin(minX, c.x);
        maxX = std::fmax(maxX, c.x);
        minY = std::fmin(minY, c.y);
        maxY = std::fmax(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// --- Tree ------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    assert(child != nullptr);
    if (child == nullptr) return;
    // Keeps the z-order the child already has.
    addChild(child, child->localZOrder);
}

void Node::addChild(Node* child, int z, int childTag) {
    assert(child != nullptr);
    if (child == nullptr) return;
    child->tag = childTag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, std::string_view childName) {
    assert(child != nullptr);
    if (child == nullptr) return;
    child->name = std::string(childName);
    addChild(child, z);
}

void Node::addChild(Node* child, int z) {
    assert(child != nullptr && "addChild with a null child");
    assert((child == nullptr || child->parent == nullptr) && "addChild of a node that has a parent");
    assert(child != this && "addChild of a node to itself");
    // Asserts disappear when NDEBUG is defined, so the same cases are tested again here and return
    // without adding.
    if (child == nullptr || child == this) return;
    if (child->parent != nullptr) {
        androidLog(LogPriority::Error, "engine", "addChild: the node already has a parent; not added");
        return;
    }

    // This is the parent's own reference. It is given back by removeChild,
    // removeAllChildrenWithCleanup or the destructor.
    child->retain();
    child->parent = this;
    child->localZOrder = z;
    child->orderOfArrival = gNextArrival++;
    children.push_back(child);
    childrenNeedSort = true;
    // The child's own matrix may be unchanged, but its place in the world is new. Marking it makes
    // the next visit pass the dirty flag to its whole subtree.
    child->markTransformDirty();

    // The child's displayed colour now follows this node (or nothing, when not cascading).
    child->updateDisplayedColor(cascadeColor ? displayedColor : Color3B::WHITE);
    child->updateDisplayedOpacity(cascadeOpacity ? displayedOpacity : uint8_t{255});

    // Under a running parent the child has to catch up on both calls; otherwise it enters later
    // with the parent. The child is linked first, so its onEnter can already reach its parent and
    // scene.
    if (running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    onChildAdded(child);
}

void Node::onChildAdded(Node*) {}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanupToo) {
    if (parent != nullptr) parent->removeChild(this, cleanupToo);
}

namespace {

void cleanupSubtree(Node* node) {
    node->cleanup();
    const std::vector<Node*>& kids = node->getChildren();
    // The size is read again at each step, so the loop stays in bounds if a cleanup shortens the
    // list.
    for (std::size_t i = 0; i < kids.size(); ++i) cleanupSubtree(kids[i]);
}

}  // namespace

void Node::removeChild(Node* child, bool cleanupToo) {
    // A node that is not a direct child of this one is ignored.
    if (child == nullptr || child->parent != this) return;
    // Held for the duration: onExit of the child may remove it (or others) again.
    child->retain();
    // Exit and cleanup run while the child is still linked, so its onExit can still reach its
    // parent and scene.
    if (running && child->running) child->onExit();
    if (cleanupToo) cleanupSubtree(child);
    // Looked up only now because the callbacks may have changed the list. If a nested call already
    // removed the child, nothing is found and the parent's reference is not released twice.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            child->parent = nullptr;
            child->release();
            break;
        }
    }
    // Ends the hold taken above; the child may be destroyed here.
    child->release();
}

void Node::removeChildByTag(int t, bool cleanupToo) {
    if (Node* child = getChildByTag(t)) removeChild(child, cleanupToo);
}

void Node::removeChildByName(std::string_view n, bool cleanupToo) {
    if (Node* child = getChildByName(n)) removeChild(child, cleanupToo);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
    // Taken out first so that callbacks of the leaving children see a consistent list.
    std::vector<Node*> leaving;
    // A leaving child that calls removeChild on itself is no longer found in the list, so its
    // reference is released once, below. A child added by a callback goes into the new list and
    // stays.
    leaving.swap(children);
    for (Node* child : leaving) {
        if (running && child->running) child->onExit();
        if (cleanupToo) cleanupSubtree(child);
        child->parent = nullptr;
        child->release();
    }
}

void Node::sortAllChildren() const {
    if (!childrenNeedSort) return;
    // Insertion sort: stable, in place (no allocation) and linear on an almost sorted list,
    // which is the usual case (one child added or re-ordered since the last sort).
    auto drawsBefore = [](const Node* a, const Node* b) {
        return a->localZOrder < b->localZOrder ||
               (a->localZOrder == b->localZOrder && a->orderOfArrival < b->orderOfArrival);
    };
    // With z-orders 0 and 5 in place and a new child of 0 at the end, the new one moves past the 5
    // and stops behind the older 0, whose arrival number is smaller.
    for (std::size_t i = 1; i < children.size(); ++i) {
        Node* moving = children[i];
        std::size_t j = i;
        while (j > 0 && drawsBefore(moving, children[j - 1])) {
            children[j] = children[j - 1];
            --j;
        }
        children[j] = moving;
    }
    childrenNeedSort = false;
}

// Returns the live list after sorting it, not a copy: adding or removing children invalidates
// iterators held by the caller.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children;
}

Node* Node::getChildByTag(int t) const {
    // Looks at direct children only, in the list's present order, which may not be sorted yet.
    // When several share a tag, the first in that order is returned.
    for (Node* child : children) {
        if (child->tag == t) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(std::string_view n) const {
    for (Node* child : children) {
        if (child->name == n) return child;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder) return;
    localZOrder = z;
    // Re-arrival: among siblings of the new z-order this node is now the newest.
    orderOfArrival = gNextArrival++;
    // Only marks the parent; the sort waits for the next visit or getChildren, so many changes in
    // a row cost one sort.
    if (parent != nullptr) parent->childrenNeedSort = true;
}

void Node::setGlobalZOrder(float z) {
    // Not a number would leave the draw order undefined.
    if (std::isnan(z)) z = 0.0f;
    if (z == globalZOrder) return;
    // Keeps the renderer's count of nodes with a non-zero global z: 0 to 2 adds one, 2 to 0 takes
    // one away, and 2 to 3 changes nothing. The early return above keeps an unchanged value from
    // being counted twice.
    if (globalZOrder == 0.0f) Renderer::countGlobalZNode(1);
    if (z == 0.0f) Renderer::countGlobalZNode(-1);
    globalZOrder = z;
}

Scene* Node::getScene() const {
    // Starts at this node, so a scene returns itself; a node outside any scene gets null.
    for (const Node* n = this; n != nullptr; n = n->parent) {
        if (auto* scene = dynamic_cast<const Scene*>(n)) return const_cast<Scene*>(scene);
    }
    return nullptr;
}

// --- Appearance ------------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    // The node's own colour is stored apart from the displayed product. The product can then be
    // worked out afresh whenever a parent changes, without rounding errors piling up.
    realColor = color;
    updateDisplayedColor(parent != nullptr && parent->cascadeColor ? parent->displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor = {multiplyChannel(realColor.r, parentColor.r), multiplyChannel(realColor.g, parentColor.g),
                      multiplyChannel(realColor.b, parentColor.b)};
    // The recursion stops at a node that does not cascade; its children were given white and do
    // not depend on it.
    if (cascadeColor) {
        for (Node* child : children) child->updateDisplayedColor(displayedColor);
    }
}

void Node::setOpacity(uint8_t opacity) {
    realOpacity = opacity;
    updateDisplayedOpacity(parent != nullptr && parent->cascadeOpacity ? parent->displayedOpacity : uint8_t{255});
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Opacity 128 under a parent displayed at 128 shows as 64.
    displayedOpacity = multiplyChannel(realOpacity, parentOpacity);
    if (cascadeOpacity) {
        for (Node* child : children) child->updateDisplayedOpacity(displayedOpacity);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor) return;
    cascadeColor = enabled;
    // Turning it off gives the children back their own colours.
    const Color3B passed = enabled ? displayedColor : Color3B::WHITE;
    for (Node* child : children) child->updateDisplayedColor(passed);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity) return;
    cascadeOpacity = enabled;
    const uint8_t passed = enabled ? displayedOpacity : uint8_t{255};
    for (Node* child : children) child->updateDisplayedOpacity(passed);
}

void Node::setCameraMask(uint16_t mask, bool applyChildren) {
    cameraMask = mask;
    // Applies to the present subtree only: children added later keep their own mask.
    if (applyChildren) {
        for (Node* child : children) child->setCameraMask(mask, true);
    }
}

// --- Lifecycle -------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the loop, so a child added to this node by another child's onEnter is entered by
    // addChild at once. The running test below then keeps the loop from entering it again.
    running = true;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i]->running) children[i]->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->onEnterTransitionDidFinish();
}

void Node::onExit() {
    // Cleared first, so a child added to this node during the exit is not entered. Children that
    // have already left are skipped.
    running = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->running) children[i]->onExit();
    }
}

void Node::cleanup() {
    // onExit leaves actions and the update registration in place, so a node removed without
    // cleanup still has them when it is added again.
    ActionManager::getInstance().removeAllActionsFromTarget(this);
    Scheduler::getInstance().unscheduleUpdate(this);
}

// --- Actions and per-frame updates -----------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action != nullptr && "runAction with a null action");
    if (action == nullptr) return nullptr;
    ActionManager::getInstance().addAction(action, this, false);
    return action;
}

void Node::stopAllActions() { ActionManager::getInstance().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action != nullptr) ActionManager::getInstance().removeAction(action);
}

void Node::stopActionByTag(int t) { ActionManager::getInstance().removeActionByTag(t, this); }

void Node::stopAllActionsByTag(int t) { ActionManager::getInstance().removeAllActionsByTag(t, this); }

Action* Node::getActionByTag(int t) const { return ActionManager::getInstance().getActionByTag(t, this); }

std::size_t Node::getNumberOfRunningActions() const {
    return ActionManager::getInstance().getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate() { Scheduler::getInstance().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Scheduler::getInstance().unscheduleUpdate(this); }

bool Node::isUpdateScheduled() const { return Scheduler::getInstance().isScheduled(this); }

void Node::update(float) {}

// --- Drawing ---------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const glm::mat4& parentTransform, uint32_t parentFlags) {
    // The changed flag is not cleared for a hidden node, so a move made while hidden is still
    // reported on the first visit after it is shown.
    if (!visible) return;
    uint32_t flags = parentFlags;
    if (transformChangedSinceVisit) {
        // Added to the parent's flags and passed down, so a child that did not move itself still
        // learns that its world transform changed.
        flags |= kFlagTransformDirty;
        transformChangedSinceVisit = false;
    }
    const glm::mat4 world = parentTransform * getNodeToParentTransform();
    // The split at z-order 0 below relies on sorted children.
    sortAllChildren();

    // Index loops: a draw may add children to the end without invalidating the walk.
    std::size_t i = 0;
    // Children with a negative z-order are drawn before this node and the others after it: -1, the
    // node, 0, 3.
    for (; i < children.size() && children[i]->localZOrder < 0; ++i) children[i]->visit(renderer, world, flags);
    // The mask decides only whether this node draws; its children are visited regardless and test
    // their own masks.
    if ((cameraMask & renderer.getCurrentCameraFlag()) != 0) {
        // A draw may visit other nodes (render textures): their global z is their own.
        const float outerGlobalZ = renderer.getGlobalZ();
        renderer.setGlobalZ(globalZOrder);
        draw(renderer, world, flags);
        renderer.setGlobalZ(outerGlobalZ);
    }
    for (; i < children.size(); ++i) children[i]->visit(renderer, world, flags);
}

void Node::draw(Renderer&, const glm::mat4&, uint32_t) {}

void Node::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    // Listed only when it differs from the default of 0.
    if (globalZOrder != 0.0f) fields.emplace_back("globalZ", formatString("%g", double(globalZOrder)));
}

}  // namespace engine
