/*
 * Loads the body, the head, the skin image and, if one is requested, an animation, then draws them
 * into a grid with one column per moment and one row per view. The body comes before the animation
 * because tracks are matched to its joints. Each column is posed and skinned once, and both rows
 * reuse that result, turned differently. Any failed step returns nullopt.
 */
#include "tools/character/Preview.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/character/GltfCharacter.h"
#include "tools/character/SoftwareRaster.h"
#include "tools/pack/PngFile.h"

namespace character {

namespace {

// Sizes at zoom 1, where a model unit is 3 pixels as at the runner's scale.
constexpr int panelWidth = 360;
constexpr int panelHeight = 210;
constexpr float pixelsPerUnit = 3.0f;
// Leaves 20 of the panel's 210 rows below the ground; a tile's top lies 160 rows above it, at row
// 30.
constexpr float groundRow = 190.0f;
constexpr float tileHeightUnits = 160.0f / 3.0f;
constexpr float viewYaws[] = {100.0f, -45.0f};  // runner, start page

}  // namespace

std::optional<pack::PixelImage> renderPreview(const Recipe& recipe, const PreviewRequest& request, std::string& error) {
    const auto body = loadBody(request.input / recipe.bodyFile, error);
    if (!body) return std::nullopt;
    const auto head = loadHead(request.input / recipe.headFile, error);
    if (!head) return std::nullopt;
    // The recipe must hold at least one skin. An unknown skin name silently keeps the first,
    // whereas an unknown animation name is an error.
    const Skin* skin = &recipe.skins.front();
    for (const Skin& s : recipe.skins) {
        if (s.name == request.skin) skin = &s;
    }
    pack::PixelImage texture;
    if (!pack::readPng(request.input / skin->file, texture, error)) return std::nullopt;

    std::optional<LoadedAnimation> animation;
    if (!request.animation.empty()) {
        const auto it = std::find_if(recipe.animations.begin(), recipe.animations.end(),
                                     [&](const Animation& a) { return a.name == request.animation; });
        if (it == recipe.animations.end()) {
            error = "the recipe has no animation \"" + request.animation + "\"";
            return std::nullopt;
        }
        animation = loadAnimation(request.input / it->file, *body, error);
        if (!animation) return std::nullopt;
    }
    // Checked here because the index is used unguarded on the joint matrices below.
    const int headJoint = body->jointIndex(recipe.headJoint);
    if (headJoint < 0) {
        error = (request.input / recipe.bodyFile).string() + ": has no joint \"" + recipe.headJoint + "\"";
        return std::nullopt;
    }

    const int frames = animation ? std::max(1, request.frames) : 1;
    const int zoom = std::clamp(request.zoom, 1, 8);
    const int width = panelWidth * zoom;
    const int height = panelHeight * zoom;
    const float scale = pixelsPerUnit * zoom;
    // Widening first keeps the product from overflowing, and passing the test means the int sizes
    // below fit too. At zoom 8 a column takes 2880 * 1680 * 2 = 9,676,800 pixels, so six fit and
    // seven do not.
    if (static_cast<long long>(width) * frames * height * 2 > (64LL << 20)) {
        error = "the sheet would be larger than 64 million pixels: ask for fewer frames or a smaller zoom";
        return std::nullopt;
    }
    Canvas canvas(width * frames, height * 2, {214, 228, 240, 255});
    for (int f = 0; f < frames; ++f) {
        // Dividing by frames - 1 puts the last column at the animation's end: six frames over 1 s
        // fall 0.2 s apart. A single frame shows time 0.
        const float time = animation && frames > 1 ? animation->duration * f / (frames - 1) : 0.0f;
        const std::vector<glm::mat4> joints = poseJoints(*body, animation ? &*animation : nullptr, time, true);
        const LoadedMesh skinned = skinBody(*body, joints);
        const LoadedMesh hung = transformed(*head, joints[headJoint]);
        for (int row = 0; row < 2; ++row) {
            const glm::mat4 view = glm::rotate(glm::mat4(1.0f), glm::radians(viewYaws[row]), glm::vec3(0, 1, 0));
            // Model origin in pixels: column centre, ground row. At zoom 1, f = 1 and row = 1 give
            // (540, 400).
            const glm::vec2 origin(width * (f + 0.5f), row * height + groundRow * zoom);
            canvas.line(static_cast<int>(origin.y), width * f + 8, width * (f + 1) - 8, {90, 120, 60, 255});
            const int tileRow = static_cast<int>(origin.y - tileHeightUnits * scale);
            for (int x = width * f + 8; x < width * (f + 1) - 8; x += 6) canvas.line(tileRow, x, x + 2, {150, 160, 175, 255});
            canvas.draw(transformed(skinned, view), texture, origin, scale);
            canvas.draw(transformed(hung, view), texture, origin, scale);
        }
    }
    return canvas.picture();
}

}  // namespace character
