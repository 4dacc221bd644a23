// A small recipe for the tests: a root, a hip, a two-bone leg with a foot box, and a head
// joint; a skin material and a painted one; a mirrored loop.
#pragma once

#include <nlohmann/json.hpp>

namespace charactertest {

// Returns a new document on each call, so a test can change its copy freely. Tests reach into it
// by position, such as body[1] for the blending left thigh, skeleton[2] for THIGH_L or keys[0] for
// the key at time 0, so inserting or reordering entries changes what they edit and expect.
inline nlohmann::json smallRecipe() {
    // The numbers depend on one another. Each leg is straight, with hip at 12, knee at 7 and ankle
    // at 2, so both bones are 5 long, and the foot boxes stand on y 0. The two left leg boxes
    // blend into each other around the knee, while the right leg's boxes follow one joint each.
    // Both keys lie inside the first half of the mirrored 1 s loop, and both skins fill the
    // palette key that the skin material asks for.
    return nlohmann::json::parse(R"({
      "files": {"body": "models/body.c3b", "head": "models/head.c3b"},
      "headJoint": "HEAD",
      "skeleton": [
        {"name": "ROOT", "at": [0, 0, 0]},
        {"name": "HIPS", "parent": "ROOT", "at": [0, 12, 0]},
        {"name": "THIGH_L", "parent": "HIPS", "at": [1, 12, 0]},
        {"name": "SHIN_L", "parent": "THIGH_L", "at": [1, 7, 0]},
        {"name": "FOOT_L", "parent": "SHIN_L", "at": [1, 2, 0]},
        {"name": "THIGH_R", "parent": "HIPS", "at": [-1, 12, 0]},
        {"name": "SHIN_R", "parent": "THIGH_R", "at": [-1, 7, 0]},
        {"name": "FOOT_R", "parent": "SHIN_R", "at": [-1, 2, 0]},
        {"name": "HEAD", "parent": "HIPS", "at": [0, 16, 0]}
      ],
      "materials": {"skin": {"colour": "$skin"}, "cloth": {"colour": "#336699", "cell": 16, "edge": 1,
                    "shapes": [{"rect": [0, 0, 1, 0.5], "colour": "#ffffff80"}]}},
      "body": [
        {"name": "pelvis", "joint": "HIPS", "min": [-2, 11, -1], "max": [2, 16, 1], "material": "cloth"},
        {"name": "thigh_l", "joint": "THIGH_L", "min": [0.2, 7, -0.8], "max": [1.8, 12, 0.8], "material": "cloth",
         "blends": [{"joint": "SHIN_L", "at": 7, "span": 1}]},
        {"name": "shin_l", "joint": "SHIN_L", "min": [0.2, 2, -0.8], "max": [1.8, 7, 0.8], "material": "cloth",
         "blends": [{"joint": "THIGH_L", "at": 7, "span": 1}]},
        {"name": "foot_l", "joint": "FOOT_L", "min": [0.2, 0, -1], "max": [1.8, 2, 3], "material": "skin"},
        {"name": "thigh_r", "joint": "THIGH_R", "min": [-1.8, 7, -0.8], "max": [-0.2, 12, 0.8], "material": "cloth"},
        {"name": "shin_r", "joint": "SHIN_R", "min": [-1.8, 2, -0.8], "max": [-0.2, 7, 0.8], "material": "cloth"},
        {"name": "foot_r", "joint": "FOOT_R", "min": [-1.8, 0, -1], "max": [-0.2, 2, 3], "material": "skin"}
      ],
      "head": [{"name": "head", "min": [-2, 0, -2], "max": [2, 4, 2], "material": "skin", "faces": {"front": "cloth"}}],
      "skins": [{"name": "pale", "file": "textures/pale.png", "palette": {"skin": "#ffe0c0"}},
                {"name": "dark", "file": "textures/dark.png", "palette": {"skin": "#704830"}}],
      "animations": [{"name": "swing", "file": "animations/swing.c3b", "duration": 1, "loop": true, "mirror": true,
                      "keys": [{"time": 0, "rotate": {"THIGH_L": [-30, 0, 0], "THIGH_R": [30, 0, 0]}, "move": {"HIPS": [0, -1, 0]}},
                               {"time": 0.25, "rotate": {"THIGH_L": [0, 0, 0], "THIGH_R": [0, 0, 0]}}]}]
    })");
}

}  // namespace charactertest
