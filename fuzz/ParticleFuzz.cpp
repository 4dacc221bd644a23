// Fuzz target: arbitrary bytes as a particle file, loaded the way ParticleSystem::create
// loads one (embedded textures included), then run and drawn for a few frames through
// the null backend.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/ParticleSystem.h"

namespace {
std::unique_ptr<engine::Renderer> renderer;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // every broken file logs a line
    // No files to find: texture names lead nowhere, embedded data is decoded.
    engine::FileUtils::getInstance().setResourceRoot(
        (std::filesystem::temp_directory_path() / "pebble-particle-fuzz-no-files").string());
    renderer = std::make_unique<engine::Renderer>(std::make_unique<engine::NullBackend>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ValueMap settings =
        engine::plist::parseMap(std::string_view(reinterpret_cast<const char*>(data), size));
    engine::Random generator(1);
    {
        engine::Ref<engine::ParticleSystem> system(engine::ParticleSystem::createWithDictionary(settings, "fuzz.plist"));
        if (system) {
            system->setRandom(&generator);
            for (int frame = 0; frame < 4; ++frame) {
                system->update(0.1f);
                renderer->beginFrame(64, 64, engine::Color4F{});
                renderer->beginPass(glm::ortho(-512.0f, 512.0f, -512.0f, 512.0f, -1.0f, 1.0f), 1);
                system->visit(*renderer, glm::mat4(1.0f), 0);
                renderer->endPass();
                renderer->endFrame();
            }
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
