/*
 * Holds a page's copy of the window size and centre, and dresses labels and sprites for the pages.
 * The constructor and onFrameSizeChanged take the same measurements, so a field derived from the
 * window has to be set in both. The static helpers use no page state and stop early when there is
 * nothing to style.
 */
#include "game/ui/Interface.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppLanguage.h"

namespace {

// Pixels per frame-size unit of the render view; the desktop and the phone have none
// beyond 1.
constexpr float kRetinaFactor = 1.0f;

}  // namespace

Interface::Interface() {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    screenSize = engine::Vec2(win.width, win.height);
    screenCenter = screenSize * 0.5f;
}

void Interface::onFrameSizeChanged() {
    mq::AppLayer::onFrameSizeChanged();
    const engine::Size win = engine::Director::getInstance().getWinSize();
    screenSize = engine::Vec2(win.width, win.height);
    screenCenter = screenSize * 0.5f;
}

Interface::~Interface() = default;

engine::Label* Interface::getAppLabel(float fontSize, const std::string& section, const std::string& key) {
    const std::string font = mq::AppLanguage::getInstance()->getFontFamily("");
    engine::Label* label = mq::AppLanguage::getLabel(font, fontSize, section, key);
    if (label == nullptr) return nullptr;
    // The cast drops the fraction. Size 60 gives an outline of 6 and a shadow offset of -3; size
    // 34 gives 3 and -2, because the shift rounds -1.5 down.
    const int outline = static_cast<int>(fontSize / 10.0f);
    label->enableOutline(engine::Color4B(0, 0, 0, 255), outline);
    // Half the outline, rounded towards minus infinity, below the text.
    const int offsetY = (-outline) >> 1;
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0.0f, static_cast<float>(offsetY)), 0);
    return label;
}

void Interface::setShader(const std::string& shaderPath, engine::Sprite* sprite) {
    if (sprite == nullptr) return;
    engine::GLProgram* program = engine::GLProgram::createWithFragmentFile(shaderPath);
    engine::ProgramState* state = engine::ProgramState::create(program);
    if (state == nullptr) return;
    // Without a view the size stays as default-constructed, and the sprite still gets the shader.
    // The uniform is written once here, so a later frame change needs another call.
    engine::Size frame;
    if (const engine::GLView* view = engine::Director::getInstance().getOpenGLView()) frame = view->getFrameSize();
    state->setUniform("u_screenSize", engine::Vec2(frame.width * kRetinaFactor, frame.height * kRetinaFactor));
    sprite->setProgramState(state);
}
