// A small scene drawn into a render texture every frame, then shown through a fragment
// shader of our own. The render texture is RGBA8 with a D24S8 depth-stencil buffer; each
// frame begins with a clear of its colour (the teal backdrop) and depth, and the scene is
// visited with the identity parent transform, so its units are the target's own. The
// target's sprite draws with a program of the standard sprite vertex stage and the
// fragment file examples/shaders/vignette.fsh, whose `uniform vec2 u_screenSize` is set
// through the sprite's program state to the frame size: the middle of the screen keeps
// its colour, the corners turn grey and dark.
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/actions/RepeatActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr const char* kSheet = "examples/shapes.plist";
constexpr const char* kShader = "examples/shaders/vignette.fsh";
constexpr Color4F kBackdrop{0.16f, 0.67f, 0.63f, 1.0f};  // the target's clear colour

// The scene inside the target: a row of shapes, the square in the middle turning.
Node* makePicture() {
    Node* picture = Node::create();
    const char* frames[] = {"circle.png", "star.png", "square.png", "triangle.png", "bar.png"};
    float x = examples::kDesignWidth / 6.0f;
    for (const char* name : frames) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        if (!sprite) return nullptr;  // the sheet has logged why
        sprite->setPosition(x, examples::kDesignHeight * 0.5f);
        sprite->setScale(1.2f);
        picture->addChild(sprite);
        x += examples::kDesignWidth / 6.0f;
    }
    picture->getChildren()[2]->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
    if (Label* title = Label::createWithTTF("drawn into a render texture", examples::kFont, 56)) {
        title->setPosition(examples::kDesignWidth * 0.5f, examples::kDesignHeight * 0.87f);
        title->enableOutline({20, 60, 60, 255}, 4);
        picture->addChild(title);
    }
    return picture;
}

// Draws the picture into the target before every frame and keeps the shader's screen
// size current (a window can be resized).
class RenderTextureLayer : public Node {
public:
    static RenderTextureLayer* create(Node* picture, ProgramState* effect) {
        auto* layer = new RenderTextureLayer();
        if (!layer->initWith(picture, effect)) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    void update(float) override {
        const Size frame = Director::getInstance().getOpenGLView()->getFrameSize();
        effect->setUniform("u_screenSize", Vec2(frame.width, frame.height));
        Renderer* renderer = Director::getInstance().getRenderer();
        if (!renderer) return;
        target->beginWithClear(kBackdrop.r, kBackdrop.g, kBackdrop.b, kBackdrop.a);
        picture->visit(*renderer, glm::mat4(1.0f), 0);
        target->end();
    }

private:
    bool initWith(Node* p, ProgramState* e) {
        if (!Node::init()) return false;
        picture.reset(p);
        effect.reset(e);
        target.reset(RenderTexture::create(int(examples::kDesignWidth), int(examples::kDesignHeight),
                                           TexturePixelFormat::RGBA8, DepthStencilFormat::D24S8));
        if (!target) return false;
        target->setPosition(examples::kDesignWidth * 0.5f, examples::kDesignHeight * 0.5f);
        target->getSprite()->setProgramState(effect.get());
        addChild(target.get());
        scheduleUpdate();
        return true;
    }

    Ref<Node> picture;  // not in the scene: drawn only into the target
    Ref<ProgramState> effect;
    Ref<RenderTexture> target;
};

Scene* createScene() {
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(kSheet);
    if (!FileUtils::getInstance().isFileExist(kShader)) {
        androidLog(LogPriority::Error, "example", std::string("no shader file ") + kShader);
        return nullptr;
    }
    Node* picture = makePicture();
    ProgramState* effect = ProgramState::create(GLProgram::createWithFragmentFile(kShader));
    RenderTextureLayer* layer = picture ? RenderTextureLayer::create(picture, effect) : nullptr;
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"render_texture_shader", "a render texture shown through a fragment shader", createScene});
}
