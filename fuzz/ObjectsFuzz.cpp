// Fuzz target: arbitrary bytes as the runner, obstacle and pickup definition files. The
// bytes are written as all three settings files and read the way start-up reads them
// (through the file utilities into the catalogues); then every definition is built into
// its game object the way a run builds them (obstacles and pickups by id, with their
// parts drawn from a small sheet, a runner with its shapes), the objects move, spin and
// turn for a few frames, every runner is tested against every object, and the pickups
// it touches are collected. Checks: each object carries one placed shape for each shape
// its definition lists, and at most one part for each texture record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/objects/AppData.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/runner/GameRunner.h"

namespace {

namespace fs = std::filesystem;

fs::path root;

// Enough to cover every path of a definition; more only repeats them more slowly.
constexpr std::size_t kMostOfAKind = 24;
constexpr int kFrames = 8;

void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// A sheet holding the frame names the shipped definitions use, so that parts are made.
void writeSheet() {
    std::vector<uint8_t> pixels(64 * 64 * 4, 200);
    const std::vector<uint8_t> png = engine::Image::encodePng(64, 64, pixels.data());
    writeFile(root / "objects.png", std::string(png.begin(), png.end()));
    std::string frames;
    for (const char* name : {"obstacles/rock.png", "obstacles/spikes.png", "pickups/coin.png", "pickups/coin-star.png"}) {
        frames += std::string("<key>") + name +
                  "</key><dict><key>frame</key><string>{{0,0},{32,48}}</string><key>offset</key><string>{0,0}"
                  "</string><key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{32,48}}</string>"
                  "<key>sourceSize</key><string>{32,48}</string></dict>";
    }
    writeFile(root / "objects.plist", "<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
                                          "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                          "<key>textureFileName</key><string>objects.png</string></dict></dict></plist>");
}

template <typename Definition>
void checkBuiltFrom(const GameObject& object, const Definition& definition) {
    if (object.getCollisions().size() != definition.collisions.size()) std::abort();
    if constexpr (requires { definition.textures; }) {
        const engine::Node* parts = object.getTextureContainer();
        if (parts != nullptr && parts->getChildrenCount() > definition.textures.size()) std::abort();
    }
}

template <typename Catalogue, typename Make>
std::vector<engine::Ref<GameObject>> buildAll(const Catalogue& catalogue, Make make) {
    std::vector<engine::Ref<GameObject>> built;
    for (const auto& [id, definition] : catalogue) {
        if (built.size() == kMostOfAKind) break;
        if (GameObject* object = make(id)) {
            checkBuiltFrom(*object, definition);
            object->setPosition(float(built.size()) * 40.0f, 20.0f);
            object->updateCollisions();
            built.emplace_back(object);
        }
    }
    return built;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // malformed elements and unknown ids log a line each
    root = fs::temp_directory_path() / ("pebble-fuzz-objects-" + std::to_string(::getpid()));
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    });
    writeSheet();
    engine::FileUtils::getInstance().setResourceRoot(root.string());
    engine::GLView* view = engine::GLView::create("fuzz");
    view->setFrameSize(960, 540);
    view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    engine::Director::getInstance().setOpenGLView(view);
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("objects.plist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* file : {"settings/runners.xml", "settings/obstacles.xml", "settings/pickups.xml"}) {
        writeFile(root / file, text);
    }
    AppData& catalogue = *AppData::getInstance();
    catalogue.runners.clear();
    catalogue.obstacles.clear();
    catalogue.pickups.clear();
    catalogue.loadData();
    {
        const engine::Ref<engine::Node> layer(engine::Node::create());
        std::vector<engine::Ref<GameObject>> objects =
            buildAll(catalogue.obstacles, [](const std::string& id) { return GameObstacle::createGameObstacle(id); });
        for (engine::Ref<GameObject>& pickup :
             buildAll(catalogue.pickups, [](const std::string& id) { return GamePickup::createGamePickup(id); })) {
            objects.push_back(std::move(pickup));
        }
        for (engine::Ref<GameObject>& object : objects) layer->addChild(object.get());
        std::vector<engine::Ref<GameObject>> runners =
            buildAll(catalogue.runners, [](const std::string& id) { return GameRunner::createGameRunner(id); });
        for (int frame = 0; frame < kFrames; ++frame) {
            for (engine::Ref<GameObject>& object : objects) {
                object->update(1.0f / 60.0f, engine::Vec2(frame % 2 == 0 ? 30.0f : -10.0f, 0.0f));
            }
            for (engine::Ref<GameObject>& runner : runners) {
                auto* asRunner = static_cast<GameRunner*>(runner.get());
                asRunner->setEnviromentAngle(0.3f * float(frame), nullptr);
                asRunner->updateCollisions();
                for (engine::Ref<GameObject>& object : objects) {
                    engine::Vec2 contact;
                    if (!object->isCollidable() || !runner->collide(object.get(), contact)) continue;
                    if (auto* pickup = dynamic_cast<GamePickup*>(object.get())) pickup->isPickedUp();
                }
            }
            engine::Director::getInstance().stepFrame(1.0f / 60.0f);
        }
        // Let go the way the game lets go of them: removed with cleanup.
        for (engine::Ref<GameObject>& object : objects) object->removeFromParent();
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
