// Camera: a node that gives one drawing pass of its scene. It has a camera flag (nodes
// whose camera mask holds that flag are drawn by it), a depth (passes run from the lowest
// depth up) and a projection; its view is the inverse of its own world transform, so
// moving, scaling or rotating the camera moves the picture the other way. Cameras are not
// drawn themselves and only count when they are direct children of a scene.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/scene/Node.h"

namespace engine {

class Camera : public Node {
public:
    // Depth range of the orthographic projections, in design units along z (positive z
    // is towards the viewer).
    static constexpr float kDefaultNearPlane = -4096.0f;
    static constexpr float kDefaultFarPlane = 4096.0f;

    // Orthographic over the window's design size: x 0..W, y 0..H, y up (autoreleased).
    static Camera* create();
    // Orthographic over 0..width × 0..height (autoreleased).
    static Camera* createOrthographic(float width, float height, float nearPlane = kDefaultNearPlane,
                                      float farPlane = kDefaultFarPlane);

    // Perspective for 3D scenes: vertical field of view in degrees, width / height, and
    // the distances of the near and far planes in front of the camera, which looks down
    // its own -z (autoreleased; null for a field of view outside (0, 180), a ratio that is
    // not positive, or planes that are not 0 < near < far).
    static Camera* createPerspective(float fieldOfViewDegrees, float aspectRatio, float nearPlane, float farPlane);
    // Perspective that shows the design area `width` × `height` at the same unit scale
    // as the orthographic camera on the plane z = 0: the camera stands at the centre of
    // that area, as far in front of it as the field of view asks for.
    static Camera* createPerspectiveForDesignSize(float width, float height, float fieldOfViewDegrees = 60.0f);

    bool initOrthographic(float width, float height, float nearPlane, float farPlane);
    bool initPerspective(float fieldOfViewDegrees, float aspectRatio, float nearPlane, float farPlane);

    void setCameraFlag(CameraFlag flag) { cameraFlag = flag; }
    CameraFlag getCameraFlag() const { return cameraFlag; }
    // Passes are drawn from the lowest depth up (default 0, as the scene's own camera).
    void setDepth(int d) { depth = d; }
    int getDepth() const { return depth; }

    void setProjectionMatrix(const glm::mat4& projection) { projectionMatrix = projection; }
    const glm::mat4& getProjectionMatrix() const { return projectionMatrix; }
    // View ← world: the inverse of the camera's world transform.
    glm::mat4 getViewMatrix() const;
    // Clip ← world.
    glm::mat4 getViewProjectionMatrix() const;

    // Cameras draw nothing and are skipped by the visit of their parent.
    void visit(Renderer& renderer, const glm::mat4& parentTransform, uint32_t parentFlags) override;

    std::string_view getTypeName() const override { return "Camera"; }
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class Factory;
    Camera() = default;

    CameraFlag cameraFlag = CameraFlag::Default;
    int depth = 0;
    glm::mat4 projectionMatrix{1.0f};
};

}  // namespace engine
