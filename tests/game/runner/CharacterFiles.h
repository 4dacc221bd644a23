// The built character (models, skins, animations), its outline material and the runner's
// dust, copied from the built resource root into a test's own root, with the model and
// animation caches emptied around each test so that a test without the files finds none.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "engine/render/ModelData.h"
#include "engine/scene/Animation3D.h"

namespace runner_testing {


// Copies `folders` (default: all the character needs) below `root`; the dust's texture,
// which the build writes per density, goes beside its particle file.
inline void copyCharacterFiles(const std::filesystem::path& root,
                               std::initializer_list<const char*> folders = {"3d", "Shaders", "Shaders3D",
                                                                             "settings/particles"}) {
    for (const char* folder : folders) {
        std::filesystem::create_directories(root / folder);
        std::filesystem::copy(std::filesystem::path(PEBBLE_RESOURCE_DIR) / folder, root / folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        if (std::string_view(folder) == "settings/particles") {
            std::filesystem::copy(std::filesystem::path(PEBBLE_RESOURCE_DIR) / "graphics/1.0" / folder, root / folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
    }
}

inline void clearModelCaches() {
    engine::ModelData::clearCache();
    engine::Animation3D::clearCache();
}

}  // namespace runner_testing
