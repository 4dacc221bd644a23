#include "game/ui/Outline3D.h"

#include <new>

#include <glm/mat4x4.hpp>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/render/Renderer.h"
#include "game/ui/Interface.h"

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
    setPosition(win.width / 2.0f, win.height / 2.0f);

    // Whole points: a window of 960.6 × 640.4 gets a 960 × 640 target.
    renderTexture.reset(engine::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height),
                                                      engine::TexturePixelFormat::RGBA8,
                                                      engine::DepthStencilFormat::D24S8));
    if (renderTexture) {
        // Drawn with the page's own view, so the model lands where it stands on screen.
        renderTexture->setKeepMatrix(true);
        renderTexture->setCascadeColorEnabled(true);
        if (engine::Sprite* shown = renderTexture->getSprite(); shown && shown->getTexture()) {
            engine::Texture2D* target = shown->getTexture();
            setTexture(target);
            const engine::Size size = target->getContentSize();
            setTextureRect(engine::Rect(0.0f, 0.0f, size.width, size.height), false, size);
            setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            setColor(engine::Color3B::WHITE);
        }
    }
    // The target's first row is the bottom of the picture.
    setScaleY(-1.0f);
    Interface::setShader(kShader, this);
    // A new target's content is undefined: it shows nothing until a model is drawn.
    if (renderTexture && engine::Director::getInstance().getRenderer() != nullptr) {
        renderTexture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
        renderTexture->end();
    }
}

void Outline3D::drawWith(engine::Node* model) {
    if (model == nullptr || !renderTexture) return;
    engine::Renderer* renderer = engine::Director::getInstance().getRenderer();
    if (renderer == nullptr) return;
    renderTexture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    model->visit(*renderer, glm::mat4(1.0f), engine::Node::kFlagTransformDirty);
    renderTexture->end();
}
