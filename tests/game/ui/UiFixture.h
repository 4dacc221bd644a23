// A running root scene with the font, and sprite sheets written on demand with frames of
// chosen sizes, for the tests of the scenery, the widgets and the pages. Frames are laid
// one above the other in the sheet's texture, so each has exactly the size asked for.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "game/level/GameFixture.h"

namespace ui_testing {

struct FrameSpec {
    std::string name;
    int width;
    int height;
};

class UiFixture : public level_testing::GameFixture {
protected:
    // Writes `plist` and its texture beside it with `frames`.
    void writeSheet(const std::string& plist, const std::vector<FrameSpec>& frames) {
        const std::string texture = plist.substr(0, plist.size() - 6) + ".png";
        const std::string textureName = texture.substr(texture.find_last_of('/') + 1);
        int width = 1;
        int height = 0;
        std::string entries;
        for (const FrameSpec& frame : frames) {
            const std::string w = std::to_string(frame.width);
            const std::string h = std::to_string(frame.height);
            entries += "<key>" + frame.name + "</key><dict><key>frame</key><string>{{0," + std::to_string(height) +
                       "},{" + w + "," + h + "}}</string><key>offset</key><string>{0,0}</string>"
                       "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{" + w + "," + h +
                       "}}</string><key>sourceSize</key><string>{" + w + "," + h + "}</string></dict>";
            width = std::max(width, frame.width);
            height += frame.height;
        }
        writePng(texture, width, std::max(height, 1));
        writeResource(plist, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>frames</key><dict>" + entries + "</dict><key>metadata</key><dict>"
                             "<key>format</key><integer>2</integer><key>textureFileName</key><string>" +
                             textureName + "</string></dict></dict></plist>\n");
    }

    // The interface sheets the application loads at start-up, with a small button plate
    // of `plate` and a world plate of `worldPlate`, loaded as start-up loads them.
    void loadInterfaceSheets(engine::Size plate = {440, 150}, engine::Size worldPlate = {600, 150}) {
        writeSheet("interface/buttons.plist",
                   {{"buttons/rounded_s_m.png", int(plate.width), int(plate.height)},
                    {"buttons/rounded_l_m.png", int(worldPlate.width), int(worldPlate.height)}});
        writeSheet("interface/percentage.plist", {{"percentage/side.png", 40, 42}});
        writePng("interface/percentage/middle.png", 24, 42);
        scene->loadSprites("interface/buttons.plist");
        scene->loadSprites("interface/percentage.plist");
    }

    // A window of `width` × `height` pixels under the game's fixed-height 1920 × 1080
    // design (1440 × 1080 gives a 4:3 window of 1440 × 1080 design units).
    void setWindow(float width, float height) {
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    }
    // A window whose design size is `width` × `height` exactly, fractions kept.
    void setDesignWindow(float width, float height) {
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::ExactFit);
    }

    std::vector<std::string> sheetNames() const {
        std::vector<std::string> names;
        for (const auto& sheet : scene->getSheets()) names.push_back(sheet.name);
        return names;
    }
};

}  // namespace ui_testing
