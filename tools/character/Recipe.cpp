/*
 * Turns the JSON text of a character recipe into a filled Recipe, or into one error sentence.
 * readRecipe loads the bytes and hands them to parseRecipe, which walks the document section by
 * section with small readers that each check the value they convert. The readers pass along a
 * `where` path that grows as they descend, and a problem throws RecipeError through fail;
 * parseRecipe catches it and returns nullopt with `error` set. Names that point from one section
 * to another are read as plain text first and resolved in check, which runs last, because a name
 * such as headJoint is read before the skeleton it refers to.
 */
#include "tools/character/Recipe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace character {

namespace {

using nlohmann::json;

// A recipe problem; `what()` says where it is ("animations[1].keys[0]: ...").
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets the readers go on after a failed test without an else or a dummy return:
// a line below a fail call can rely on the tested condition.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw RecipeError(where + ": " + what);
}

// The result is a reference into `object`, not a copy, so it is valid only while the parsed
// document lives; parseRecipe keeps that document in a local for the whole read. Testing for an
// object first gives a wrongly typed parent its own message instead of a report of a missing key.
const json& member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object()) fail(where, "should be an object");
    const auto it = object.find(key);
    if (it == object.end()) fail(where, std::string("lacks \"") + key + "\"");
    return *it;
}

std::string text(const json& value, const std::string& where) {
    if (!value.is_string()) fail(where, "should be a string");
    return value.get<std::string>();
}

// The range test runs on the double, before narrowing to float. The limit is inclusive: 1000000
// and -1000000 pass, 1000001 fails. Booleans and quoted numbers do not count as numbers here.
float number(const json& value, const std::string& where) {
    if (!value.is_number()) fail(where, "should be a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::abs(v) > 1e6) fail(where, "is out of range");
    return static_cast<float>(v);
}

// A number written with a fraction, such as 8.0, is stored by the parser as floating point and is
// refused even though its value is whole. The bounds are inclusive and are compared as long long,
// so a value too large for int fails before the cast.
int integer(const json& value, int lo, int hi, const std::string& where) {
    if (!value.is_number_integer()) fail(where, "should be a whole number");
    const auto v = value.get<long long>();
    if (v < lo || v > hi) fail(where, "should lie in " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int>(v);
}

// The list length is checked before indexing. All three components report the same `where`, so an
// error names the list and not the component.
glm::vec3 vec3(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 3) fail(where, "should be a list of three numbers");
    return {number(value[0], where), number(value[1], where), number(value[2], where)};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa".
Rgba hexColour(const std::string& s, const std::string& where) {
    // The length test guarantees that the digits after '#' come in three or four full pairs, which
    // the loop below relies on when it reads s[i + 2].
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail(where, "should be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    Rgba c{0, 0, 0, 255};
    // Steps through the digit pairs, with i / 2 as the channel: "#ff8000" has size 7, so i takes
    // 0, 2 and 4 and gives 255, 128, 0, while alpha keeps its preset 255. With nine characters i
    // also reaches 6 and fills c[3].
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i + 1]);
        const int lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) fail(where, "should be a colour \"#rrggbb\" or \"#rrggbbaa\"");
        c[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return c;
}

// A leading '$' selects a palette key, stored without the sign: "$skin" becomes "skin". An empty
// string takes the other branch and is refused by hexColour. The key is not looked up here, since
// the skins are read later; check does that.
ColourSource colourSource(const json& value, const std::string& where) {
    const std::string s = text(value, where);
    ColourSource source;
    if (!s.empty() && s[0] == '$') {
        if (s.size() == 1) fail(where, "names no palette key");
        source.paletteKey = s.substr(1);
    } else {
        source.fixed = hexColour(s, where);
    }
    return source;
}

// Output names are written below the output folder: plain relative paths only.
std::string outputName(const json& value, const std::string& where) {
    const std::string s = text(value, where);
    const std::filesystem::path p(s);
    if (s.empty() || p.is_absolute() || s.find('\\') != std::string::npos) fail(where, "should be a relative file name");
    // Iterating a path gives its components one by one, so ".." is caught in the middle of a name
    // as well as at the start, while a name like "a..b" passes. A trailing slash yields an empty
    // last component, which refuses names such as "meshes/".
    for (const auto& part : p) {
        if (part == ".." || part == "." || part.empty()) fail(where, "should not contain \".\" or \"..\"");
    }
    return s;
}

// Searches by way of faceName, so the spelling of the face names is kept in one place and reading
// cannot drift from it.
std::optional<Face> faceFromName(const std::string& name) {
    for (Face f : allFaces) {
        if (name == faceName(f)) return f;
    }
    return std::nullopt;
}

// Tries both kind keys and counts the hits rather than stopping at the first, so a shape with both
// "rect" and "ellipse" is refused just like one with neither. If `j` is not an object, find
// matches nothing and the count stays 0.
Shape readShape(const json& j, const std::string& where) {
    Shape shape;
    const char* kinds[] = {"rect", "ellipse"};
    int found = 0;
    for (int k = 0; k < 2; ++k) {
        const auto it = j.find(kinds[k]);
        if (it == j.end()) continue;
        ++found;
        shape.kind = k == 0 ? Shape::Kind::Rect : Shape::Kind::Ellipse;
        if (!it->is_array() || it->size() != 4) fail(where + "." + kinds[k], "should be a list of four numbers");
        shape.a = number((*it)[0], where);
        shape.b = number((*it)[1], where);
        shape.c = number((*it)[2], where);
        shape.d = number((*it)[3], where);
        // For an ellipse c and d are the radii that insideShape divides by, so zero must not get
        // through.
        if (shape.c <= 0 || shape.d <= 0) fail(where + "." + kinds[k], "needs a positive size");
    }
    if (found != 1) fail(where, "should be either a \"rect\" or an \"ellipse\"");
    shape.colour = colourSource(member(j, "colour", where), where + ".colour");
    return shape;
}

Material readMaterial(const std::string& name, const json& j, const std::string& where) {
    Material m;
    m.name = name;
    m.colour = colourSource(member(j, "colour", where), where + ".colour");
    // The cell must be read before the edge, whose upper limit depends on it: a cell of 32 allows
    // an edge of 0 to 8, a cell of 8 at most 2. The minimum of 8 also leaves SkinAtlas a 4 pixel
    // face after its 2 pixel margin on each side.
    if (j.contains("cell")) m.cellSize = integer(j["cell"], 8, 1024, where + ".cell");
    if (j.contains("edge")) m.edgeWidth = integer(j["edge"], 0, m.cellSize / 4, where + ".edge");
    if (j.contains("shapes")) {
        const json& shapes = j["shapes"];
        if (!shapes.is_array()) fail(where + ".shapes", "should be a list");
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            m.shapes.push_back(readShape(shapes[i], where + ".shapes[" + std::to_string(i) + "]"));
        }
    }
    return m;
}

// Serves both box lists. `needsJoint` is true for body boxes, which must name a joint and may
// blend; for head boxes a "joint" entry is not read and box.joint stays empty.
Box readBox(const json& j, bool needsJoint, const std::string& where) {
    Box box;
    box.name = text(member(j, "name", where), where + ".name");
    if (needsJoint) box.joint = text(member(j, "joint", where), where + ".joint");
    box.min = vec3(member(j, "min", where), where + ".min");
    box.max = vec3(member(j, "max", where), where + ".max");
    // The comparison is strict, so a box that is flat on some axis (min.x and max.x both 2, say)
    // is refused along with an inverted one.
    if (!(box.min.x < box.max.x && box.min.y < box.max.y && box.min.z < box.max.z)) {
        fail(where, "\"min\" should lie below \"max\" on every axis");
    }
    box.material = text(member(j, "material", where), where + ".material");
    if (j.contains("faces")) {
        const json& faces = j["faces"];
        if (!faces.is_object()) fail(where + ".faces", "should be an object");
        // Only faces that differ from the box's own material are stored; materialOf falls back to
        // box.material for the rest.
        for (const auto& [key, value] : faces.items()) {
            const auto face = faceFromName(key);
            if (!face) fail(where + ".faces", "has no face called \"" + key + "\"");
            box.faceMaterials[*face] = text(value, where + ".faces." + key);
        }
    }
    if (j.contains("blends")) {
        if (!needsJoint) fail(where, "a head box moves with the head and cannot blend");
        const json& blends = j["blends"];
        if (!blends.is_array()) fail(where + ".blends", "should be a list");
        for (std::size_t i = 0; i < blends.size(); ++i) {
            const std::string w = where + ".blends[" + std::to_string(i) + "]";
            Blend b;
            b.joint = text(member(blends[i], "joint", w), w + ".joint");
            b.at = number(member(blends[i], "at", w), w + ".at");
            b.span = number(member(blends[i], "span", w), w + ".span");
            // The weight passes from one joint to the other over `span` units on either side of
            // `at`, so a span of zero would leave no distance for the change.
            if (b.span <= 0) fail(w + ".span", "should be positive");
            box.blends.push_back(b);
        }
    }
    return box;
}

std::map<std::string, glm::vec3> vecMap(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "should be an object of joint names");
    std::map<std::string, glm::vec3> out;
    for (const auto& [key, value] : j.items()) out[key] = vec3(value, where + "." + key);
    return out;
}

// The order of reading matters: duration bounds the ground time and the keys, loop must be known
// before mirror is judged, and both decide which key times are allowed. Optional entries are
// tested with contains first, because operator[] on a const json must not be given a missing key.
Animation readAnimation(const json& j, const std::string& where) {
    Animation a;
    a.name = text(member(j, "name", where), where + ".name");
    a.file = outputName(member(j, "file", where), where + ".file");
    a.duration = number(member(j, "duration", where), where + ".duration");
    if (a.duration <= 0 || a.duration > 60) fail(where + ".duration", "should lie in (0, 60] seconds");
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) fail(where + ".loop", "should be true or false");
        a.loop = j["loop"].get<bool>();
    }
    if (j.contains("mirror")) {
        if (!j["mirror"].is_boolean()) fail(where + ".mirror", "should be true or false");
        a.mirror = j["mirror"].get<bool>();
        // This makes every mirrored animation a looping one, so the range test for the keys below
        // can treat mirror as a special case of loop.
        if (a.mirror && !a.loop) fail(where + ".mirror", "needs a looping animation");
    }
    if (j.contains("ground")) {
        const float from = number(member(j["ground"], "from", where + ".ground"), where + ".ground.from");
        if (from < 0 || from > a.duration) fail(where + ".ground.from", "should lie within the animation");
        a.groundFrom = from;
    }
    const json& keys = member(j, "keys", where);
    if (!keys.is_array() || keys.empty()) fail(where + ".keys", "should be a list of at least one key pose");
    // A loop's key at its end would repeat its key at 0, so loop keys stop short of it.
    const float end = a.mirror ? a.duration / 2 : a.duration;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string w = where + ".keys[" + std::to_string(i) + "]";
        KeyPose k;
        k.time = number(member(keys[i], "time", w), w + ".time");
        // With a duration of 0.8, a mirrored loop takes key times from 0 up to but not including
        // 0.4, a plain loop up to but not including 0.8, and an animation that does not loop also
        // accepts 0.8 itself.
        const bool inRange = a.loop ? (k.time >= 0 && k.time < end) : (k.time >= 0 && k.time <= end);
        if (!inRange) {
            fail(w + ".time", a.mirror ? "should lie in the first half of the animation"
                              : a.loop ? "should lie within the loop, before its end" : "should lie within the animation");
        }
        // Keeps the key times strictly ascending, so two neighbouring keys have a positive time
        // between them; a second key at 0.1 right after one at 0.1 is refused. The first key need
        // not stand at 0.
        if (!a.keys.empty() && k.time <= a.keys.back().time) fail(w + ".time", "should come after the key before it");
        if (keys[i].contains("rotate")) k.rotations = vecMap(keys[i]["rotate"], w + ".rotate");
        if (keys[i].contains("move")) k.moves = vecMap(keys[i]["move"], w + ".move");
        if (keys[i].contains("plant")) k.plants = vecMap(keys[i]["plant"], w + ".plant");
        a.keys.push_back(std::move(k));
    }
    return a;
}

void checkJointName(const Recipe& r, const std::string& name, const std::string& where) {
    if (r.jointIndex(name) < 0) fail(where, "names no joint \"" + name + "\"");
}

// Checks what a single value cannot show: that names resolve, are unique where they must be, and
// fit together. The skeleton comes first, because the later checks index r.joints with the result
// of jointIndex and depend on checkJointName having ruled out -1.
void check(const Recipe& r) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < r.joints.size(); ++i) {
        const Joint& jt = r.joints[i];
        const std::string w = "skeleton[" + std::to_string(i) + "]";
        if (!names.insert(jt.name).second) fail(w, "repeats the joint name \"" + jt.name + "\"");
        if (i == 0 && !jt.parent.empty()) fail(w, "the first joint is the root and has no parent");
        if (i > 0) {
            if (jt.parent.empty()) fail(w, "only the first joint may lack a parent");
            const int p = r.jointIndex(jt.parent);
            // Requiring the parent's index to be smaller than the child's rules out cycles and
            // self-parenting, and lets a single forward pass over the joints meet each parent
            // before its children. A parent that exists but is listed later gets the same message
            // as an unknown one.
            if (p < 0 || p >= static_cast<int>(i)) fail(w, "its parent \"" + jt.parent + "\" should come before it");
        }
    }
    if (r.joints.empty()) fail("skeleton", "should list at least one joint");
    if (r.joints.size() > 255) fail("skeleton", "has more than 255 joints");
    checkJointName(r, r.headJoint, "headJoint");

    // Gathers the palette keys used by all materials, including those no box wears. Each skin is
    // tested against this set further down; a skin may define extra keys.
    std::set<std::string> paletteKeys;
    auto useColour = [&](const ColourSource& c) {
        if (!c.paletteKey.empty()) paletteKeys.insert(c.paletteKey);
    };
    for (const auto& [name, m] : r.materials) {
        useColour(m.colour);
        for (const Shape& s : m.shapes) useColour(s.colour);
    }
    auto checkBoxes = [&](const std::vector<Box>& boxes, const char* list, bool body) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            const std::string w = std::string(list) + "[" + std::to_string(i) + "]";
            if (!r.materials.count(b.material)) fail(w, "names no material \"" + b.material + "\"");
            for (const auto& [face, material] : b.faceMaterials) {
                if (!r.materials.count(material)) fail(w, "names no material \"" + material + "\"");
            }
            // Head boxes stop here: they have no joint or blends to check, but their materials
            // have been checked like those of the body.
            if (!body) continue;
            checkJointName(r, b.joint, w + ".joint");
            const float y = r.joints[r.jointIndex(b.joint)].at.y;
            for (const Blend& bl : b.blends) {
                checkJointName(r, bl.joint, w + ".blends");
                // The side a blend favours is told from the two joints' heights, so equal y values
                // leave it undecided. The lookup is in range because checkJointName has just
                // passed.
                if (r.joints[r.jointIndex(bl.joint)].at.y == y) {
                    fail(w + ".blends", "joint \"" + bl.joint + "\" stands level with the box's joint, so it has no side to take");
                }
            }
        }
    };
    if (r.body.empty()) fail("body", "should list at least one box");
    if (r.head.empty()) fail("head", "should list at least one box");
    checkBoxes(r.body, "body", true);
    checkBoxes(r.head, "head", false);

    if (r.skins.empty()) fail("skins", "should list at least one skin");
    for (std::size_t i = 0; i < r.skins.size(); ++i) {
        for (const std::string& key : paletteKeys) {
            if (!r.skins[i].palette.count(key)) fail("skins[" + std::to_string(i) + "].palette", "lacks \"" + key + "\"");
        }
    }
    for (std::size_t i = 0; i < r.animations.size(); ++i) {
        for (const KeyPose& k : r.animations[i].keys) {
            const std::string w = "animations[" + std::to_string(i) + "]";
            for (const auto& [name, v] : k.rotations) checkJointName(r, name, w + ".rotate");
            for (const auto& [name, v] : k.moves) checkJointName(r, name, w + ".move");
            for (const auto& [name, v] : k.plants) {
                checkJointName(r, name, w + ".plant");
                // A planted joint is taken as the ankle, and its parent and grandparent as knee
                // and hip. The hip must itself have a parent, so the shortest accepted chain has
                // four joints: root, hip, knee, ankle. The -1 for a missing knee is passed on
                // instead of being used as an index.
                const Joint& ankle = r.joints[r.jointIndex(name)];
                const int knee = r.jointIndex(ankle.parent);
                const int hip = knee < 0 ? -1 : r.jointIndex(r.joints[knee].parent);
                if (hip < 0 || r.joints[hip].parent.empty()) {
                    fail(w + ".plant." + name, "a planted joint needs a knee, a hip and a joint above the hip");
                }
                // Solving the leg needs two bones with a length, so the hip and knee, and likewise
                // the knee and ankle, must not share a bind position.
                if (r.joints[hip].at == r.joints[knee].at || r.joints[knee].at == ankle.at) {
                    fail(w + ".plant." + name, "the leg has a bone of no length");
                }
            }
        }
    }
    // Body, head, skins and animations are compared together, since they all go to the same output
    // folder: a skin may not reuse the name of an animation's file either.
    const std::vector<std::string> outputs = r.outputFiles();
    std::set<std::string> unique(outputs.begin(), outputs.end());
    if (unique.size() != outputs.size()) fail("files", "two outputs share one file name");
}

}  // namespace

const char* faceName(Face face) {
    switch (face) {
        case Face::Front: return "front";
        case Face::Back: return "back";
        case Face::Left: return "left";
        case Face::Right: return "right";
        case Face::Top: return "top";
        case Face::Bottom: return "bottom";
    }
    return "?";
}

// A linear search that returns the first match; check refuses repeated names, so in a parsed
// recipe the match is the only one.
int Recipe::jointIndex(const std::string& name) const {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> Recipe::outputFiles() const {
    std::vector<std::string> files{bodyFile, headFile};
    for (const Skin& s : skins) files.push_back(s.file);
    for (const Animation& a : animations) files.push_back(a.file);
    return files;
}

// `label` stands at the front of each error message and is not opened as a file, so text from any
// source can be parsed. `error` is written on failure only and keeps its old content on success.
std::optional<Recipe> parseRecipe(const std::string& textIn, const std::string& label, std::string& error) {
    try {
        const json j = json::parse(textIn);  // no comments: the build reads the file names with CMake's JSON reader too
        Recipe r;
        // Settings that are absent keep the defaults of Recipe: 60 samples per second and an atlas
        // of 512 pixels.
        if (j.contains("sampleRate")) r.sampleRate = integer(j["sampleRate"], 1, 240, "sampleRate");
        if (j.contains("atlasSize")) r.atlasSize = integer(j["atlasSize"], 16, 4096, "atlasSize");
        const json& files = member(j, "files", "recipe");
        r.bodyFile = outputName(member(files, "body", "files"), "files.body");
        r.headFile = outputName(member(files, "head", "files"), "files.head");
        r.headJoint = text(member(j, "headJoint", "recipe"), "headJoint");

        const json& skeleton = member(j, "skeleton", "recipe");
        if (!skeleton.is_array()) fail("skeleton", "should be a list");
        for (std::size_t i = 0; i < skeleton.size(); ++i) {
            const std::string w = "skeleton[" + std::to_string(i) + "]";
            Joint jt;
            jt.name = text(member(skeleton[i], "name", w), w + ".name");
            if (skeleton[i].contains("parent")) jt.parent = text(skeleton[i]["parent"], w + ".parent");
            jt.at = vec3(member(skeleton[i], "at", w), w + ".at");
            r.joints.push_back(jt);
        }
        const json& materials = member(j, "materials", "recipe");
        if (!materials.is_object()) fail("materials", "should be an object");
        for (const auto& [name, value] : materials.items()) {
            r.materials[name] = readMaterial(name, value, "materials." + name);
        }
        // One loop reads both box lists; the flag picks the destination vector and tells readBox
        // whether a joint is required.
        for (const auto& [list, body] : {std::pair{"body", true}, std::pair{"head", false}}) {
            const json& boxes = member(j, list, "recipe");
            if (!boxes.is_array()) fail(list, "should be a list");
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                (body ? r.body : r.head).push_back(readBox(boxes[i], body, std::string(list) + "[" + std::to_string(i) + "]"));
            }
        }
        const json& skins = member(j, "skins", "recipe");
        if (!skins.is_array()) fail("skins", "should be a list");
        for (std::size_t i = 0; i < skins.size(); ++i) {
            const std::string w = "skins[" + std::to_string(i) + "]";
            Skin s;
            s.name = text(member(skins[i], "name", w), w + ".name");
            s.file = outputName(member(skins[i], "file", w), w + ".file");
            const json& palette = member(skins[i], "palette", w);
            if (!palette.is_object()) fail(w + ".palette", "should be an object");
            for (const auto& [key, value] : palette.items()) {
                // Palette entries go straight to hexColour, so they must be fixed colours: a value
                // starting with '$' is refused, and one palette key cannot refer to another.
                s.palette[key] = hexColour(text(value, w + ".palette." + key), w + ".palette." + key);
            }
            r.skins.push_back(std::move(s));
        }
        const json& animations = member(j, "animations", "recipe");
        if (!animations.is_array()) fail("animations", "should be a list");
        for (std::size_t i = 0; i < animations.size(); ++i) {
            r.animations.push_back(readAnimation(animations[i], "animations[" + std::to_string(i) + "]"));
        }
        check(r);
        return r;
    } catch (const RecipeError& e) {
        // A finished message reads like: label: skins[0].palette: lacks "skin".
        error = label + ": " + e.what();
    } catch (const nlohmann::json::exception& e) {
        // Reached mainly by text that is not well-formed JSON, for which json::parse throws.
        error = label + ": not a valid recipe (" + e.what() + ")";
    }
    return std::nullopt;
}

std::optional<Recipe> readRecipe(const std::filesystem::path& path, std::string& error) {
    // Binary mode hands the bytes to the parser unchanged, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string content = buffer.str();
    // The limit is 8 times 2 to the 20th, or 8388608 bytes; a file of exactly that size is still
    // parsed. An empty file gets past this test and is refused by json::parse.
    if (content.size() > (8u << 20)) {
        error = path.string() + ": larger than 8 MiB, not a recipe";
        return std::nullopt;
    }
    return parseRecipe(content, path.string(), error);
}

}  // namespace character
