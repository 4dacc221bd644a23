// Fuzz target: arbitrary bytes as a material file, read with the shipped shaders
// reachable (the resource root is the source tree's Resources/), then every technique
// selected by name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);
    engine::FileUtils::getInstance().setResourceRoot(PEBBLE_SOURCE_RESOURCES);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::Material* material = engine::Material::createWithString(text, "fuzz.material")) {
        for (const engine::MaterialTechnique& technique : material->getTechniques()) {
            material->setTechnique(technique.name);
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
