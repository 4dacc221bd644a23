/*
 * Rings a node's silhouette by drawing the node into an off-screen target and showing that target
 * through a shader. Each drawWith call measures the node's rectangle with screenArea, gets a large
 * enough target from fitTarget, places the sprite over that rectangle and then renders the node.
 * The measuring walk skins model vertices on the CPU, so its cost grows with the model's index
 * count. The crop, the sprite's position and the picture size given to the shader come from one
 * rectangle and have to change together.
 */
#include "game/ui/Outline3D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/Factory.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite3D.h"
#include "game/ui/Interface.h"

namespace {

// Screen pixels around the silhouette that the picture keeps clear for the rim: the
// shader's ring (a 180th of the frame height, at least 2), a model's own outline hull
// (3) and the filter's reach.
float rimPixels(float frameHeight) { return std::max(2.0f, frameHeight / 180.0f) + 3.0f + 4.0f; }

// Grows [lo, hi] in normalised device units by the points of `m` × `p` (w > 0 only);
// false when a point lies behind the eye, where no finite rectangle is safe.
struct DeviceBounds {
    // The limits start inverted, so the first point sets all four. If no point is added, minX
    // stays above maxX, which screenArea reads as "nothing drawn".
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    bool add(const glm::mat4& m, const glm::vec4& p) {
        const glm::vec4 clip = m * p;
        // Written as a negated test so that a w that is not a number is refused as well as zero or
        // a negative one.
        if (!(clip.w > 0.0f)) return false;
        const float x = clip.x / clip.w;
        const float y = clip.y / clip.w;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        return true;
    }
};

// Adds every point `node` and its descendants draw: a model's vertices as its pose moves
// them, other nodes' content rectangles.
bool addNode(engine::Node* node, const glm::mat4& viewProjection, const glm::mat4& parent, DeviceBounds& bounds) {
    // A hidden node hides its whole subtree. This is a success that adds no points, not a failure,
    // so the siblings are still measured.
    if (!node->isVisible()) return true;
    const glm::mat4 world = parent * node->getNodeToParentTransform();
    if (auto* model = dynamic_cast<engine::Sprite3D*>(node)) {
        // Has to run before the joint palette and the children's transforms are read, or the
        // bounds would follow an earlier pose.
        model->updatePose();  // also places the attachment nodes below it
        if (const engine::ModelData* data = model->getModelData()) {
            const glm::mat4 toClip = viewProjection * world;
            const std::vector<engine::MeshVertex>& vertices = data->getVertices();
            const std::vector<uint32_t>& indices = data->getIndices();
            for (const engine::ModelPart& part : data->getParts()) {
                const std::vector<glm::mat4>& palette = model->getJointPalette(std::size_t(part.skin));
                // Clamped to the index list, so a part that claims more indices than exist ends
                // early instead of reading past it.
                const std::size_t end = std::min<std::size_t>(indices.size(), std::size_t(part.firstIndex) + part.indexCount);
                for (std::size_t i = part.firstIndex; i < end; ++i) {
                    if (indices[i] >= vertices.size()) continue;
                    const engine::MeshVertex& v = vertices[indices[i]];
                    // Blends up to four joint matrices by weight: weights 0.75 and 0.25 give 0.75
                    // × the first plus 0.25 × the second. It starts from zero because it is a sum,
                    // and joints outside the palette are left out.
                    glm::mat4 skin(0.0f);
                    for (int j = 0; j < 4; ++j) {
                        if (v.weights[j] != 0.0f && v.joints[j] < palette.size()) skin += v.weights[j] * palette[v.joints[j]];
                    }
                    // A part without joints is not skinned: the identity keeps its vertices where
                    // the model's own transform puts them.
                    if (palette.empty()) skin = glm::mat4(1.0f);
                    const glm::vec4 p = skin * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f);
                    if (!bounds.add(toClip, p)) return false;
                }
            }
        }
    } else {
        const engine::Size size = node->getContentSize();
        // Nodes with no area, such as plain groups, add no corners, but their children are still
        // walked below.
        if (size.width != 0.0f && size.height != 0.0f) {
            const glm::mat4 toClip = viewProjection * world;
            for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{size.width, 0.0f}, std::pair{0.0f, size.height},
                                       std::pair{size.width, size.height}}) {
                if (!bounds.add(toClip, glm::vec4(x, y, 0.0f, 1.0f))) return false;
            }
        }
    }
    for (engine::Node* child : node->getChildren()) {
        // One failed point ends the whole walk, since bounds that lack it could crop the picture.
        if (!addNode(child, viewProjection, world, bounds)) return false;
    }
    return true;
}

float frameHeightPixels() {
    if (const engine::GLView* view = engine::Director::getInstance().getOpenGLView()) {
        return view->getFrameSize().height;
    }
    // With no view, one point counts as one pixel, so the conversions below become × 1.
    return engine::Director::getInstance().getWinSize().height;
}

}  // namespace

Outline3D* Outline3D::createOutline3D() {
    return engine::Factory::make<Outline3D>([](Outline3D& outline) {
        if (!outline.init()) return false;
        outline.setup();
        return true;
    });
}

Outline3D::~Outline3D() = default;

void Outline3D::setup() {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    // A starting place only: drawWith moves the sprite to the model's rectangle on each successful
    // draw.
    setPosition(win.width / 2.0f, win.height / 2.0f);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setColor(engine::Color3B::WHITE);
    // The target's first row is the bottom of the picture.
    setScaleY(-1.0f);
    // This installs a new program state, so values set on an earlier one are gone. drawWith sends
    // u_pictureSize again on each draw for that reason.
    Interface::setShader(kShader, this);
}

// An empty result means there is nothing to draw. The whole window is the answer when the model
// can't be measured, for want of a scene or camera or because a point has no finite place on
// screen; that costs more shading but cuts nothing off.
std::optional<engine::Rect> Outline3D::screenArea(engine::Node* model) {
    const engine::Director& director = engine::Director::getInstance();
    const engine::Size win = director.getWinSize();
    const engine::Scene* scene = director.getRunningScene();
    if (model == nullptr || win.width <= 0.0f || win.height <= 0.0f) return std::nullopt;
    const engine::Rect whole(0.0f, 0.0f, win.width, win.height);
    if (scene == nullptr || scene->getDefaultCamera() == nullptr) return whole;
    DeviceBounds bounds;
    if (!addNode(model, scene->getDefaultCamera()->getViewProjectionMatrix(), glm::mat4(1.0f), bounds)) return whole;
    if (bounds.minX > bounds.maxX) return std::nullopt;  // nothing drawn
    // Turns the rim from pixels into points. With a frame 1080 high and a window 720 high, the rim
    // is 6 + 3 + 4 = 13 pixels, and 13 × 720 / 1080 is about 8.7 points.
    const float pad = rimPixels(frameHeightPixels()) * win.height / std::max(frameHeightPixels(), 1.0f);
    // Maps -1..1 to 0..width, then rounds outwards so no partly covered point is lost. In a window
    // 1000 wide with a pad of 8.7, bounds of -0.5 and 0.5 become 250 and 750, then 241 and 759.
    const float x0 = std::max(std::floor((bounds.minX + 1.0f) * 0.5f * win.width - pad), 0.0f);
    const float y0 = std::max(std::floor((bounds.minY + 1.0f) * 0.5f * win.height - pad), 0.0f);
    const float x1 = std::min(std::ceil((bounds.maxX + 1.0f) * 0.5f * win.width + pad), std::floor(win.width));
    const float y1 = std::min(std::ceil((bounds.maxY + 1.0f) * 0.5f * win.height + pad), std::floor(win.height));
    // A model wholly outside the window ends up with its clamped edges touching or crossed.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Outline3D::fitTarget(const engine::Rect& area) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    // Whole steps of points, never more than the window in whole points.
    const auto stepped = [](float needed, float limit) {
        // With a limit of 1000, a need of 130 takes three steps and gives 192, while 990 would
        // give 1024 and is held to 1000. The result is at least 1, and the inner max keeps the
        // clamp's bounds in order for a window under one point.
        const int whole = static_cast<int>(limit);
        const int steps = static_cast<int>(std::ceil(needed / float(kTargetStep)));
        return std::clamp(steps * kTargetStep, 1, std::max(whole, 1));
    };
    const int width = stepped(area.size.width, win.width);
    const int height = stepped(area.size.height, win.height);
    if (renderTexture) {
        const engine::Size have = renderTexture->getContentSize();
        // Both sides have to fit, but only the area decides whether a target is wasteful. If 192 ×
        // 128 is wanted, a 384 × 256 target is exactly four times as large and is kept; a 512 ×
        // 256 one is replaced. The gap stops a model of changing size from causing a new target on
        // each draw.
        const bool fits = have.width >= area.size.width && have.height >= area.size.height;
        const bool tooLarge = have.width * have.height > 4.0f * float(width) * float(height);
        if (fits && !tooLarge) return true;
    }
    renderTexture.reset(engine::RenderTexture::create(width, height, engine::TexturePixelFormat::RGBA8,
                                                      engine::DepthStencilFormat::D24S8));
    if (!renderTexture) return false;
    // Drawn with the page's own view, cropped to the area, so the model lands where it
    // stands on screen.
    renderTexture->setKeepMatrix(true);
    renderTexture->setCascadeColorEnabled(true);
    engine::Sprite* shown = renderTexture->getSprite();
    if (shown == nullptr || shown->getTexture() == nullptr) return false;
    engine::Texture2D* target = shown->getTexture();
    // The sprite still refers to the earlier target's texture, so a new target has to be bound
    // here and the texture rectangle set to its full size.
    setTexture(target);
    const engine::Size size = target->getContentSize();
    setTextureRect(engine::Rect(0.0f, 0.0f, size.width, size.height), false, size);
    return true;
}

void Outline3D::drawWith(engine::Node* model) {
    if (model == nullptr) return;
    engine::Renderer* renderer = engine::Director::getInstance().getRenderer();
    if (renderer == nullptr) return;
    const std::optional<engine::Rect> needed = screenArea(model);
    if (!needed) {
        // Nothing of the model is on screen: nothing to ring.
        setVisible(false);
        return;
    }
    // Without a target the sprite is hidden, so that no outdated ring stays on screen.
    if (!fitTarget(*needed)) {
        setVisible(false);
        return;
    }
    // The target's rectangle: the needed one grown to the target's size, kept in the
    // window where it can be.
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const engine::Size size = renderTexture->getContentSize();
    // Near the far edge the rectangle slides back instead of leaving the window. In a window 1000
    // wide, a target of 192 needed at x = 900 starts at 808 and still covers 900 to 1000. The
    // inner max keeps the clamp valid when the target is wider than the window.
    const float x = std::clamp(needed->origin.x, 0.0f, std::max(win.width - size.width, 0.0f));
    const float y = std::clamp(needed->origin.y, 0.0f, std::max(win.height - size.height, 0.0f));
    const engine::Rect area(x, y, size.width, size.height);
    // The crop and the sprite's centre use the same rectangle; moving one without the other would
    // shift the ring off the model.
    renderTexture->setKeepMatrixArea(area);
    setPosition(area.origin.x + area.size.width / 2.0f, area.origin.y + area.size.height / 2.0f);
    if (engine::ProgramState* state = getProgramState()) {
        const float pixelsPerPoint = frameHeightPixels() / std::max(win.height, 1.0f);
        state->setUniform("u_pictureSize", engine::Vec2(area.size.width * pixelsPerPoint, area.size.height * pixelsPerPoint));
    }
    setVisible(true);

    // Cleared to full transparency because the shader finds the silhouette in the alpha; an opaque
    // background would leave no edge to ring.
    renderTexture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    // The identity stands in for the parent's transform, as in screenArea, so the drawn model
    // matches the measured rectangle. The flag marks the transform as changed.
    model->visit(*renderer, glm::mat4(1.0f), engine::Node::kFlagTransformDirty);
    renderTexture->end();
}
