/*
 * Builds the projection of a camera and derives its view on demand. The create functions go
 * through Factory::make to an init method, which checks its numbers and stores one projection
 * matrix; the view is never stored, but inverted from the node's world transform on each call, so
 * moving the node needs no update here. The two are multiplied as projection * view, so a world
 * point meets the view first.
 */
#include "engine/scene/Camera.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"

namespace engine {

Camera* Camera::create() {
    const Size win = Director::getInstance().getWinSize();
    return createOrthographic(win.width, win.height);
}

Camera* Camera::createOrthographic(float width, float height, float nearPlane, float farPlane) {
    return Factory::make<Camera>(
        [&](Camera& camera) { return camera.initOrthographic(width, height, nearPlane, farPlane); });
}

bool Camera::initOrthographic(float width, float height, float nearPlane, float farPlane) {
    if (!Node::init()) return false;
    // The negated comparisons also turn down a NaN size. Near may be negative or above far, but
    // equal planes would make glm::ortho divide by zero.
    if (!(width > 0.0f) || !(height > 0.0f) || !(farPlane != nearPlane)) return false;
    projectionMatrix = glm::ortho(0.0f, width, 0.0f, height, nearPlane, farPlane);
    return true;
}

Camera* Camera::createPerspective(float fieldOfViewDegrees, float aspectRatio, float nearPlane, float farPlane) {
    return Factory::make<Camera>(
        [&](Camera& camera) { return camera.initPerspective(fieldOfViewDegrees, aspectRatio, nearPlane, farPlane); });
}

Camera* Camera::createPerspectiveForDesignSize(float width, float height, float fieldOfViewDegrees) {
    if (!(width > 0.0f) || !(height > 0.0f) || !(fieldOfViewDegrees > 0.0f) || !(fieldOfViewDegrees < 180.0f)) {
        return nullptr;
    }
    // At this distance the view's height on the plane z = 0 is exactly `height`.
    const float distance = height * 0.5f / std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    // For height 640 and 60 degrees the distance is 320 / tan(30°), about 554.3: near is about 5.5
    // and far about 4650.3, which is the plane z = -4096.
    Camera* camera = createPerspective(fieldOfViewDegrees, width / height, distance * 0.01f,
                                       distance + kDefaultFarPlane);
    if (camera) camera->setPosition3D(width * 0.5f, height * 0.5f, distance);
    return camera;
}

bool Camera::initPerspective(float fieldOfViewDegrees, float aspectRatio, float nearPlane, float farPlane) {
    if (!Node::init()) return false;
    if (!(fieldOfViewDegrees > 0.0f) || !(fieldOfViewDegrees < 180.0f) || !(aspectRatio > 0.0f) ||
        !(nearPlane > 0.0f) || !(farPlane > nearPlane)) {
        return false;
    }
    projectionMatrix = glm::perspective(glm::radians(fieldOfViewDegrees), aspectRatio, nearPlane, farPlane);
    return true;
}

glm::mat4 Camera::getViewMatrix() const { return glm::inverse(getNodeToWorldTransform()); }

glm::mat4 Camera::getViewProjectionMatrix() const { return projectionMatrix * getViewMatrix(); }

// Nothing passes the visit on, so nodes added under a camera are not drawn through it either.
void Camera::visit(Renderer&, const glm::mat4&, uint32_t) {}

void Camera::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Node::describe(fields);
    fields.emplace_back("cameraFlag", std::to_string(static_cast<unsigned>(cameraFlag)));
    fields.emplace_back("depth", std::to_string(depth));
}

}  // namespace engine
