// KeyframeBaker: turns an animation's few key poses into key frames at a fixed rate, the
// form the game plays (it takes the nearest key frame, so the frames are dense). Between
// keys each angle and move follows a monotone cubic curve: smooth through the keys, never
// overshooting them, so a fall that ends on the ground does not dip through it. Loops wrap
// around; a mirrored loop plays its keys again with left and right exchanged. Planted feet
// are solved per frame (two-bone reach), so a foot on the ground stays on it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "tools/character/BoxMesh.h"
#include "tools/character/Recipe.h"

namespace character {

struct BakedAnimation {
    std::string name;
    std::vector<float> times;                          // seconds, from 0 to the duration
    std::vector<std::vector<glm::quat>> rotations;     // per joint, one per time
    std::map<int, std::vector<glm::vec3>> translations;  // joints that move: local translation per time
};

// The rotation of Euler angles in degrees, applied about x, then y, then z.
glm::quat eulerDegrees(const glm::vec3& degrees);

// The joint's bind translation relative to its parent.
glm::vec3 localBindTranslation(const Recipe& recipe, int joint);

// The character's shape in the bind pose, for planting feet and keeping falls on the
// ground: the skinned body's vertices and the head's (which hangs on the head joint).
struct GroundShape {
    const Mesh& body;
    const Mesh& head;
};

// Bakes `animation`. Fails, with `error` set, when a mirrored key names a left or right
// joint whose partner the skeleton lacks, or a planted joint moves no vertex of its own.
std::optional<BakedAnimation> bake(const Recipe& recipe, const Animation& animation, const GroundShape& shape,
                                   std::string& error);

}  // namespace character
