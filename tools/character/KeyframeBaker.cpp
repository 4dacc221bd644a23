#include "tools/character/KeyframeBaker.h"

#include <algorithm>
#include <cmath>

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
        keys.push_back(std::move(m));
    }
    return true;
}

// The curves of one joint's three angles or three moves, from the keys that name it.
std::vector<Curve> curvesOf(const std::vector<KeyPose>& keys, const std::string& joint, bool moves, const Animation& a) {
    std::vector<Curve> curves;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<Point> points;
        for (const KeyPose& k : keys) {
            const auto& values = moves ? k.moves : k.rotations;
            const auto it = values.find(joint);
            if (it != values.end()) points.push_back({k.time, it->second[axis]});
        }
        curves.emplace_back(std::move(points), a.loop, a.duration);
    }
    return curves;
}

bool named(const std::vector<KeyPose>& keys, const std::string& joint, bool moves) {
    return std::any_of(keys.begin(), keys.end(), [&](const KeyPose& k) { return (moves ? k.moves : k.rotations).count(joint) > 0; });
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

std::optional<BakedAnimation> bake(const Recipe& recipe, const Animation& animation, std::string& error) {
    std::vector<KeyPose> keys;
    if (!expandKeys(recipe, animation, keys, error)) return std::nullopt;
    std::sort(keys.begin(), keys.end(), [](const KeyPose& x, const KeyPose& y) { return x.time < y.time; });

    BakedAnimation out;
    out.name = animation.name;
    const int frames = std::max(1, static_cast<int>(std::lround(animation.duration * recipe.sampleRate)));
    for (int i = 0; i <= frames; ++i) out.times.push_back(animation.duration * static_cast<float>(i) / frames);

    for (std::size_t j = 0; j < recipe.joints.size(); ++j) {
        const std::string& name = recipe.joints[j].name;
        const std::vector<Curve> angles = curvesOf(keys, name, false, animation);
        std::vector<glm::quat> rotations;
        for (float t : out.times) {
            glm::quat q = eulerDegrees({angles[0].at(t), angles[1].at(t), angles[2].at(t)});
            // Neighbouring frames on the same side of the sphere, so linear blending between
            // them takes the short way.
            if (!rotations.empty() && glm::dot(rotations.back(), q) < 0.0f) q = -q;
            rotations.push_back(q);
        }
        out.rotations.push_back(std::move(rotations));

        if (!named(keys, name, true)) continue;
        const std::vector<Curve> moves = curvesOf(keys, name, true, animation);
        const glm::vec3 bind = localBindTranslation(recipe, static_cast<int>(j));
        std::vector<glm::vec3> translations;
        for (float t : out.times) translations.push_back(bind + glm::vec3(moves[0].at(t), moves[1].at(t), moves[2].at(t)));
        out.translations[static_cast<int>(j)] = std::move(translations);
    }
    return out;
}

}  // namespace character
