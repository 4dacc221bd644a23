// Recipe: the character as data, read from the JSON recipe (assets/character/*.json):
// skeleton, boxes of the body and of the head, the skin atlas's materials and palettes,
// and the key poses of every animation. It only reads and checks; building meshes,
// textures and files is done by the other parts of the tool. docs/character.md describes
// the format.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace character {

// Model space: y up, the character faces +z, its left hand is on +x; units are model
// units (the game shows the body at scale 3, so 53 units stand one 160-point tile high),
// the feet stand on y = 0. Facing +z is what the game's turns expect: the runner's 3D
// rotation (0, 100, 0) turns +z to the screen's right, the way it runs, and the start
// page's (0, -45, 0) turns the face half towards the viewer and the middle of the screen.

using Rgba = std::array<uint8_t, 4>;

// A colour in a material: either fixed, or a palette key ("$skin") that each skin texture
// fills with its own colour.
struct ColourSource {
    Rgba fixed{0, 0, 0, 255};
    std::string paletteKey;  // empty: `fixed` applies
};

// A flat shape painted into a material's cell. Coordinates are fractions of the face it
// covers, u to the right and v downwards as the face is seen from outside.
struct Shape {
    enum class Kind { Rect, Ellipse };
    Kind kind = Kind::Rect;
    float a = 0, b = 0, c = 0, d = 0;  // rect: left, top, width, height; ellipse: cx, cy, rx, ry
    ColourSource colour;
};

struct Material {
    std::string name;
    ColourSource colour;
    int cellSize = 32;   // pixels of the square cell each face class of it gets
    int edgeWidth = 2;   // pixels of darker outline around each face; 0 for none
    std::vector<Shape> shapes;
};

// Box faces by outward normal.
enum class Face { Front, Back, Left, Right, Top, Bottom };  // +z, -z, +x, -x, +y, -y
constexpr std::array<Face, 6> allFaces{Face::Front, Face::Back, Face::Left, Face::Right, Face::Top, Face::Bottom};
const char* faceName(Face face);

struct Joint {
    std::string name;
    std::string parent;  // empty for the root
    glm::vec3 at{0.0f};  // position in the bind pose, model space
};

// Near the height `at`, the box's vertices share their weight with `joint`: one half at
// `at`, none at `span` units towards the box's own joint, all of it `span` units beyond.
struct Blend {
    std::string joint;
    float at = 0;
    float span = 1;
};

struct Box {
    std::string name;
    std::string joint;  // the joint it moves with (body) — unused for head boxes
    glm::vec3 min{0.0f}, max{0.0f};
    std::string material;
    std::map<Face, std::string> faceMaterials;  // faces that wear another material
    std::vector<Blend> blends;
};

struct Skin {
    std::string name;
    std::string file;                     // relative to the output folder
    std::map<std::string, Rgba> palette;  // every palette key the materials use
};

// A key pose: joint rotations as Euler angles in degrees (applied about x, then y, then z
// of the parent's frame), joint moves in model units added to the bind position (in the
// parent's frame), and planted feet. A key that does not name a joint leaves it to the
// keys around it; a joint no key names stays in its bind pose.
//
// A plant places a foot by leg reach instead of angles: [forward, lift, pitch] puts the
// ankle joint `forward` units ahead of its hip (the ankle's grandparent) and the foot's
// lowest point `lift` units above the ground (0: standing on it), the foot pitched
// `pitch` degrees (positive: toes down, so a foot pushing off stands on its toes). The x
// angles of hip, knee and ankle are then solved; their y and z angles stay as keyed.
struct KeyPose {
    float time = 0;  // seconds
    std::map<std::string, glm::vec3> rotations;
    std::map<std::string, glm::vec3> moves;
    std::map<std::string, glm::vec3> plants;
};

struct Animation {
    std::string name;
    std::string file;  // relative to the output folder
    float duration = 1;
    bool loop = false;
    // The keys describe the first half; the second half is the same with left and right
    // exchanged (a run or a walk).
    bool mirror = false;
    // Ground contact, for falls: when set, no frame lets the character sink below y = 0,
    // and from this time (seconds) on it lies on the ground, its lowest point at y = 0.
    // The root joint's translation carries the correction.
    std::optional<float> groundFrom;
    std::vector<KeyPose> keys;
};

struct Recipe {
    int sampleRate = 60;    // baked key frames per second
    int atlasSize = 512;    // pixels, square
    std::string bodyFile;   // relative to the output folder
    std::string headFile;
    std::string headJoint;  // the joint the head is attached to
    std::vector<Joint> joints;  // parents before children
    std::map<std::string, Material> materials;
    std::vector<Box> body;
    std::vector<Box> head;  // in the head joint's frame: y = 0 sits on the neck
    std::vector<Skin> skins;
    std::vector<Animation> animations;

    // Index of the joint called `name`, or -1.
    int jointIndex(const std::string& name) const;
    // Every file the recipe writes, relative to the output folder.
    std::vector<std::string> outputFiles() const;
};

// Parses and checks a recipe. On failure returns nothing and sets `error` to one sentence
// naming the file and what is wrong.
std::optional<Recipe> readRecipe(const std::filesystem::path& path, std::string& error);
std::optional<Recipe> parseRecipe(const std::string& text, const std::string& label, std::string& error);

}  // namespace character
