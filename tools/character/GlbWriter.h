// GlbWriter: the glTF 2.0 binaries (GLB) of the character, written with tinygltf's
// writer: the skinned body with its skeleton, the head, and one file per animation that
// holds the skeleton's joints and one animation. The files carry no textures: the game
// puts a skin texture on the body and the head by name, and the UVs fit either skin.
#pragma once

#include <filesystem>
#include <string>

#include "tools/character/BoxMesh.h"
#include "tools/character/KeyframeBaker.h"
#include "tools/character/Recipe.h"

namespace character {

// Each writes one GLB to `path`, creating its folder. On failure they return false and
// set `error` to a sentence naming the file.
bool writeBody(const Recipe& recipe, const Mesh& mesh, const std::string& meshName, const std::filesystem::path& path,
               std::string& error);
bool writeHead(const Mesh& mesh, const std::string& meshName, const std::filesystem::path& path, std::string& error);
bool writeAnimation(const Recipe& recipe, const BakedAnimation& animation, const std::filesystem::path& path,
                    std::string& error);

}  // namespace character
