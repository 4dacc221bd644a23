// The 3D character playing each of its animations side by side: one model per
// animation file, the head model hung on the body's HEAD_CONTAINER joint, the
// "male_white" skin, turned a little towards the viewer and drawn among 2D nodes
// (force-2D queue) on two floors, each with its file name beneath: run, idle and walk
// above, the four falls below. Every loop has run 0.4 s before the first frame, so even
// a one-frame picture shows the characters in motion. Animation files that the build did
// not make are left out.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Animate3D.h"
#include "engine/actions/RepeatActions.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite3D.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr const char* kBody = "3d/human/models/spy.c3b";
constexpr const char* kHead = "3d/human/models/head/h-exp3.c3b";
constexpr const char* kSkin = "3d/human/textures/male_white.png";
// One row a line: the moves, then the falls.
constexpr const char* kRows[2][4] = {
    {"3d/human/animations/run.c3b", "3d/human/animations/idle_a.c3b", "3d/human/animations/walk.c3b", nullptr},
    {"3d/human/animations/m_death_A.c3b", "3d/human/animations/m_death_B.c3b", "3d/human/animations/m_death_C.c3b",
     "3d/human/animations/m_death_D.c3b"},
};
constexpr float kFloors[2] = {480.0f, 110.0f};  // where each row stands
constexpr float kFloorDepth = 40.0f;
constexpr float kModelScale = 4.0f;
constexpr float kWarmUp = 0.4f;  // seconds every loop has run before the first frame

Sprite3D* makeCharacter(const char* animationFile) {
    Sprite3D* body = Sprite3D::create(kBody, kSkin);
    Animation3D* animation = Animation3D::create(animationFile);
    if (!body || !animation) return nullptr;
    body->setForce2DQueue(true);
    if (Node* neck = body->getAttachNode("HEAD_CONTAINER")) {
        if (Sprite3D* head = Sprite3D::create(kHead, kSkin)) {
            head->setForce2DQueue(true);
            neck->addChild(head);
        }
    }
    Animate3D* animate = Animate3D::create(animation);
    animate->setQuality(Animate3DQuality::High);
    body->runAction(RepeatForever::create(animate));
    return body;
}

Label* caption(const std::string& text, Vec2 position) {
    Label* label = Label::createWithTTF(text, examples::kFont, 30);
    if (label) {
        label->setPosition(position);
        label->setColor({40, 52, 80});
    }
    return label;
}

Scene* createScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({150, 205, 240, 255}));
    bool any = false;
    for (int row = 0; row < 2; ++row) {
        LayerColor* floor = LayerColor::create({112, 170, 92, 255}, examples::kDesignWidth, kFloorDepth);
        floor->setPosition(0, kFloors[row] - kFloorDepth);
        scene->addChild(floor);
        std::vector<const char*> present;
        for (const char* file : kRows[row]) {
            if (file && FileUtils::getInstance().isFileExist(file)) present.push_back(file);
        }
        const float column = examples::kDesignWidth / float(std::max<std::size_t>(present.size(), 1));
        for (std::size_t i = 0; i < present.size(); ++i) {
            Sprite3D* character = makeCharacter(present[i]);
            if (!character) return nullptr;  // the loaders have logged why
            const float x = column * (float(i) + 0.5f);
            character->setScale(kModelScale);
            character->setPosition(x, kFloors[row] - kFloorDepth * 0.5f);
            character->setRotation3D({0.0f, 35.0f, 0.0f});
            scene->addChild(character);
            std::string name = present[i];
            name = name.substr(name.rfind('/') + 1);
            if (Label* label = caption(name.substr(0, name.rfind('.')), Vec2(x, kFloors[row] - kFloorDepth - 24))) {
                scene->addChild(label);
            }
            any = true;
        }
    }
    if (!any) return nullptr;
    ActionManager::getInstance().update(kWarmUp);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"skinned_model", "the 3D character playing each of its animations", createScene});
}
