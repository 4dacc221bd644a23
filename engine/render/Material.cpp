/*
 * Builds a Material from property-list text in one pass that stops at the first fault.
 * createWithFilename loads the text and hands it to createWithString, which parses it and lets
 * MaterialReader descend from techniques to passes to shaders, state and uniforms. Each reading
 * step returns false after putting its reason in one shared error string, and createWithString
 * writes that reason to the log. The techniques are collected in a local vector and moved into a
 * Material only once the whole document has been read, so a half-read one is never handed out.
 */
#include "engine/render/Material.h"

#include <cmath>

#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "engine";

// Reads one material document; every failure says what was wrong.
class MaterialReader {
public:
    explicit MaterialReader(std::string& errorOut) : error(errorOut) {}

    // On failure, out may already hold the techniques read before the bad one, so the caller must
    // discard it.
    bool read(const ValueMap& root, std::vector<MaterialTechnique>& out) {
        auto list = root.find("techniques");
        if (list == root.end() || list->second.getType() != Value::Type::Vector) {
            return fail("no list of techniques");
        }
        const ValueVector& techniques = list->second.asValueVector();
        // Refusing an empty list is what upholds the rule that a Material's techniques are never
        // empty.
        if (techniques.empty()) return fail("no technique");
        if (techniques.size() > Material::kMaxTechniques) return fail("too many techniques");
        for (std::size_t i = 0; i < techniques.size(); ++i) {
            if (techniques[i].getType() != Value::Type::Map) return fail("technique " + std::to_string(i) + " is not a dict");
            MaterialTechnique technique;
            if (!readTechnique(techniques[i].asValueMap(), technique)) {
                // Puts the position in front of the reason set further down, giving for example
                // "technique 1: too many passes". The index counts from 0.
                error = "technique " + std::to_string(i) + ": " + error;
                return false;
            }
            out.push_back(std::move(technique));
        }
        return true;
    }

private:
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Returns null for an absent key. The pointer refers into the map, so it is valid only while
    // the parsed document lives.
    static const Value* find(const ValueMap& map, std::string_view key) {
        auto found = map.find(key);
        return found == map.end() ? nullptr : &found->second;
    }

    // Names are not compared with those of other techniques, so duplicates load; setTechnique then
    // finds the first of them.
    bool readTechnique(const ValueMap& map, MaterialTechnique& technique) {
        const Value* name = find(map, "name");
        if (!name || name->getType() != Value::Type::String) return fail("no name");
        technique.name = name->asString();
        const Value* passes = find(map, "passes");
        if (!passes || passes->getType() != Value::Type::Vector || passes->asValueVector().empty()) {
            return fail("no passes");
        }
        if (passes->asValueVector().size() > Material::kMaxPasses) return fail("too many passes");
        for (const Value& entry : passes->asValueVector()) {
            if (entry.getType() != Value::Type::Map) return fail("a pass is not a dict");
            MaterialPass pass;
            if (!readPass(entry.asValueMap(), pass)) return false;
            technique.passes.push_back(std::move(pass));
        }
        return true;
    }

    bool readPass(const ValueMap& map, MaterialPass& pass) {
        const Value* vertex = find(map, "vertexShader");
        const Value* fragment = find(map, "fragmentShader");
        // Both or neither: after this test, a vertex entry that is present guarantees a fragment
        // entry, so the code below checks only vertex before using both.
        if ((vertex == nullptr) != (fragment == nullptr)) return fail("a pass names only one of its two shaders");
        if (vertex) {
            if (vertex->getType() != Value::Type::String || fragment->getType() != Value::Type::String) {
                return fail("shader names are not strings");
            }
            std::string vertexSource;
            std::string fragmentSource;
            // The vertex shader is read first, so when both files are missing the message names
            // that one.
            if (!readShader(vertex->asString(), vertexSource) || !readShader(fragment->asString(), fragmentSource)) {
                return false;
            }
            pass.program.reset(GLProgram::createWithSources(std::move(vertexSource), std::move(fragmentSource)));
        }
        // Without a renderState key, the pass keeps the defaults MeshRenderState was built with.
        if (const Value* state = find(map, "renderState")) {
            if (state->getType() != Value::Type::Map) return fail("renderState is not a dict");
            if (!readState(state->asValueMap(), pass.state)) return false;
        }
        if (const Value* uniforms = find(map, "uniforms")) {
            if (uniforms->getType() != Value::Type::Map) return fail("uniforms is not a dict");
            if (uniforms->asValueMap().size() > Material::kMaxUniforms) return fail("too many uniforms");
            for (const auto& [name, value] : uniforms->asValueMap()) {
                UniformValue uniform;
                if (!readUniform(name, value, uniform)) return false;
                pass.uniforms.push_back(std::move(uniform));
            }
        }
        return true;
    }

    bool readShader(const std::string& name, std::string& source) {
        source = FileUtils::getInstance().getStringFromFile(name);
        // A missing file and an empty one both arrive here as an empty string, hence the wording
        // of the message.
        if (source.empty()) return fail("shader " + name + " is missing or empty");
        return true;
    }

    // An absent key counts as success and leaves flag untouched, so the default stands. A value of
    // another type, such as the number 1, is refused rather than converted.
    bool readFlag(const ValueMap& map, std::string_view key, bool& flag) {
        const Value* value = find(map, key);
        if (!value) return true;
        if (value->getType() != Value::Type::Bool) return fail(std::string(key) + " is not true or false");
        flag = value->asBool();
        return true;
    }

    bool readState(const ValueMap& map, MeshRenderState& state) {
        if (const Value* cull = find(map, "cullFace")) {
            // A value that is not a string becomes the empty string, which matches no choice and
            // so ends in the same message as an unknown word. The blend key below works the same
            // way.
            const std::string text = cull->getType() == Value::Type::String ? cull->asString() : std::string();
            if (text == "none") state.cull = MeshRenderState::Cull::None;
            else if (text == "back") state.cull = MeshRenderState::Cull::Back;
            else if (text == "front") state.cull = MeshRenderState::Cull::Front;
            else return fail("cullFace is not none, back or front");
        }
        if (!readFlag(map, "depthTest", state.depthTest) || !readFlag(map, "depthWrite", state.depthWrite)) {
            return false;
        }
        if (const Value* blend = find(map, "blend")) {
            const std::string text = blend->getType() == Value::Type::String ? blend->asString() : std::string();
            // Naming a blend mode turns blending on; "none" alone turns it off again and leaves
            // blendFunc as it was.
            state.blend = true;
            if (text == "none") {
                state.blend = false;
            } else if (text == "premultiplied") {
                state.blendFunc = BlendFunc::premultiplied();
            } else if (text == "alpha") {
                // For colours not multiplied by their alpha: the source is scaled by its alpha
                // here, where premultiplied colours already carry it.
                state.blendFunc = {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
            } else if (text == "additive") {
                state.blendFunc = BlendFunc::additive();
            } else {
                return fail("blend is not none, premultiplied, alpha or additive");
            }
        }
        return true;
    }

    bool readUniform(const std::string& name, const Value& value, UniformValue& uniform) {
        // The length is counted in bytes: 64 is accepted, 65 refused.
        if (name.empty() || name.size() > 64) return fail("a uniform name is empty or too long");
        uniform.name = name;
        if (value.isNumber()) {
            uniform.components = 1;
            uniform.values[0] = value.asFloat();
        } else if (value.getType() == Value::Type::Vector) {
            const ValueVector& list = value.asValueVector();
            // Checked before any element is stored, so the loop below writes at most 16 values. A
            // list of one number is refused; a single value has to be written as a plain number.
            if (list.size() != 2 && list.size() != 3 && list.size() != 4 && list.size() != 16) {
                return fail("uniform " + name + " has " + std::to_string(list.size()) + " values (2, 3, 4 or 16)");
            }
            uniform.components = int(list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i].isNumber()) return fail("uniform " + name + " holds something other than numbers");
                uniform.values[i] = list[i].asFloat();
            }
        } else {
            return fail("uniform " + name + " is not a number or a list of numbers");
        }
        // Runs after both branches, so single numbers and lists are covered alike: a NaN or an
        // infinity in any component refuses the whole material.
        for (int i = 0; i < uniform.components; ++i) {
            if (!std::isfinite(uniform.values[i])) return fail("uniform " + name + " is not finite");
        }
        return true;
    }

    std::string& error;
};

}  // namespace

// Both kinds of failure, text that is not a dict and a document the reader refuses, fall through
// to the one log call at the end.
Material* Material::createWithString(std::string_view text, std::string_view nameForLog) {
    std::string error;
    const Value root = plist::parse(text);
    std::vector<MaterialTechnique> techniques;
    if (root.getType() != Value::Type::Map) {
        error = "not a property-list dict";
    } else if (MaterialReader(error).read(root.asValueMap(), techniques)) {
        // Reached only after a successful read, so techniques has at least one entry and the
        // initial selected index of 0 is valid for getTechnique, which indexes without a check.
        return Factory::make<Material>([&](Material& material) {
            // The log name is also what getPath returns, so a caller passing text directly chooses
            // that value.
            material.path = std::string(nameForLog);
            material.techniques = std::move(techniques);
            return true;
        });
    }
    androidLog(LogPriority::Error, kLogTag, "material " + std::string(nameForLog) + " not loaded: " + error);
    return nullptr;
}

Material* Material::createWithFilename(std::string_view path) {
    const std::string text = FileUtils::getInstance().getStringFromFile(path);
    // Logged here because an empty text passed on would be reported as a malformed document
    // instead of a missing file.
    if (text.empty()) {
        androidLog(LogPriority::Error, kLogTag, "material " + std::string(path) + " not loaded: missing or empty");
        return nullptr;
    }
    return createWithString(text, path);
}

// Stores an index, not a pointer, and the first match wins. The comparison is exact, including
// case.
bool Material::setTechnique(std::string_view name) {
    for (std::size_t i = 0; i < techniques.size(); ++i) {
        if (techniques[i].name == name) {
            selected = i;
            return true;
        }
    }
    return false;
}

}  // namespace engine
