// Animation3D: a skeletal animation read from a GLB file: for each animated node, by
// name, key frames of its translation, rotation and scale. Its duration is the time of
// its last key. Sampling takes the value at a time either from the nearest key frame or
// interpolated between the two keys around it (linear; spherical for rotations). A key
// frame set as a cubic spline is sampled through its values only. Animations are shared
// (cached by file and name). It does not pose a model by itself: Animate3D does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/RefCounted.h"

namespace engine {

// How an animation is sampled between its key frames.
enum class Animate3DQuality {
    None = 0,  // the pose is not changed at all
    Low = 1,   // the nearest key frame, no interpolation
    High = 2,  // linear between the keys around the time; spherical for rotations
};

class Animation3D : public RefCounted {
public:
    static constexpr std::size_t kMaxCurves = 1024;
    // Key frames of all channels together (a sampler shared by many channels counts once
    // for each), and the largest magnitude of a key value.
    static constexpr std::size_t kMaxKeyFrames = 1u << 21;
    static constexpr float kMaxKeyValue = 1.0e5f;

    // Key frames of one property; times ascending, in seconds.
    template <typename T>
    struct Track {
        std::vector<float> times;
        std::vector<T> values;
        bool stepped = false;  // held until the next key, whatever the quality
        bool empty() const { return times.empty(); }
    };
    // The key frames of one node.
    struct Curve {
        std::string nodeName;
        Track<glm::vec3> translation;
        Track<glm::quat> rotation;
        Track<glm::vec3> scale;
    };

    // The animation `name` of the resource file `path` (its first one when `name` is
    // empty), autoreleased and shared; null, with one log line naming the file, when the
    // file or the animation is missing or malformed.
    static Animation3D* create(std::string_view path, std::string_view name = {});
    // From GLB bytes, not cached; `nameForLog` names it in the log line.
    static Animation3D* createFromMemory(const uint8_t* data, std::size_t size, std::string_view name,
                                         std::string_view nameForLog);
    // Forgets the cached animations (those in use live on).
    static void clearCache();

    const std::string& getPath() const { return path; }
    const std::string& getName() const { return name; }
    float getDuration() const { return duration; }
    const std::vector<Curve>& getCurves() const { return curves; }

    // The value of a track at `time` (clamped to its keys) at this quality; `quality`
    // None is treated as Low here, since the caller decides not to pose.
    static glm::vec3 sample(const Track<glm::vec3>& track, float time, Animate3DQuality quality);
    static glm::quat sample(const Track<glm::quat>& track, float time, Animate3DQuality quality);

private:
    friend class Factory;
    Animation3D() = default;
    friend struct AnimationLoader;
    std::string path;
    std::string name;
    float duration = 0.0f;
    std::vector<Curve> curves;
};

}  // namespace engine
