// Camera projections for 3D: a perspective camera made for the design size shows the
// plane z = 0 exactly as the orthographic 2D camera does, and nearer points larger; bad
// parameters give no camera.
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/scene/Camera.h"

namespace engine::test {
namespace {

glm::vec2 toDevice(const Camera& camera, glm::vec3 point) {
    const glm::vec4 clip = camera.getViewProjectionMatrix() * glm::vec4(point, 1.0f);
    return glm::vec2(clip) / clip.w;
}

TEST(CameraProjection, APerspectiveForTheDesignSizeMatchesTheFlatCameraOnThePlaneZero) {
    Camera* flat = Camera::createOrthographic(1920, 1080);
    Camera* deep = Camera::createPerspectiveForDesignSize(1920, 1080);
    ASSERT_TRUE(flat && deep);
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1920, 1080, 0), glm::vec3(300, 700, 0)}) {
        const glm::vec2 a = toDevice(*flat, p);
        const glm::vec2 b = toDevice(*deep, p);
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
    }
    // Off the plane the flat camera ignores z; the perspective one shows nearer as larger.
    EXPECT_NEAR(toDevice(*flat, {1920, 540, 200}).x, 1.0f, 1e-5f);
    EXPECT_GT(toDevice(*deep, {1920, 540, 200}).x, 1.0f);
    EXPECT_LT(toDevice(*deep, {1920, 540, -200}).x, 1.0f);
    AutoreleasePool::getInstance().drain();
}

TEST(CameraProjection, ImpossibleParametersGiveNoCamera) {
    EXPECT_EQ(Camera::createPerspective(0, 1, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(180, 1, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 0, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 1, 0, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 1, 10, 10), nullptr);
    EXPECT_EQ(Camera::createPerspectiveForDesignSize(0, 1080), nullptr);
    EXPECT_NE(Camera::createPerspective(60, 16.0f / 9.0f, 1, 10), nullptr);
    AutoreleasePool::getInstance().drain();
}

}  // namespace
}  // namespace engine::test
