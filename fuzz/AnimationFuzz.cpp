// Fuzz target: arbitrary bytes as a GLB animation file, loaded with its first animation
// and sampled across its duration at every quality.
#include <cstddef>
#include <cstdint>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/scene/Animation3D.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::Animation3D;
    if (Animation3D* animation = Animation3D::createFromMemory(data, size, "", "fuzz.glb")) {
        for (const Animation3D::Curve& curve : animation->getCurves()) {
            for (float t = -0.5f; t <= animation->getDuration() + 0.5f; t += 0.25f + animation->getDuration() / 8) {
                for (auto q : {engine::Animate3DQuality::Low, engine::Animate3DQuality::High}) {
                    Animation3D::sample(curve.translation, t, q);
                    Animation3D::sample(curve.rotation, t, q);
                    Animation3D::sample(curve.scale, t, q);
                }
            }
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
