// The 3D character: its body, components, skin, animation table and outline.
#include "game/runner/GameObject3D.h"

#include "engine/actions/Animate3D.h"
#include "engine/actions/RepeatActions.h"
#include "engine/core/Factory.h"
#include "engine/render/Material.h"
#include "engine/scene/Animation3D.h"

namespace {

// The index is stored with the file because it is not the position in the table: 10 follows
// directly after 6.
struct AnimationEntry {
    int index;
    const char* file;
};

// Indices must stay unique, since the lookup takes the first match. GameRunner relies on 1 for its
// run cycle and 3 for its fall.
constexpr AnimationEntry kAnimations[] = {
    {1, "3d/human/animations/run.c3b"},       {2, "3d/human/animations/idle_a.c3b"},
    {3, "3d/human/animations/m_death_D.c3b"}, {4, "3d/human/animations/m_death_C.c3b"},
    {5, "3d/human/animations/m_death_A.c3b"}, {6, "3d/human/animations/m_death_B.c3b"},
    {10, "3d/human/animations/walk.c3b"},
};

}  // namespace

GameObject3D* GameObject3D::createGameObject3D(const std::string& name) {
    return engine::Factory::make<GameObject3D>([&](GameObject3D& object) { return object.setupWithModels(name); });
}

GameObject3D* GameObject3D::createGameObject3D() {
    return engine::Factory::make<GameObject3D>([](GameObject3D& object) { return object.setup(); });
}

GameObject3D::~GameObject3D() = default;

std::string GameObject3D::modelPath(std::string_view name) {
    return "3d/human/models/" + std::string(name) + ".c3b";
}

std::string GameObject3D::texturePath(std::string_view name) {
    return "3d/human/textures/" + std::string(name) + ".png";
}

const char* GameObject3D::animationFile(int index) {
    // Compares stored indices one by one: 10 matches the last entry, walk.c3b, while 7 matches
    // nothing and falls through to null, which setAnimation takes as "no animation".
    for (const AnimationEntry& entry : kAnimations) {
        if (entry.index == index) return entry.file;
    }
    return nullptr;
}

// Puts a model into a known pose at unit scale. The body goes through this while it is being
// created, so a caller that wants its own scale or turn must set it afterwards, as
// GameRunner::build does.
void GameObject3D::prepare(engine::Sprite3D* model) {
    model->setForce2DQueue(true);
    model->setScale(1.0f);
    model->setPosition3D(0.0f, 0.0f, 0.0f);
    model->setRotation3D(glm::vec3(0.0f));
}

bool GameObject3D::loadBody() {
    // The pose is set only after the file has loaded; a failure is passed up through setup or
    // setupWithModels, so the factory gets false.
    if (!initWithFile(modelPath(kBodyModel))) return false;
    prepare(this);
    return true;
}

bool GameObject3D::setupWithModels(const std::string& /*name*/) { return loadBody(); }

bool GameObject3D::setup() {
    if (!loadBody()) return false;
    const std::string skin = texturePath(kDefaultTexture);
    setTexture(skin);
    // A missing joint or head model does not fail the setup. The head is hung on the joint without
    // entering the components list, so later calls to setObjTexture and setOutline do not reach
    // it.
    if (engine::Node* neck = getAttachNode(kHeadAttachment)) {
        if (engine::Sprite3D* head = engine::Sprite3D::create(modelPath(kDefaultHeadModel), skin)) {
            prepare(head);
            neck->addChild(head);
        }
    }
    setAnimation(1, true);
    return true;
}

bool GameObject3D::addComponent(const std::string& attachmentName, const std::string& componentPath, int componentTag) {
    // Joint and model are both checked before anything is attached, so a false result leaves the
    // skeleton and the list as they were.
    engine::Node* joint = getAttachNode(attachmentName);
    if (joint == nullptr) return false;
    engine::Sprite3D* component = engine::Sprite3D::create(componentPath);
    if (component == nullptr) return false;
    prepare(component);
    component->setTag(componentTag);
    joint->addChild(component);
    // The list lets setObjTexture and setOutline reach the part without searching the skeleton's
    // joints.
    components.emplace_back(component);
    return true;
}

void GameObject3D::setObjTexture(const std::string& textureName) {
    const std::string path = texturePath(textureName);
    setTexture(path);
    for (const auto& component : components) {
        // The tag given to addComponent decides this: GameRunner adds its head with tag 1, equal
        // to kSkinTag, so the head changes skin together with the body.
        if (component->getTag() == kSkinTag) component->setTexture(path);
    }
}

void GameObject3D::setAnimation(int index, bool loop) {
    // The old action is stopped and the index reset before the new file is looked up. Each early
    // return below therefore leaves no tagged animation running and an index of 0, not the index
    // of the clip just stopped.
    stopAllActionsByTag(kAnimationActionTag);
    animationIndex = 0;
    const char* file = animationFile(index);
    if (file == nullptr) return;
    engine::Animation3D* animation = engine::Animation3D::create(file);
    engine::Animate3D* animate = engine::Animate3D::create(animation);
    if (animate == nullptr) return;
    animate->setQuality(engine::Animate3DQuality::Low);
    animate->setTransitionTime(kTransitionSeconds);
    engine::Action* action = animate;
    if (loop) {
        action = engine::RepeatForever::create(animate);
        if (action == nullptr) return;
    }
    // The tag goes on the action that is really run, the repeat wrapper when looping and the plain
    // animation otherwise. On the inner action of a loop, the next stopAllActionsByTag would not
    // find it.
    action->setTag(kAnimationActionTag);
    runAction(action);
    // Recorded only after the action has been started, so a non-zero value means that this call
    // got all the way through.
    animationIndex = index;
}

void GameObject3D::setOutline() {
    // This first load serves the body and also decides whether to go on: if it fails, no component
    // is touched.
    engine::Material* outline = engine::Material::createWithFilename(kOutlineMaterial);
    if (outline == nullptr) return;
    outline->setTechnique(kOutlineTechnique);
    setMaterial(outline);
    for (const auto& component : components) {
        // Each model gets a material of its own.
        engine::Material* own = engine::Material::createWithFilename(kOutlineMaterial);
        // A part whose own material fails to load keeps the one it has, and the loop carries on
        // with the rest.
        if (own == nullptr) continue;
        own->setTechnique(kOutlineTechnique);
        component->setMaterial(own);
    }
}

void GameObject3D::update(float /*dt*/) {}

void GameObject3D::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    engine::Sprite3D::describe(fields);
    fields.emplace_back("animationIndex", std::to_string(animationIndex));
}
