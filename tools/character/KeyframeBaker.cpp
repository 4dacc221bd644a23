#include "tools/character/KeyframeBaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace character {

namespace {

struct Point {
    float t, v;
};

// Monotone cubic Hermite through `points` (times ascending). A loop repeats the points
// every `period`; otherwise the curve holds its end values and comes to rest at them.
class Curve {
public:
    Curve(std::vector<Point> points, bool loop, float period) {
        if (loop && !points.empty()) {
            const std::vector<Point> one = points;
            points.clear();
            for (int k = -1; k <= 1; ++k) {
                for (const Point& p : one) points.push_back({p.t + k * period, p.v});
            }
        }
        pts = std::move(points);
        const std::size_t n = pts.size();
        slopes.assign(n, 0.0f);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const float before = (pts[i].v - pts[i - 1].v) / (pts[i].t - pts[i - 1].t);
            const float after = (pts[i + 1].v - pts[i].v) / (pts[i + 1].t - pts[i].t);
            if (before * after <= 0.0f) continue;  // a turning point: flat there
            // Clipping to three times the smaller secant keeps each segment monotone.
            const float mean = 0.5f * (before + after);
            const float limit = 3.0f * std::min(std::abs(before), std::abs(after));
            slopes[i] = std::copysign(std::min(std::abs(mean), limit), mean);
        }
    }

    float at(float t) const {
        if (pts.empty()) return 0.0f;
        if (t <= pts.front().t) return pts.front().v;
        if (t >= pts.back().t) return pts.back().v;
        const auto it = std::upper_bound(pts.begin(), pts.end(), t, [](float x, const Point& p) { return x < p.t; });
        const std::size_t i = static_cast<std::size_t>(it - pts.begin()) - 1;
        const float h = pts[i + 1].t - pts[i].t;
        const float s = (t - pts[i].t) / h;
        const float s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * pts[i].v + (s3 - 2 * s2 + s) * h * slopes[i] +
               (-2 * s3 + 3 * s2) * pts[i + 1].v + (s3 - s2) * h * slopes[i + 1];
    }

private:
    std::vector<Point> pts;
    std::vector<float> slopes;
};

// "ARM_L" <-> "ARM_R"; other names stay.
std::string mirrorName(const std::string& name) {
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_L") == 0) return name.substr(0, name.size() - 2) + "_R";
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "_R") == 0) return name.substr(0, name.size() - 2) + "_L";
    return name;
}

// Reflection through the character's middle plane (x = 0): angles about y and z turn the
// other way, moves along x change side.
glm::vec3 mirrorRotation(glm::vec3 r) { return {r.x, -r.y, -r.z}; }
glm::vec3 mirrorMove(glm::vec3 m) { return {-m.x, m.y, m.z}; }

bool expandKeys(const Recipe& recipe, const Animation& a, std::vector<KeyPose>& keys, std::string& error) {
    keys = a.keys;
    if (!a.mirror) return true;
    for (const KeyPose& k : a.keys) {
        KeyPose m;
        m.time = k.time + a.duration / 2;
        for (const auto& [name, r] : k.rotations) {
            const std::string other = mirrorName(name);
            if (recipe.jointIndex(other) < 0) {
                error = "animation \"" + a.name + "\": joint \"" + name + "\" has no mirror joint \"" + other + "\"";
                return false;
            }
            m.rotations[other] = mirrorRotation(r);
        }
        for (const auto& [name, v] : k.moves) {
            const std::string other = mirrorName(name);
            if (recipe.jointIndex(other) < 0) {
                error = "animation \"" + a.name + "\": joint \"" + name + "\" has no mirror joint \"" + other + "\"";
                return false;
            }
            m.moves[other] = mirrorMove(v);
        }
        for (const auto& [name, v] : k.plants) {
            const std::string other = mirrorName(name);
            if (recipe.jointIndex(other) < 0) {
                error = "animation \"" + a.name + "\": joint \"" + name + "\" has no mirror joint \"" + other + "\"";
                return false;
            }
            m.plants[other] = v;  // reach and pitch lie in the middle plane: unchanged
        }
        keys.push_back(std::move(m));
    }
    return true;
}

using KeyValues = std::map<std::string, glm::vec3> KeyPose::*;

// The curves of one joint's three values of one kind, from the keys that name it.
std::vector<Curve> curvesOf(const std::vector<KeyPose>& keys, const std::string& joint, KeyValues kind, const Animation& a) {
    std::vector<Curve> curves;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<Point> points;
        for (const KeyPose& k : keys) {
            const auto it = (k.*kind).find(joint);
            if (it != (k.*kind).end()) points.push_back({k.time, it->second[axis]});
        }
        curves.emplace_back(std::move(points), a.loop, a.duration);
    }
    return curves;
}

bool named(const std::vector<KeyPose>& keys, const std::string& joint, KeyValues kind) {
    return std::any_of(keys.begin(), keys.end(), [&](const KeyPose& k) { return (k.*kind).count(joint) > 0; });
}

glm::vec3 sampleCurves(const std::vector<Curve>& curves, float t) { return {curves[0].at(t), curves[1].at(t), curves[2].at(t)}; }

// One frame of the skeleton: Euler angles (degrees) and local translations per joint.
struct Frame {
    std::vector<glm::vec3> angles, translations;
};

glm::mat4 globalOf(const Recipe& recipe, const Frame& frame, int joint) {
    glm::mat4 m(1.0f);
    for (int j = joint; j >= 0; j = recipe.jointIndex(recipe.joints[j].parent)) {
        m = glm::translate(glm::mat4(1.0f), frame.translations[j]) * glm::mat4_cast(eulerDegrees(frame.angles[j])) * m;
    }
    return m;
}

// The foot's vertices (those moved by the ankle joint alone) relative to the ankle.
std::vector<glm::vec3> footOf(const Recipe& recipe, const GroundShape& shape, int ankle) {
    std::vector<glm::vec3> foot;
    for (const MeshVertex& v : shape.body.vertices) {
        if (v.joints[0] == ankle && v.weights[0] == 1.0f) foot.push_back(v.position - recipe.joints[ankle].at);
    }
    return foot;
}

// Solves hip, knee and ankle x angles so that `ankle` reaches `plant` (forward of the hip,
// lift of the foot's lowest point above the ground, foot pitch), in the sagittal plane of
// the hip's parent.
void solvePlant(const Recipe& recipe, Frame& frame, int ankle, const std::vector<glm::vec3>& foot, const glm::vec3& plant) {
    // How far the pitched foot reaches below its ankle.
    const glm::quat pitch = glm::angleAxis(glm::radians(plant.z), glm::vec3(1, 0, 0));
    float below = 0.0f;
    for (const glm::vec3& p : foot) below = std::max(below, -(pitch * p).y);
    const int knee = recipe.jointIndex(recipe.joints[ankle].parent);
    const int hip = recipe.jointIndex(recipe.joints[knee].parent);
    const int pelvis = recipe.jointIndex(recipe.joints[hip].parent);
    const glm::mat4 pelvisGlobal = globalOf(recipe, frame, pelvis);
    const glm::vec3 hipWorld = glm::vec3(pelvisGlobal * glm::vec4(frame.translations[hip], 1.0f));
    const glm::vec3 target(hipWorld.x, plant.y + below, hipWorld.z + plant.x);
    const glm::vec3 local = glm::vec3(glm::inverse(pelvisGlobal) * glm::vec4(target, 1.0f)) - frame.translations[hip];

    const float thigh = glm::length(recipe.joints[knee].at - recipe.joints[hip].at);
    const float shin = glm::length(recipe.joints[ankle].at - recipe.joints[knee].at);
    const float reach = std::clamp(std::hypot(local.z, local.y), std::abs(thigh - shin) + 1e-3f, thigh + shin - 1e-3f);
    // Knee bend from the law of cosines (the shin folds backwards: positive about x); the
    // thigh then points at the target less the angle the bent knee adds.
    const float bend = std::acos(std::clamp((reach * reach - thigh * thigh - shin * shin) / (2 * thigh * shin), -1.0f, 1.0f));
    const float towards = std::atan2(-local.z, -local.y);
    const float swing = towards - std::atan2(shin * std::sin(bend), thigh + shin * std::cos(bend));
    // The pelvis's own pitch, so the foot's pitch holds in model space.
    const glm::vec3 forward = glm::vec3(pelvisGlobal[2]);
    const float pelvisPitch = std::atan2(-forward.y, forward.z);
    frame.angles[hip].x = glm::degrees(swing);
    frame.angles[knee].x = glm::degrees(bend);
    frame.angles[ankle].x = plant.z - glm::degrees(pelvisPitch + swing + bend);
}

// The lowest height any vertex of the character reaches in `frame`.
float lowestPoint(const Recipe& recipe, const Frame& frame, const GroundShape& shape) {
    std::vector<glm::mat4> skin;
    for (std::size_t j = 0; j < recipe.joints.size(); ++j) {
        skin.push_back(globalOf(recipe, frame, static_cast<int>(j)) * glm::translate(glm::mat4(1.0f), -recipe.joints[j].at));
    }
    float lowest = std::numeric_limits<float>::max();
    for (const MeshVertex& v : shape.body.vertices) {
        glm::vec3 p(0.0f);
        for (int k = 0; k < 4; ++k) p += v.weights[k] * glm::vec3(skin[v.joints[k]] * glm::vec4(v.position, 1.0f));
        lowest = std::min(lowest, p.y);
    }
    const glm::mat4 head = globalOf(recipe, frame, recipe.jointIndex(recipe.headJoint));
    for (const MeshVertex& v : shape.head.vertices) lowest = std::min(lowest, (head * glm::vec4(v.position, 1.0f)).y);
    return lowest;
}

}  // namespace

glm::quat eulerDegrees(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
    return glm::normalize(qz * qy * qx);
}

glm::vec3 localBindTranslation(const Recipe& recipe, int joint) {
    const Joint& j = recipe.joints[joint];
    if (j.parent.empty()) return j.at;
    return j.at - recipe.joints[recipe.jointIndex(j.parent)].at;
}

std::optional<BakedAnimation> bake(const Recipe& recipe, const Animation& animation, const GroundShape& shape,
                                   std::string& error) {
    std::vector<KeyPose> keys;
    if (!expandKeys(recipe, animation, keys, error)) return std::nullopt;
    std::sort(keys.begin(), keys.end(), [](const KeyPose& x, const KeyPose& y) { return x.time < y.time; });

    BakedAnimation out;
    out.name = animation.name;
    const int frameCount = std::max(1, static_cast<int>(std::lround(animation.duration * recipe.sampleRate)));
    for (int i = 0; i <= frameCount; ++i) out.times.push_back(animation.duration * static_cast<float>(i) / frameCount);

    const std::size_t jointCount = recipe.joints.size();
    std::vector<std::vector<Curve>> angleCurves, moveCurves, plantCurves;
    std::vector<bool> moved(jointCount), planted(jointCount);
    std::vector<std::vector<glm::vec3>> feet(jointCount);
    for (std::size_t j = 0; j < jointCount; ++j) {
        const std::string& name = recipe.joints[j].name;
        angleCurves.push_back(curvesOf(keys, name, &KeyPose::rotations, animation));
        moveCurves.push_back(curvesOf(keys, name, &KeyPose::moves, animation));
        plantCurves.push_back(curvesOf(keys, name, &KeyPose::plants, animation));
        moved[j] = named(keys, name, &KeyPose::moves) || (j == 0 && animation.groundFrom);
        planted[j] = named(keys, name, &KeyPose::plants);
        if (!planted[j]) continue;
        feet[j] = footOf(recipe, shape, static_cast<int>(j));
        if (feet[j].empty()) {
            error = "animation \"" + animation.name + "\": planted joint \"" + name + "\" moves no box of its own";
            return std::nullopt;
        }
    }
    out.rotations.resize(jointCount);
    for (float t : out.times) {
        Frame frame;
        for (std::size_t j = 0; j < jointCount; ++j) {
            frame.angles.push_back(sampleCurves(angleCurves[j], t));
            frame.translations.push_back(localBindTranslation(recipe, static_cast<int>(j)) + sampleCurves(moveCurves[j], t));
        }
        for (std::size_t j = 0; j < jointCount; ++j) {
            if (planted[j]) solvePlant(recipe, frame, static_cast<int>(j), feet[j], sampleCurves(plantCurves[j], t));
        }
        if (animation.groundFrom) {
            const float lowest = lowestPoint(recipe, frame, shape);
            if (t >= *animation.groundFrom || lowest < 0.0f) frame.translations[0].y -= lowest;
        }
        for (std::size_t j = 0; j < jointCount; ++j) {
            glm::quat q = eulerDegrees(frame.angles[j]);
            // Neighbouring frames on the same side of the sphere, so linear blending between
            // them takes the short way.
            if (!out.rotations[j].empty() && glm::dot(out.rotations[j].back(), q) < 0.0f) q = -q;
            out.rotations[j].push_back(q);
            if (moved[j]) out.translations[static_cast<int>(j)].push_back(frame.translations[j]);
        }
    }
    return out;
}

}  // namespace character
