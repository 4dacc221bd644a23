// Fuzz target: arbitrary bytes as a background layout file. The file is read as the game
// reads it ("world/layouts/<name>.xml" through the file utilities), the background is
// built from it with three small sprite sheets loaded, and its planes scroll for a few
// frames at changing speeds, forwards and backwards, so that rows fill, drop and refill.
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
#include "game/app/AppScene.h"
#include "game/background/GameBg.h"

namespace {

namespace fs = std::filesystem;

fs::path root;

void writeFile(const fs::path& path, const std::string& contents) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// A sheet of two frames, "<prefix>_a.png" (40 × 60) and "<prefix>_b.png" (25 × 30).
void writeSheet(const std::string& name, const std::string& prefix) {
    std::vector<uint8_t> pixels(40 * 90 * 4, 180);
    const std::vector<uint8_t> png = engine::Image::encodePng(40, 90, pixels.data());
    writeFile(root / ("backgrounds/" + name + ".png"), std::string(png.begin(), png.end()));
    writeFile(root / ("backgrounds/" + name + ".plist"),
              "<plist version=\"1.0\"><dict><key>frames</key><dict>"
              "<key>" + prefix + "_a.png</key><dict><key>frame</key><string>{{0,0},{40,60}}</string>"
              "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              "<key>sourceColorRect</key><string>{{0,0},{40,60}}</string><key>sourceSize</key><string>{40,60}</string></dict>"
              "<key>" + prefix + "_b.png</key><dict><key>frame</key><string>{{0,60},{25,30}}</string>"
              "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              "<key>sourceColorRect</key><string>{{0,0},{25,30}}</string><key>sourceSize</key><string>{25,30}</string></dict>"
              "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
              "<key>textureFileName</key><string>" + name + ".png</string></dict></dict></plist>");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // a malformed layout logs a line each time
    root = fs::temp_directory_path() / ("pebble-fuzz-layout-" + std::to_string(::getpid()));
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    });
    writeSheet("trees", "tree");
    writeSheet("mountains", "mountain");
    writeSheet("items", "item");
    engine::FileUtils::getInstance().setResourceRoot(root.string());
    engine::GLView* view = engine::GLView::create("fuzz");
    view->setFrameSize(960, 540);
    view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    engine::Director::getInstance().setOpenGLView(view);
    // The register keeps the sheets loaded between inputs, as the game's interface sheets.
    for (const char* sheet : {"backgrounds/trees.plist", "backgrounds/mountains.plist", "backgrounds/items.plist"}) {
        mq::AppScene::getInstance()->loadSprites(sheet);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(root / "world/layouts/fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    {
        const engine::Ref<GameBg> background(GameBg::createGameBg("fuzz"));
        if (background) {
            const float speeds[] = {700.0f, 2.0e4f, -300.0f, 0.0f, 1.0e9f};
            for (int frame = 0; frame < 40; ++frame) {
                background->update(1.0f / 60.0f, engine::Vec2(speeds[frame % 5], 0.0f));
            }
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    return 0;
}
