// Node: the element of the scene graph. It carries a transform (position, anchor, content
// size, scale, skew, rotation, 3D rotation), a local z-order, tag and name, colour and
// opacity that may cascade to children, a camera mask, visibility, and the lifecycle
// calls onEnter/onExit. It owns its children by reference count. Drawing happens in
// `visit`: children below z 0, then the node itself, then the rest; ties in z-order keep
// the order of addition; a global z-order moves a node's drawing across the whole scene.
// It does not clip or do physics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Math.h"
#include "engine/core/RefCounted.h"

namespace engine {

class Action;
class Renderer;
class Scene;

// Camera flags: the default camera has flag 1; other cameras use USER1..USER8 (2..256).
enum class CameraFlag : uint16_t {
    Default = 1,
    User1 = 2,
    User2 = 4,
    User3 = 8,
    User4 = 16,
    User5 = 32,
    User6 = 64,
    User7 = 128,
    User8 = 256,
};

class Node : public RefCounted {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();  // autoreleased
    ~Node() override;

    // Second phase of construction; false on failure. Subclasses chain to it.
    virtual bool init();

    // --- Transform -------------------------------------------------------------------
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position; }
    void setPositionX(float x) { setPosition(Vec2(x, position.y)); }
    void setPositionY(float y) { setPosition(Vec2(position.x, y)); }
    float getPositionX() const { return position.x; }
    float getPositionY() const { return position.y; }
    void setPositionZ(float z);
    float getPositionZ() const { return positionZ; }
    // Position with z (towards the viewer), for 3D models and cameras.
    void setPosition3D(const glm::vec3& p) {
        setPosition(Vec2(p.x, p.y));
        setPositionZ(p.z);
    }
    void setPosition3D(float x, float y, float z) { setPosition3D(glm::vec3(x, y, z)); }
    glm::vec3 getPosition3D() const { return {position.x, position.y, positionZ}; }

    // Anchor as a fraction of the content size; (0, 0) for a plain node.
    virtual void setAnchorPoint(Vec2 anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint; }
    // Anchor in points (anchor × content size).
    Vec2 getAnchorPointInPoints() const;
    // When false (the default for nodes and sprites) position places the anchor; when
    // true (layers and scenes) position places the bottom-left corner while the anchor
    // remains the centre of rotation, scale and skew.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition; }

    virtual void setContentSize(Size size);
    const Size& getContentSize() const { return contentSize; }

    void setScale(float scale);  // x, y and z alike
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    void setScaleZ(float scaleZ);
    float getScale() const;  // scale x; asserts in debug builds when x and y differ
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    float getScaleZ() const { return scaleZ; }

    // Skew in degrees.
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return skewX; }
    float getSkewY() const { return skewY; }

    // Rotation about z in degrees, clockwise positive.
    void setRotation(float degrees);
    float getRotation() const { return rotationZ; }
    // Rotation about z in radians, counter-clockwise positive (a node rotation of
    // -radians × 57.29578 degrees).
    void setRotationRadians(float radians);
    float getRotationRadians() const;
    // 3D rotation in degrees about x, y and z (z as setRotation).
    void setRotation3D(const glm::vec3& degrees);
    glm::vec3 getRotation3D() const { return {rotationX, rotationY, rotationZ}; }

    // Parent space ← node space.
    const glm::mat4& getNodeToParentTransform() const;
    glm::mat4 getNodeToWorldTransform() const;
    glm::mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Rectangle of the content in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- Tree ------------------------------------------------------------------------
    // Adds `child` (retained) with a local z-order; ties keep the order of addition.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, std::string_view name);
    // Removes from the parent; with cleanup, its actions and scheduled updates stop
    // (for the whole subtree).
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);

    Node* getParent() const { return parent; }
    // Children in their current drawing order (sorted by local z-order, then order of
    // addition), sorting first if needed.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder; }
    // Order of this node's own drawing across the whole scene within a camera pass: lower
    // draws first, whatever the tree; equal values keep the tree's order. 0 by default.
    void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder; }

    void setTag(int t) { tag = t; }
    int getTag() const { return tag; }
    void setName(std::string n) { name = std::move(n); }
    const std::string& getName() const { return name; }

    // The scene this node is in, or null.
    Scene* getScene() const;

    // --- Appearance ------------------------------------------------------------------
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor; }
    const Color3B& getDisplayedColor() const { return displayedColor; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity; }
    // When on, this node's displayed colour/opacity multiply into its children's.
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity; }
    // Recomputed from the parent's displayed values.
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }

    // Camera mask: a bit set of CameraFlag values (default: Default). With `applyChildren`
    // the mask is set on every descendant too.
    void setCameraMask(uint16_t mask, bool applyChildren = true);
    uint16_t getCameraMask() const { return cameraMask; }

    // --- Lifecycle -------------------------------------------------------------------
    // Called when the node (or an ancestor) enters a running scene, and when it leaves.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    bool isRunning() const { return running; }
    // Stops all actions and scheduled updates of this node (not of its children).
    virtual void cleanup();
    // The render view's frame changed size (a resized window, a turned phone), and with
    // it the window's design size: a node laid out from the window size lays itself out
    // again. Nothing by default; the Director calls it on every node of the running
    // scene, parents before children.
    virtual void onFrameSizeChanged() {}

    // --- Actions and per-frame updates -----------------------------------------------
    // Runs `action` on this node (retained by the action manager); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Actions and updates run whether or not the node is in a running scene.
    // Calls update(dt) every frame, in the order nodes were scheduled.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);

    // --- Drawing ---------------------------------------------------------------------
    // Bit of `parentFlags`: some transform on the path from the root changed since the
    // last visit (subclasses may use it to skip recomputing world-space geometry).
    static constexpr uint32_t kFlagTransformDirty = 1;
    // Visits the subtree in drawing order, adding commands to the renderer for the
    // current camera pass. `parentFlags` marks a dirty parent transform.
    virtual void visit(Renderer& renderer, const glm::mat4& parentTransform, uint32_t parentFlags);
    // Draws this node alone; nothing for a plain node.
    virtual void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags);

    // --- Introspection ---------------------------------------------------------------
    // Most derived class name for tree dumps ("Node", "Sprite", "GameBlock", ...).
    virtual std::string_view getTypeName() const { return "Node"; }
    // Extra fields for tree dumps as (key, JSON value text) pairs, for kinds that have
    // them (labels: text, font, fontSize; sprites: frame or texture; ...); every node
    // whose global z-order is not 0 gives "globalZ".
    virtual void describe(std::vector<std::pair<std::string, std::string>>& fields) const;

    // Number of Node objects alive; leak and soak tests watch it stay flat.
    static int64_t liveNodeCount();

protected:
    friend class Factory;
    Node();
    // Marks the cached transform stale (also of the subtree's world transforms).
    void markTransformDirty();
    void sortAllChildren() const;
    virtual void onChildAdded(Node* child);

    // Transform state.
    Vec2 position;
    float positionZ = 0.0f;
    Vec2 anchorPoint;
    Size contentSize;
    float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
    float skewX = 0.0f, skewY = 0.0f;
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    bool ignoreAnchorForPosition = false;
    mutable glm::mat4 transform{1.0f};
    mutable bool transformDirty = true;
    bool transformChangedSinceVisit = true;  // reported to the subtree by the next visit

    // Tree state.
    Node* parent = nullptr;
    mutable std::vector<Node*> children;  // each retained
    mutable bool childrenNeedSort = false;
    int localZOrder = 0;
    float globalZOrder = 0.0f;
    uint64_t orderOfArrival = 0;
    int tag = kInvalidTag;
    std::string name;

    // Appearance.
    Color3B realColor = Color3B::WHITE;
    Color3B displayedColor = Color3B::WHITE;
    uint8_t realOpacity = 255;
    uint8_t displayedOpacity = 255;
    bool cascadeColor = false;
    bool cascadeOpacity = false;
    bool visible = true;
    uint16_t cameraMask = static_cast<uint16_t>(CameraFlag::Default);

    bool running = false;
};

}  // namespace engine
