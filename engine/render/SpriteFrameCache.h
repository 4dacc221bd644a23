// SpriteFrameCache: named sprite frames from sprite-sheet plists (a `frames` dictionary
// with frame, offset, rotated, sourceColorRect, sourceSize; `metadata` with
// textureFileName, resolved next to the plist). All frames of one sheet file can be
// removed together. A sheet naming a missing texture adds no frames (one log line).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Reads the sheet `plistPath` (through FileUtils) and adds its frames; a frame name
    // already known is replaced. Returns the number of frames added.
    int addSpriteFramesWithFile(std::string_view plistPath);
    bool isSpriteFramesWithFileLoaded(std::string_view plistPath) const;
    void removeSpriteFramesFromFile(std::string_view plistPath);
    void addSpriteFrame(SpriteFrame* frame, std::string_view name);
    void removeSpriteFrameByName(std::string_view name);
    void removeAll();
    SpriteFrame* getSpriteFrameByName(std::string_view name) const;
    std::size_t size() const { return frames.size(); }

private:
    std::unordered_map<std::string, Ref<SpriteFrame>> frames;
};

}  // namespace engine
