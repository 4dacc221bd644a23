/*
 * Runs the whole build in order: atlas layout, body and head meshes, their GLBs, skin textures,
 * then animations. The atlas feeds both the mesh UVs and the painting, and the two meshes are also
 * needed for baking, so these come first. Each step stops the build at its first failure and
 * leaves its message in the error string.
 */
#include "tools/character/CharacterBuild.h"

#include <system_error>

#include "tools/character/BoxMesh.h"
#include "tools/character/GlbWriter.h"
#include "tools/character/KeyframeBaker.h"
#include "tools/character/SkinAtlas.h"
#include "tools/pack/PngFile.h"

namespace character {

bool buildCharacter(const Recipe& recipe, const std::filesystem::path& outputDir, std::string& error) {
    const auto atlas = SkinAtlas::layout(recipe, error);
    if (!atlas) return false;
    const auto body = buildBodyMesh(recipe, *atlas, error);
    if (!body) return false;
    const auto head = buildHeadMesh(recipe, *atlas, error);
    if (!head) return false;

    // The file's stem also names the mesh inside it: "parts/body.glb" holds a mesh called "body".
    const std::filesystem::path bodyPath = outputDir / recipe.bodyFile;
    const std::filesystem::path headPath = outputDir / recipe.headFile;
    if (!writeBody(recipe, *body, bodyPath.stem().string(), bodyPath, error)) return false;
    if (!writeHead(*head, headPath.stem().string(), headPath, error)) return false;

    for (const Skin& skin : recipe.skins) {
        const std::filesystem::path path = outputDir / skin.file;
        std::error_code ec;
        // An existing folder is no error here.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = path.parent_path().string() + ": cannot be created (" + ec.message() + ")";
            return false;
        }
        if (!pack::writePng(path, atlas->paint(recipe, skin), error)) return false;
    }
    for (const Animation& animation : recipe.animations) {
        // Baking takes the same two meshes that were written above.
        const GroundShape shape{*body, *head};
        const auto baked = bake(recipe, animation, shape, error);
        if (!baked) return false;
        if (!writeAnimation(recipe, *baked, outputDir / animation.file, error)) return false;
    }
    return true;
}

}  // namespace character
