/*
 * Loads one animation out of a glTF file into per-node translation, rotation and scale tracks, and
 * samples those tracks at a given time. AnimationLoader picks the animation, bounds its key count,
 * then decodes and checks each channel it plays and copies the keys into the curve of the target
 * node's name. Sampling relies on what loading has checked: ascending times, bounded values, unit
 * quaternions and one value per key. Loads by path go through a process-wide cache of results,
 * while loads from memory bypass it.
 */
#include "engine/scene/Animation3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Excerpt.h"
#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/GltfReader.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "engine";

// The name is part of both keys, because one file can hold several animations. `failed` only keeps
// the log quiet; it does not stop another attempt to load.
struct Cache {
    std::unordered_map<std::string, Ref<Animation3D>> animations;  // "full path\nname"
    std::unordered_set<std::string> failed;                         // "asked path\nname"
};

Cache& cache() {
    // Allocated once and never deleted, so no Ref is released during static destruction at exit.
    static auto* instance = new Cache();
    return *instance;
}

// Index of the key at or before `time` and the share of the way to the next one.
struct KeySpan {
    // The defaults mean "hold the first key", which locate returns for times at or before the
    // start.
    std::size_t before = 0;
    std::size_t after = 0;
    float t = 0.0f;
};

// Needs ascending times. For keys at 0, 1 and 3 and time 2, the result is before 1, after 2, t
// 0.5. Times outside the track hold its first or last key.
KeySpan locate(const std::vector<float>& times, float time) {
    KeySpan span;
    // Written as a negated comparison so that a NaN time also ends up on the first key.
    if (times.size() < 2 || !(time > times.front())) return span;
    if (time >= times.back()) {
        span.before = span.after = times.size() - 1;
        return span;
    }
    // The time is now strictly between the first and last keys, so `next` is neither begin nor end
    // and the subtraction below cannot wrap. Where keys share a time, the last of them becomes
    // `before`.
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    span.after = std::size_t(next - times.begin());
    span.before = span.after - 1;
    const float length = times[span.after] - times[span.before];
    span.t = length > 0.0f ? (time - times[span.before]) / length : 0.0f;
    return span;
}

template <typename Track>
std::size_t nearestKey(const Track& track, const KeySpan& span) {
    // A stepped track holds its value until the next key is reached, so closeness to that key does
    // not count. Otherwise exactly halfway stays on the earlier key.
    if (track.stepped) return span.before;
    return span.t > 0.5f ? span.after : span.before;
}

}  // namespace

struct AnimationLoader {
    const tinygltf::Model& file;
    Animation3D& out;
    std::string& error;
    // Each sampler is decoded once, however many channels share it.
    struct Decoded {
        std::vector<float> times;
        std::vector<float> values;
    };
    std::unordered_map<int, Decoded> decoded;
    // Node name to position in `out.curves`. A position stays right while that list grows.
    std::unordered_map<std::string, std::size_t> curveIndex;

    // On failure `out` may already hold a path, a name and some curves, so it is not to be used.
    static bool fill(const tinygltf::Model& file, Animation3D& out, std::string_view name, std::string_view label,
                     std::string& error) {
        out.path = std::string(label);
        AnimationLoader loader{file, out, error, {}, {}};
        return loader.build(name);
    }

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    bool build(std::string_view wanted) {
        if (file.animations.empty()) return fail("no animation in the file");
        const tinygltf::Animation* chosen = nullptr;
        // An empty name picks the file's first animation; where several share the wanted name, the
        // first one wins.
        if (wanted.empty()) {
            chosen = &file.animations.front();
        } else {
            for (const tinygltf::Animation& animation : file.animations) {
                if (animation.name == wanted) {
                    chosen = &animation;
                    break;
                }
            }
            if (!chosen) return fail("no animation named \"" + excerpt(wanted) + "\"");
        }
        out.name = chosen->name;
        // Must come before the channels are added, since they do the decoding this limit is there
        // to bound.
        if (!withinKeyBudget(*chosen)) return false;
        for (const tinygltf::AnimationChannel& channel : chosen->channels) {
            if (!addChannel(*chosen, channel)) return false;
        }
        if (out.curves.empty()) return fail("the animation moves no named node");
        return true;
    }

    // Every channel copies its sampler's keys into its track, so the keys of all channels
    // together are bounded, counted from the accessors before anything is decoded.
    bool withinKeyBudget(const tinygltf::Animation& animation) const {
        std::size_t keys = 0;
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            // Broken references are only skipped in the count; addChannel refuses a bad sampler
            // index on a channel that moves a named node.
            if (channel.sampler < 0 || std::size_t(channel.sampler) >= animation.samplers.size()) continue;
            const int input = animation.samplers[std::size_t(channel.sampler)].input;
            if (input < 0 || std::size_t(input) >= file.accessors.size()) continue;
            // Each count comes from the file, so it is capped at one past the limit before adding.
            // That is still enough to trip the check below, and the sum cannot overflow. A sampler
            // shared by three channels counts three times.
            keys += std::min(file.accessors[std::size_t(input)].count, Animation3D::kMaxKeyFrames + 1);
            if (keys > Animation3D::kMaxKeyFrames) {
                error = "its channels hold more than " + std::to_string(Animation3D::kMaxKeyFrames) +
                        " key frames in all";
                return false;
            }
        }
        return true;
    }

    Animation3D::Curve& curveFor(const std::string& nodeName) {
        // emplace offers the next free position but keeps an existing entry, so all channels of
        // one node name meet in the same curve.
        const auto [found, added] = curveIndex.emplace(nodeName, out.curves.size());
        if (added) {
            out.curves.emplace_back();
            out.curves.back().nodeName = nodeName;
        }
        return out.curves[found->second];
    }

    const Decoded* refuse(std::string message) {
        error = std::move(message);
        return nullptr;
    }

    // The sampler's keys, decoded and checked on first use.
    const Decoded* decode(const tinygltf::AnimationSampler& sampler, int samplerIndex, int components) {
        // The lookup ignores `components`. If a translation and a rotation share a sampler, the
        // second gets values read with the first's width, and addChannel's size check refuses it:
        // two keys give 6 values where 8 are needed.
        const auto known = decoded.find(samplerIndex);
        if (known != decoded.end()) return &known->second;
        Decoded keys;
        std::string why;
        if (!gltf::readFloats(file, sampler.input, 1, keys.times, why)) return refuse("key times: " + why);
        if (!gltf::readFloats(file, sampler.output, components, keys.values, why)) {
            return refuse("key values: " + why);
        }
        if (keys.times.empty()) return refuse("a channel without key frames");
        // Equal neighbouring times are allowed and make a jump. Descending ones would break the
        // binary search in locate.
        for (std::size_t i = 0; i < keys.times.size(); ++i) {
            const float t = keys.times[i];
            if (!std::isfinite(t) || t < 0.0f || (i > 0 && t < keys.times[i - 1])) {
                return refuse("key times that are not finite and ascending");
            }
        }
        // Bounded values keep every interpolation between two keys, and the pose built
        // from them, finite.
        for (float v : keys.values) {
            // The negated form also refuses NaN, for which every ordered comparison is false.
            if (!(std::fabs(v) <= Animation3D::kMaxKeyValue)) {
                return refuse("key values that are not finite or beyond 1e5");
            }
        }
        // Elements of an unordered_map stay where they are when others are added, so the returned
        // pointer survives later decodes.
        return &decoded.emplace(samplerIndex, std::move(keys)).first->second;
    }

    // True also covers channels that are skipped; false ends the whole load. If two channels drive
    // the same property of the same node name, the later one replaces the earlier one's track.
    bool addChannel(const tinygltf::Animation& animation, const tinygltf::AnimationChannel& channel) {
        const std::string& path = channel.target_path;
        int components = 0;
        if (path == "translation" || path == "scale") components = 3;
        else if (path == "rotation") components = 4;
        else return true;  // morph weights: not ours to play
        if (channel.target_node < 0 || std::size_t(channel.target_node) >= file.nodes.size()) {
            return fail("a channel targets a node that does not exist");
        }
        const std::string& nodeName = file.nodes[std::size_t(channel.target_node)].name;
        if (nodeName.empty()) return true;  // joints are matched by name
        if (channel.sampler < 0 || std::size_t(channel.sampler) >= animation.samplers.size()) {
            return fail("a channel has no sampler");
        }
        const tinygltf::AnimationSampler& sampler = animation.samplers[std::size_t(channel.sampler)];
        const Decoded* keys = decode(sampler, channel.sampler, components);
        if (keys == nullptr) return false;
        const std::vector<float>& times = keys->times;
        const std::vector<float>& values = keys->values;
        // A cubic spline stores in-tangent, value, out-tangent for every key.
        const bool cubic = sampler.interpolation == "CUBICSPLINE";
        const std::size_t perKey = cubic ? 3 : 1;
        // Keeps every index computed by `at` inside `values`. A cubic rotation with 5 keys needs 5
        // * 3 * 4 = 60 floats.
        if (values.size() != times.size() * perKey * std::size_t(components)) {
            return fail("key values do not match the key times");
        }
        // Only a new node can hit the limit; one that already has a curve may still receive
        // further channels.
        if (out.curves.size() >= Animation3D::kMaxCurves && !curveIndex.count(nodeName)) {
            return fail("too many animated nodes");
        }
        Animation3D::Curve& curve = curveFor(nodeName);
        const bool stepped = sampler.interpolation == "STEP";
        // Steps over the in-tangent. For a cubic translation, y of key 2 is at 2 * 3 * 3 + 3 + 1 =
        // 22. The tangents are dropped, so sample treats such a track like a linear one.
        const std::size_t offset = cubic ? std::size_t(components) : 0;
        auto at = [&](std::size_t key, std::size_t c) {
            return values[key * perKey * std::size_t(components) + offset + c];
        };
        if (components == 4) {
            curve.rotation.times = times;
            curve.rotation.stepped = stepped;
            curve.rotation.values.resize(times.size());
            for (std::size_t k = 0; k < times.size(); ++k) {
                // glTF stores x, y, z, w, while this constructor takes w first.
                const glm::dquat q(at(k, 3), at(k, 0), at(k, 1), at(k, 2));
                const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                // Normalised because slerp expects unit quaternions: (0, 0, 0, 2) becomes the
                // identity. A length near zero has no direction to keep and also gives the
                // identity, avoiding a division by zero.
                curve.rotation.values[k] = length > 1e-6 ? glm::quat(q / length) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            }
        } else {
            Animation3D::Track<glm::vec3>& track = path == "translation" ? curve.translation : curve.scale;
            track.times = times;
            track.stepped = stepped;
            track.values.resize(times.size());
            for (std::size_t k = 0; k < times.size(); ++k) track.values[k] = {at(k, 0), at(k, 1), at(k, 2)};
        }
        // The longest track sets the duration. decode has refused empty key lists, so back() is
        // valid.
        out.duration = std::max(out.duration, times.back());
        return true;
    }
};

namespace {

// The animation, or null with the reason in `error`; logs nothing.
Animation3D* parseAnimation(const uint8_t* data, std::size_t size, std::string_view name, std::string_view label,
                            std::string& error) {
    tinygltf::Model file;
    if (!gltf::readMemory(data, size, file, error)) return nullptr;
    // Tells the two kinds of null apart: if the callback never ran, there was no object to fill;
    // otherwise the loader has already set the reason.
    bool allocated = false;
    Animation3D* animation = Factory::make<Animation3D>([&](Animation3D& made) {
        allocated = true;
        return AnimationLoader::fill(file, made, name, label, error);
    });
    if (!allocated) error = "out of memory";
    return animation;
}

}  // namespace

// Parses anew and logs every failure, with no caching; `nameForLog` also becomes the animation's
// path.
Animation3D* Animation3D::createFromMemory(const uint8_t* data, std::size_t size, std::string_view name,
                                           std::string_view nameForLog) {
    std::string error;
    Animation3D* animation = parseAnimation(data, size, name, nameForLog, error);
    if (!animation) {
        androidLog(LogPriority::Error, kLogTag, "animation " + std::string(nameForLog) + " not loaded: " + error);
    }
    return animation;
}

// Successes are cached by resolved path and name. A failure is not, so each new call looks for the
// file and parses it again, and a file that turns up later can still load.
Animation3D* Animation3D::create(std::string_view path, std::string_view name) {
    Cache& c = cache();
    const std::string full = FileUtils::getInstance().fullPathForFilename(path);
    const std::string key = full + "\n" + std::string(name);
    if (!full.empty()) {
        auto found = c.animations.find(key);
        if (found != c.animations.end()) return found->second.get();
    }
    // Keyed by the path as asked, because a missing file has no full path.
    const std::string asked = std::string(path) + "\n" + std::string(name);
    std::string error = "missing or empty";
    Animation3D* animation = nullptr;
    if (!full.empty()) {
        const std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(path);
        if (!bytes.empty()) animation = parseAnimation(bytes.data(), bytes.size(), name, path, error);
    }
    if (!animation) {
        // One line per file and name, however often it is asked for.
        if (c.failed.insert(asked).second) {
            androidLog(LogPriority::Error, kLogTag, "animation " + std::string(path) + " not loaded: " + error);
        }
        return nullptr;
    }
    // After a success, a later failure of the same request is logged again.
    c.failed.erase(asked);
    c.animations.emplace(key, Ref<Animation3D>(animation));
    return animation;
}

// Drops the cache's references and also lets earlier failures be logged once more.
void Animation3D::clearCache() {
    cache().animations.clear();
    cache().failed.clear();
}

// High quality blends between the two keys; other qualities snap to the nearer one. An empty track
// gives zero even when it is a scale, so a caller wanting 1 there has to check first.
glm::vec3 Animation3D::sample(const Track<glm::vec3>& track, float time, Animate3DQuality quality) {
    if (track.empty()) return glm::vec3(0.0f);
    const KeySpan span = locate(track.times, time);
    if (quality != Animate3DQuality::High || track.stepped) return track.values[nearestKey(track, span)];
    return glm::mix(track.values[span.before], track.values[span.after], span.t);
}

// Works like the vector version, but an empty track gives the identity rotation.
glm::quat Animation3D::sample(const Track<glm::quat>& track, float time, Animate3DQuality quality) {
    if (track.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const KeySpan span = locate(track.times, time);
    if (quality != Animate3DQuality::High || track.stepped) return track.values[nearestKey(track, span)];
    // slerp takes the short way round.
    return glm::slerp(track.values[span.before], track.values[span.after], span.t);
}

}  // namespace engine
